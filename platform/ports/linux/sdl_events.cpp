// platform/ports/linux/sdl_events.cpp -- the SDL backend's events: keys, the pointer, the window's own, into input messages
//
// The mouse is never captured, so motion is reported only while the pointer is over the client
// area, as Win32 does for an uncaptured window.

#include "platform/ports/linux/sdl_backend.h"
#include "platform/win32.h"

#include <SDL.h>

using namespace platform::sdl;

namespace {

// The buttons the layer has been told are down (left, right, middle), and in which window the
// press was: a release that SDL addresses to no window (after a drag out of it) goes there.
constexpr int BUTTON_COUNT = 3;
platform::NativeWindow* heldIn[BUTTON_COUNT] = {};
bool releasedEarly[BUTTON_COUNT] = {};  // released by the check below; its own release is swallowed

// A move onto the outermost pixels of a window waits for the next event: when SDL reports the
// pointer leaving, it first moves it to the window's edge, a place the pointer never was. After
// a leave, moves onto the edge are dropped until one lands inside it: SDL brings the pointer
// back to that edge position by itself when a drag out of the window ends outside.
struct HeldMove {
    platform::NativeWindow* window = nullptr;
    int x = 0;
    int y = 0;
};
HeldMove heldMove;

// The virtual key of an SDL key: letters and digits by the layout's key, the rest by position.
int VirtualKey(const SDL_Keysym& key) {
    SDL_Keycode sym = key.sym;
    if (sym >= SDLK_a && sym <= SDLK_z) return 'A' + (sym - SDLK_a);
    if (sym >= SDLK_0 && sym <= SDLK_9) return '0' + (sym - SDLK_0);
    SDL_Scancode code = key.scancode;
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z) return 'A' + (code - SDL_SCANCODE_A);
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9) return '1' + (code - SDL_SCANCODE_1);
    if (code >= SDL_SCANCODE_F1 && code <= SDL_SCANCODE_F12) return VK_F1 + (code - SDL_SCANCODE_F1);
    if (code >= SDL_SCANCODE_KP_1 && code <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (code - SDL_SCANCODE_KP_1);
    switch (code) {
    case SDL_SCANCODE_0: return '0';
    case SDL_SCANCODE_KP_0: return VK_NUMPAD0;
    case SDL_SCANCODE_LEFT: return VK_LEFT;
    case SDL_SCANCODE_UP: return VK_UP;
    case SDL_SCANCODE_RIGHT: return VK_RIGHT;
    case SDL_SCANCODE_DOWN: return VK_DOWN;
    case SDL_SCANCODE_SPACE: return VK_SPACE;
    case SDL_SCANCODE_RETURN: case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    case SDL_SCANCODE_ESCAPE: return VK_ESCAPE;
    case SDL_SCANCODE_TAB: return VK_TAB;
    case SDL_SCANCODE_BACKSPACE: return VK_BACK;
    case SDL_SCANCODE_LSHIFT: return VK_LSHIFT;
    case SDL_SCANCODE_RSHIFT: return VK_RSHIFT;
    case SDL_SCANCODE_LCTRL: return VK_LCONTROL;
    case SDL_SCANCODE_RCTRL: return VK_RCONTROL;
    case SDL_SCANCODE_LALT: return VK_LMENU;
    case SDL_SCANCODE_RALT: return VK_RMENU;
    case SDL_SCANCODE_PAUSE: return VK_PAUSE;
    case SDL_SCANCODE_CAPSLOCK: return VK_CAPITAL;
    case SDL_SCANCODE_PAGEUP: return VK_PRIOR;
    case SDL_SCANCODE_PAGEDOWN: return VK_NEXT;
    case SDL_SCANCODE_END: return VK_END;
    case SDL_SCANCODE_HOME: return VK_HOME;
    case SDL_SCANCODE_INSERT: return VK_INSERT;
    case SDL_SCANCODE_DELETE: return VK_DELETE;
    case SDL_SCANCODE_KP_MULTIPLY: return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS: return VK_ADD;
    case SDL_SCANCODE_KP_MINUS: return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD: return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE: return VK_DIVIDE;
    case SDL_SCANCODE_NUMLOCKCLEAR: return VK_NUMLOCK;
    case SDL_SCANCODE_SCROLLLOCK: return VK_SCROLL;
    case SDL_SCANCODE_SEMICOLON: return VK_OEM_1;
    case SDL_SCANCODE_EQUALS: return VK_OEM_PLUS;
    case SDL_SCANCODE_COMMA: return VK_OEM_COMMA;
    case SDL_SCANCODE_MINUS: return VK_OEM_MINUS;
    case SDL_SCANCODE_PERIOD: return VK_OEM_PERIOD;
    case SDL_SCANCODE_SLASH: return VK_OEM_2;
    case SDL_SCANCODE_GRAVE: return VK_OEM_3;
    case SDL_SCANCODE_LEFTBRACKET: return VK_OEM_4;
    case SDL_SCANCODE_BACKSLASH: return VK_OEM_5;
    case SDL_SCANCODE_RIGHTBRACKET: return VK_OEM_6;
    case SDL_SCANCODE_APOSTROPHE: return VK_OEM_7;
    default: return 0;
    }
}

UINT ButtonMessage(Uint8 button, bool down) {
    switch (button) {
    case SDL_BUTTON_LEFT: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case SDL_BUTTON_RIGHT: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    case SDL_BUTTON_MIDDLE: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    default: return 0;
    }
}

// Native window coordinates.
bool Inside(const platform::NativeWindow& w, int x, int y) {
    return x >= 0 && y >= 0 && x < w.width * w.scale && y < w.height * w.scale;
}
bool OnEdge(const platform::NativeWindow& w, int x, int y) {
    return x == 0 || y == 0 || x == w.width * w.scale - 1 || y == w.height * w.scale - 1;
}

void QueueMove(const platform::NativeWindow& w, int x, int y) {
    platform::QueueMouseMove(w.owner, x / w.scale, y / w.scale);
}

// Called before every event but a leave, and when the pump has emptied SDL's queue: the held
// move was a real one after all.
void FlushHeldMove() {
    if (heldMove.window) QueueMove(*heldMove.window, heldMove.x, heldMove.y);
    heldMove.window = nullptr;
}

int ButtonIndex(Uint8 button) {
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

constexpr UINT RELEASE_MESSAGES[BUTTON_COUNT] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
constexpr Uint32 BUTTON_MASKS[BUTTON_COUNT] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK};

// Called when the pointer comes back into a window or it gets the focus: a button the layer
// still holds down but the device reports up lost its release somewhere (to another program,
// to a grab); the window gets it now, so the next press counts.
void ReleaseLostButtons(platform::NativeWindow& w) {
    bool held = false;
    for (platform::NativeWindow* h : heldIn) held = held || h != nullptr;
    if (!held) return;
    int x = 0, y = 0;
    SDL_GetMouseState(&x, &y);
    Uint32 device = SDL_GetGlobalMouseState(nullptr, nullptr);  // asks the display server itself
    for (int i = 0; i < BUTTON_COUNT; ++i) {
        if (heldIn[i] == nullptr || (device & BUTTON_MASKS[i])) continue;
        platform::QueueMouseButton(heldIn[i]->owner, RELEASE_MESSAGES[i], x / w.scale, y / w.scale);
        heldIn[i] = nullptr;
        releasedEarly[i] = true;
    }
}

void HandleButton(const SDL_MouseButtonEvent& e) {
    bool down = e.type == SDL_MOUSEBUTTONDOWN;
    UINT message = ButtonMessage(e.button, down);
    int index = ButtonIndex(e.button);
    if (message == 0 || index < 0) return;
    platform::NativeWindow* w = Find(e.windowID);
    if (down) {
        releasedEarly[index] = false;
        if (w == nullptr) return;
        heldIn[index] = w;
    } else {
        if (releasedEarly[index]) {
            releasedEarly[index] = false;
            return;
        }
        if (w == nullptr) w = heldIn[index];  // released outside after a drag: back to the press's window
        heldIn[index] = nullptr;
        if (w == nullptr) return;
    }
    platform::QueueMouseButton(w->owner, message, e.x / w->scale, e.y / w->scale);
}

void HandleWindowEvent(platform::NativeWindow& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        platform::QueueCloseRequest(w.owner);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        w.shown.Forget();
        platform::WindowExposed(w.owner);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w.minimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        w.minimized = false;
        w.shown.Forget();
        platform::WindowExposed(w.owner);
        break;
    case SDL_WINDOWEVENT_SHOWN:
        w.mapPending = false;
        break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        ReleaseLostButtons(w);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        SDL_RestoreWindow(w.window);
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The client area is fixed; a window manager that resized it anyway gets it back.
        if (e.data1 != w.width * w.scale || e.data2 != w.height * w.scale) {
            SDL_SetWindowSize(w.window, w.width * w.scale, w.height * w.scale);
        }
        w.shown.Forget();
        platform::WindowExposed(w.owner);
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& e) {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_LEAVE) {
        if (platform::NativeWindow* w = Find(e.window.windowID)) w->pointerLeft = true;
        if (heldMove.window && heldMove.window->id == e.window.windowID) {
            heldMove.window = nullptr;  // SDL's move to the edge on the way out: the position stays inside
        }
    }
    FlushHeldMove();
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (platform::NativeWindow* w = Find(e.window.windowID)) HandleWindowEvent(*w, e.window);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        if (platform::NativeWindow* w = Find(e.key.windowID)) {
            int key = VirtualKey(e.key.keysym);
            if (key) platform::QueueKey(w->owner, key, e.type == SDL_KEYDOWN, e.key.repeat != 0);
        }
        break;
    case SDL_MOUSEMOTION:
        if (platform::NativeWindow* w = Find(e.motion.windowID)) {
            if (!Inside(*w, e.motion.x, e.motion.y)) break;
            if (OnEdge(*w, e.motion.x, e.motion.y)) {
                if (!w->pointerLeft) heldMove = HeldMove{w, e.motion.x, e.motion.y};
            } else {
                w->pointerLeft = false;
                QueueMove(*w, e.motion.x, e.motion.y);
            }
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        HandleButton(e.button);
        break;
    case SDL_MOUSEWHEEL:
        if (platform::NativeWindow* w = Find(e.wheel.windowID)) {
            int notches = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            int screenX = 0, screenY = 0;
            SDL_GetGlobalMouseState(&screenX, &screenY);
            platform::QueueMouseWheel(w->owner, notches * WHEEL_DELTA, screenX, screenY);
        }
        break;
    default:
        break;
    }
}

}  // namespace

void platform::sdl::ForgetInputOf(NativeWindow* native) {
    for (NativeWindow*& held : heldIn) {
        if (held == native) held = nullptr;
    }
    if (heldMove.window == native) heldMove.window = nullptr;
}

void platform::BackendPump() {
    if (!videoStarted) return;
    SDL_Event event;
    if (connectionQuiet) {
        connectionQuiet = false;
        while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) HandleEvent(event);
        return;
    }
    while (SDL_PollEvent(&event)) HandleEvent(event);
    FlushHeldMove();  // a leave comes in the same batch as SDL's move to the edge, never later
    if (x11Display) RetryLostMaps();
}

void platform::BackendWaitEvent(int timeoutMs) {
    if (!videoStarted) {
        SDL_Delay(timeoutMs < 0 ? 10 : static_cast<Uint32>(timeoutMs));
        return;
    }
    if (timeoutMs < 0) {
        SDL_WaitEvent(nullptr);
    } else {
        SDL_WaitEventTimeout(nullptr, timeoutMs);
    }
}

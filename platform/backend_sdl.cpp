// platform/backend_sdl.cpp -- the window backend on SDL2: one fixed-size window, its events, its picture
//
// The picture goes to the window surface (SDL_UpdateWindowSurface), which never waits for the
// vertical retrace. The mouse is never captured, so motion is reported only while the pointer
// is over the client area, as Win32 does for an uncaptured window.

#include "backend.h"
#include "win32.h"

#include <SDL.h>

#include <cstring>
#include <vector>

struct platform::NativeWindow {
    HWND owner = nullptr;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    int width = 0;
    int height = 0;
    bool minimized = false;
};

namespace {

std::vector<platform::NativeWindow*> openWindows;
bool videoStarted = false;

bool StartVideo() {
    if (videoStarted) return true;
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");         // Ctrl+C and kill end the process as usual
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");   // the screen saver may start, as on Windows
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    SDL_SetHint(SDL_HINT_APP_NAME, "nubirateo");
    // The window surface goes straight to the display server. Left to itself SDL puts it on a
    // GL renderer, which under a software GL costs ~90 MB of memory and nothing in speed.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // A driver asked for by name is used as asked. Otherwise only drivers of a real display
    // are tried, and only when that display is named: left to itself SDL would end up in its
    // offscreen driver with no display, and run an invisible game instead of failing.
    const char* requested = SDL_getenv("SDL_VIDEODRIVER");
    if (requested && requested[0]) {
        videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
        return videoStarted;
    }
    const char* display = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const char* candidates[2];
    int count = 0;
    if (display && display[0]) candidates[count++] = "x11";
    if (wayland && wayland[0]) candidates[count++] = "wayland";
    for (int i = 0; i < count && !videoStarted; ++i) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, candidates[i]);
        videoStarted = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    }
    return videoStarted;
}

platform::NativeWindow* Find(Uint32 id) {
    for (platform::NativeWindow* w : openWindows) {
        if (w->id == id) return w;
    }
    return nullptr;
}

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

bool Inside(const platform::NativeWindow& w, int x, int y) { return x >= 0 && y >= 0 && x < w.width && y < w.height; }

void HandleWindowEvent(platform::NativeWindow& w, const SDL_WindowEvent& e) {
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
        platform::QueueCloseRequest(w.owner);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        platform::WindowExposed(w.owner);
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        w.minimized = true;
        break;
    case SDL_WINDOWEVENT_RESTORED:
        w.minimized = false;
        platform::WindowExposed(w.owner);
        break;
    case SDL_WINDOWEVENT_MAXIMIZED:
        SDL_RestoreWindow(w.window);
        break;
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        // The client area is fixed; a window manager that resized it anyway gets it back.
        if (e.data1 != w.width || e.data2 != w.height) SDL_SetWindowSize(w.window, w.width, w.height);
        platform::WindowExposed(w.owner);
        break;
    default:
        break;
    }
}

void HandleEvent(const SDL_Event& e) {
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
            if (Inside(*w, e.motion.x, e.motion.y)) platform::QueueMouseMove(w->owner, e.motion.x, e.motion.y);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (platform::NativeWindow* w = Find(e.button.windowID)) {
            UINT message = ButtonMessage(e.button.button, e.type == SDL_MOUSEBUTTONDOWN);
            if (message) platform::QueueMouseButton(w->owner, message, e.button.x, e.button.y);
        }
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

// Copies 24-bit BGR rows into a 32-bit window surface whose channels sit at the given shifts.
void CopyInto32(const platform::Surface& picture, SDL_Surface* target) {
    const SDL_PixelFormat* f = target->format;
    const int width = picture.width < target->w ? picture.width : target->w;
    const int height = picture.height < target->h ? picture.height : target->h;
    // The usual X visual keeps blue in the low byte, green, then red: each pixel is then its three
    // bytes read as one little-endian word, which the compiler turns into a fast loop.
    const bool blueLow = f->Bshift == 0 && f->Gshift == 8 && f->Rshift == 16 && SDL_BYTEORDER == SDL_LIL_ENDIAN;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = platform::SurfaceRow(picture, y);
        Uint32* out = reinterpret_cast<Uint32*>(static_cast<uint8_t*>(target->pixels) + y * target->pitch);
        int x = 0;
        if (blueLow) {
            for (; x + 1 < width; ++x, in += 3) {  // the row's last pixel below: no read past the row
                Uint32 word;
                std::memcpy(&word, in, 4);
                out[x] = (word & 0xFFFFFFu) | f->Amask;
            }
        }
        for (; x < width; ++x, in += 3) {
            out[x] = Uint32{in[2]} << f->Rshift | Uint32{in[1]} << f->Gshift | Uint32{in[0]} << f->Bshift | f->Amask;
        }
    }
}

}  // namespace

platform::NativeWindow* platform::BackendCreateWindow(HWND owner, int width, int height) {
    if (!StartVideo()) return nullptr;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_HIDDEN);
    if (window == nullptr) return nullptr;
    // A fixed size for the window manager too (minimum = maximum), so no frame offers resizing.
    SDL_SetWindowMinimumSize(window, width, height);
    SDL_SetWindowMaximumSize(window, width, height);
    NativeWindow* native = new NativeWindow;
    native->owner = owner;
    native->window = window;
    native->id = SDL_GetWindowID(window);
    native->width = width;
    native->height = height;
    openWindows.push_back(native);
    return native;
}

void platform::BackendDestroyWindow(NativeWindow* native) {
    for (auto it = openWindows.begin(); it != openWindows.end(); ++it) {
        if (*it == native) {
            openWindows.erase(it);
            SDL_DestroyWindow(native->window);
            delete native;
            return;
        }
    }
}

void platform::BackendSetTitle(NativeWindow* native, const char* utf8Title) {
    SDL_SetWindowTitle(native->window, utf8Title);
}

void platform::BackendShow(NativeWindow* native, BackendShowState state) {
    switch (state) {
    case BackendShowState::Hidden: SDL_HideWindow(native->window); break;
    case BackendShowState::Normal:
        SDL_ShowWindow(native->window);
        if (native->minimized) SDL_RestoreWindow(native->window);
        native->minimized = false;
        break;
    case BackendShowState::Minimized:
        SDL_ShowWindow(native->window);
        SDL_MinimizeWindow(native->window);
        native->minimized = true;
        break;
    }
}

bool platform::BackendIsMinimized(NativeWindow* native) { return native->minimized; }

void platform::BackendPresent(NativeWindow* native, const Surface& picture) {
    SDL_Surface* target = SDL_GetWindowSurface(native->window);
    if (target == nullptr) return;
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return;
    if (target->format->BytesPerPixel == 4) {
        CopyInto32(picture, target);
    } else {
        int width = picture.width < target->w ? picture.width : target->w;
        int height = picture.height < target->h ? picture.height : target->h;
        SDL_ConvertPixels(width, height, SDL_PIXELFORMAT_BGR24, SurfaceRow(picture, 0), picture.stride,
                          target->format->format, target->pixels, target->pitch);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_UpdateWindowSurface(native->window);
}

void platform::BackendPump() {
    if (!videoStarted) return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) HandleEvent(event);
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

void platform::BackendIdle() {}

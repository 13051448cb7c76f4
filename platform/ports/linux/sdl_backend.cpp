// platform/ports/linux/sdl_backend.cpp -- the window backend on SDL2: one fixed-size window, its events, its picture
//
// The picture goes to the window surface (SDL_UpdateWindowSurface), which never waits for the
// vertical retrace. The mouse is never captured, so motion is reported only while the pointer
// is over the client area, as Win32 does for an uncaptured window.
//
// A window may be shown scaled up by a whole factor (--scale, the desktop's factor): the native
// window is that many times larger, each pixel of the client area an N x N block, and pointer
// positions are divided back, so the program still sees its own client size.
//
// Showing a window never waits for the window manager without limit: on X11 the layer maps the
// window itself and waits a while for it to be mapped, and when a window manager that is
// starting up (or a stuck one) lost the request, it asks again now and then until the window
// shows; meanwhile the program runs on. SDL_ShowWindow is called only once the window is
// mapped, so its own unbounded wait for the map never runs.
//
// When the program finds its queue empty, BackendIdle waits for the display connection to have
// something to read, but never past the next millisecond of the clock, so a loop that polls the
// millisecond clock sees every new reading.

#include "platform/backend/backend.h"
#include "platform/backend/present.h"
#include "platform/ports/linux/options.h"
#include "platform/win32.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <poll.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

struct platform::NativeWindow {
    HWND owner = nullptr;
    SDL_Window* window = nullptr;
    Uint32 id = 0;
    int width = 0;   // the client area as the program sees it
    int height = 0;
    int scale = 1;   // native pixels per client pixel, each way
    bool minimized = false;
    Window x11Window = 0;      // 0 off X11
    bool mapPending = false;   // shown by the program, not yet mapped on X11
    Uint32 mapAskedAt = 0;     // SDL_GetTicks() of the latest map request
    bool pointerLeft = false;  // SDL reported the pointer leaving; no move inside since
    // The picture the window shows, and the surface it went to.
    platform::ShownPicture shown;
    SDL_Surface* shownOn = nullptr;
};

namespace {

std::vector<platform::NativeWindow*> openWindows;
bool videoStarted = false;

// The X display connection, once a window is open on X11: BackendIdle waits on its socket.
Display* x11Display = nullptr;
int x11Socket = -1;
// Set when BackendIdle's wait ended with nothing come in on the connection and nothing waiting
// in Xlib; the next pump then only takes what SDL itself queued, without asking the connection
// again (a pump costs several system calls, and an idle queue is looked at ~1000 times a second).
bool connectionQuiet = false;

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

// Whether a Wayland display's socket can be named at all: WAYLAND_DISPLAY is its path, or its
// name inside XDG_RUNTIME_DIR, which must then be an absolute path. Otherwise the connection
// cannot succeed, and libwayland would say so on standard error in a line of its own, before
// the program's own one.
bool WaylandSocketNamed(const char* wayland) {
    if (wayland == nullptr || wayland[0] == '\0') return false;
    if (wayland[0] == '/') return true;
    const char* runtimeDir = SDL_getenv("XDG_RUNTIME_DIR");
    return runtimeDir != nullptr && runtimeDir[0] == '/';
}

bool StartVideo() {
    if (videoStarted) return true;
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");         // Ctrl+C and kill end the process as usual
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");   // the screen saver may start, as on Windows
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The click that activates the window reaches it, as on Windows; SDL drops it by default.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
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
    if (WaylandSocketNamed(wayland)) candidates[count++] = "wayland";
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

// A 32-bit window surface as the shared copying code sees it.
platform::Target32 SurfaceTarget(SDL_Surface* target) {
    const SDL_PixelFormat* f = target->format;
    platform::Target32 out;
    out.pixels = static_cast<uint8_t*>(target->pixels);
    out.pitch = target->pitch;
    out.width = target->w;
    out.height = target->h;
    out.layout = platform::Pixel32Layout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    return out;
}

// Called by BackendCreateWindow: keeps the window in the list of open ones; false when there is
// no memory for the entry.
bool Remember(platform::NativeWindow* native) {
    try {
        openWindows.push_back(native);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Called by BackendPresent when SDL cannot give a window its surface (no memory for it, as a
// rule): one line saying so, and exit code 1, as for a program that cannot start.
[[noreturn]] void EndWithoutSurface() {
    std::fprintf(stderr, "nubirateo: cannot get the game window's picture (%s)\n", SDL_GetError());
    std::exit(1);
}

// Called once for the first window on X11: the connection BackendIdle waits on, and the
// desktop's Xft.dpi setting (null when none).
const char* ConnectX11(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    x11Display = info.info.x11.display;
    x11Socket = ConnectionNumber(x11Display);
    return XGetDefault(x11Display, "Xft", "dpi");
}

// The part of the window's screen that panels and docks leave free; empty when unknown.
SDL_Rect UsableArea(SDL_Window* window) {
    SDL_Rect usable = {0, 0, 0, 0};
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0 || SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    return usable;
}

// The window's scale: as asked for, or the desktop's factor as far as the screen has room.
int WindowScale(const SDL_Rect& usable, const char* xftDpi, int width, int height) {
    int desktop = platform::DesktopScale(SDL_getenv("GDK_SCALE"), xftDpi);
    return platform::ChooseScale(platform::RequestedScale(), desktop, usable.w, usable.h, width, height);
}

// The X window of an SDL window; 0 when it is not on X11.
Window X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// With the default gravity a window manager puts its frame's corner where the window was asked
// to be, and so the client area a title bar lower; static gravity keeps the client area itself
// there, so a window as tall as the usable area is not cut off at the bottom.
void KeepClientInPlace(Window window) {
    XSizeHints* hints = XAllocSizeHints();
    if (hints == nullptr) return;
    long supplied = 0;
    XGetWMNormalHints(x11Display, window, hints, &supplied);
    hints->flags |= PWinGravity;
    hints->win_gravity = StaticGravity;
    XSetWMNormalHints(x11Display, window, hints);
    XFree(hints);
}

// SDL centres a new window for the size it was created at, before any scaling: the client area
// is put in the middle of the usable area at its final size, or at the area's top-left corner
// along a side where it is larger, so its top-left part stays on the screen.
void Place(SDL_Window* window, Window x11Window, const SDL_Rect& usable, int nativeWidth, int nativeHeight) {
    if (usable.w <= 0 || usable.h <= 0) return;
    if (x11Window != 0) KeepClientInPlace(x11Window);
    int x = usable.x + (nativeWidth < usable.w ? (usable.w - nativeWidth) / 2 : 0);
    int y = usable.y + (nativeHeight < usable.h ? (usable.h - nativeHeight) / 2 : 0);
    int nowX = 0, nowY = 0;
    SDL_GetWindowPosition(window, &nowX, &nowY);
    if (nowX != x || nowY != y) SDL_SetWindowPosition(window, x, y);
}

bool X11Mapped(Window window) {
    XWindowAttributes attributes;
    return XGetWindowAttributes(x11Display, window, &attributes) != 0 && attributes.map_state != IsUnmapped;
}

// How long showing waits for the window manager to map the window, and how often the request
// is repeated after that while the window still is not mapped.
constexpr Uint32 MAP_WAIT_MS = 1000;
constexpr Uint32 MAP_RETRY_MS = 1000;
constexpr Uint32 MAP_POLL_MS = 5;

// Asks for the window to be mapped (shown, or brought back from an icon) and waits up to
// MAP_WAIT_MS for it. True when it is mapped; SDL has then been told, without any wait of its
// own. False leaves the window to BackendPump, which asks again.
bool MapX11(platform::NativeWindow& w) {
    XMapRaised(x11Display, w.x11Window);
    XFlush(x11Display);
    w.mapAskedAt = SDL_GetTicks();
    w.mapPending = true;
    connectionQuiet = false;
    for (;;) {
        if (X11Mapped(w.x11Window)) break;
        if (SDL_GetTicks() - w.mapAskedAt >= MAP_WAIT_MS) return false;
        SDL_Delay(MAP_POLL_MS);
    }
    w.mapPending = false;
    if (w.minimized) SDL_RestoreWindow(w.window);  // mapped: SDL's own show inside does not wait
    SDL_ShowWindow(w.window);
    return true;
}

// Called by BackendPump: a window whose map request got lost (a window manager starting up
// takes the request and drops it) is asked for again, once every MAP_RETRY_MS.
void RetryLostMaps() {
    for (platform::NativeWindow* w : openWindows) {
        if (!w->mapPending || SDL_GetTicks() - w->mapAskedAt < MAP_RETRY_MS) continue;
        if (X11Mapped(w->x11Window)) {
            w->mapPending = false;
            SDL_ShowWindow(w->window);
            continue;
        }
        XMapRaised(x11Display, w->x11Window);
        XFlush(x11Display);
        w->mapAskedAt = SDL_GetTicks();
    }
}

// Shows the window, or brings it back from an icon, without ever waiting for the map without
// limit. Off X11 SDL shows it.
void ShowNormal(platform::NativeWindow& w) {
    if (!w.minimized && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_SHOWN)) return;
    if (w.x11Window != 0 && x11Display != nullptr) {
        MapX11(w);
    } else {
        SDL_ShowWindow(w.window);
        if (w.minimized) SDL_RestoreWindow(w.window);
    }
    w.minimized = false;
}

}  // namespace

platform::NativeWindow* platform::BackendCreateWindow(HWND owner, int width, int height) {
    if (!StartVideo()) return nullptr;
    SDL_Window* window = SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height,
                                          SDL_WINDOW_HIDDEN);
    if (window == nullptr) {
        // SDL_OutOfMemory's own words.
        if (std::strcmp(SDL_GetError(), "Out of memory") == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    const char* xftDpi = x11Display ? XGetDefault(x11Display, "Xft", "dpi") : ConnectX11(window);
    const SDL_Rect usable = UsableArea(window);
    int scale = WindowScale(usable, xftDpi, width, height);
    // A fixed size for the window manager too (minimum = maximum), so no frame offers resizing.
    if (scale != 1) SDL_SetWindowSize(window, width * scale, height * scale);
    SDL_SetWindowMinimumSize(window, width * scale, height * scale);
    SDL_SetWindowMaximumSize(window, width * scale, height * scale);
    const Window x11Window = x11Display ? X11WindowOf(window) : 0;
    Place(window, x11Window, usable, width * scale, height * scale);
    NativeWindow* native = new (std::nothrow) NativeWindow;
    if (native == nullptr || !Remember(native)) {
        delete native;
        SDL_DestroyWindow(window);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    native->owner = owner;
    native->window = window;
    native->id = SDL_GetWindowID(window);
    native->width = width;
    native->height = height;
    native->scale = scale;
    native->x11Window = x11Window;
    return native;
}

void platform::BackendDestroyWindow(NativeWindow* native) {
    for (auto it = openWindows.begin(); it != openWindows.end(); ++it) {
        if (*it == native) {
            openWindows.erase(it);
            for (NativeWindow*& held : heldIn) {
                if (held == native) held = nullptr;
            }
            if (heldMove.window == native) heldMove.window = nullptr;
            SDL_DestroyWindow(native->window);
            delete native;
            return;
        }
    }
}

void platform::BackendSetTitle(NativeWindow* native, const char* utf8Title) {
    connectionQuiet = false;  // replies to our requests may bring events along
    SDL_SetWindowTitle(native->window, utf8Title);
}

void platform::BackendShow(NativeWindow* native, BackendShowState state) {
    connectionQuiet = false;  // replies to our requests may bring events along
    native->shown.Forget();
    switch (state) {
    case BackendShowState::Hidden:
        if (native->mapPending) {
            // Never mapped, so SDL still takes it for hidden: the request still standing is withdrawn.
            native->mapPending = false;
            XWithdrawWindow(x11Display, native->x11Window, DefaultScreen(x11Display));
            XFlush(x11Display);
        } else {
            SDL_HideWindow(native->window);  // an unmap is never redirected: its wait ends
        }
        break;
    case BackendShowState::Normal:
        ShowNormal(*native);
        break;
    case BackendShowState::Minimized:
        if (native->minimized) break;
        ShowNormal(*native);
        SDL_MinimizeWindow(native->window);
        native->minimized = true;
        break;
    }
}

bool platform::BackendIsMinimized(NativeWindow* native) { return native->minimized; }

// Puts only the rows that differ from the picture the window already shows; nothing at all
// when none does. Anything that may have lost the window's content (an expose, a new window
// surface) makes the next picture go up whole. A window whose surface cannot be had can show
// nothing at all: the program ends, as when the display connection is lost.
void platform::BackendPresent(NativeWindow* native, const Surface& picture) {
    connectionQuiet = false;  // replies to our requests may bring events along
    SDL_Surface* target = SDL_GetWindowSurface(native->window);
    if (target == nullptr) EndWithoutSurface();
    if (target != native->shownOn) native->shown.Forget();
    RowBand changed = native->shown.TakeChanges(picture);
    if (changed.Empty()) return;
    int first = changed.first, last = changed.last;
    if (target->format->BytesPerPixel != 4) {
        // Rare visuals: SDL converts (and stretches, nearest neighbour) the whole picture.
        first = 0;
        last = picture.height;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(SurfaceRow(picture, 0), picture.width,
                                                                  picture.height, 24, picture.stride,
                                                                  SDL_PIXELFORMAT_BGR24);
        SDL_Rect area = {0, 0, picture.width * native->scale, picture.height * native->scale};
        if (source == nullptr || SDL_BlitScaled(source, nullptr, target, &area) != 0) native->shown.Forget();
        SDL_FreeSurface(source);
    } else if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        native->shown.Forget();  // nothing went up: the next picture goes up whole
        return;
    } else {
        CopyBlocks32(picture, SurfaceTarget(target), native->scale, first, last);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    SDL_Rect band = {0, first * native->scale, picture.width * native->scale, (last - first) * native->scale};
    SDL_UpdateWindowSurfaceRects(native->window, &band, 1);
    native->shownOn = target;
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

// Called by PeekMessage with nothing to return. Waits until the display connection has something
// to read, or until the clock's next millisecond at the latest: a caller polling the
// millisecond clock loses no reading, and input is handed on as soon as it arrives. Events that
// Xlib has already read off the connection are waiting: no wait then. Without X (Wayland, no
// window yet) it sleeps to the next millisecond only.
void platform::BackendIdle() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec timeout = {0, 1000000 - now.tv_nsec % 1000000};
    if (x11Socket >= 0) {
        if (QLength(x11Display) > 0) return;
        pollfd connection = {x11Socket, POLLIN, 0};
        connectionQuiet = ppoll(&connection, 1, &timeout, nullptr) == 0 && QLength(x11Display) == 0;
    } else {
        nanosleep(&timeout, nullptr);
    }
}

// platform/ports/linux/sdl_x11_map.cpp -- the SDL backend on X11: the display connection, placing windows, mapping them without an unbounded wait
//
// Showing a window never waits for the window manager without limit: on X11 the layer maps the
// window itself and waits a while for it to be mapped, and when a window manager that is
// starting up (or a stuck one) lost the request, it asks again now and then until the window
// shows; meanwhile the program runs on. SDL_ShowWindow is called only once the window is
// mapped, so its own unbounded wait for the map never runs.

#include "platform/ports/linux/sdl_backend.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

namespace platform::sdl {

Display* x11Display = nullptr;
int x11Socket = -1;

}  // namespace platform::sdl

using namespace platform::sdl;

namespace {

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

}  // namespace

const char* platform::sdl::ConnectX11(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
    x11Display = info.info.x11.display;
    x11Socket = ConnectionNumber(x11Display);
    return XGetDefault(x11Display, "Xft", "dpi");
}

Window platform::sdl::X11WindowOf(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
    return info.info.x11.window;
}

// SDL centres a new window for the size it was created at, before any scaling: the client area
// is put in the middle of the usable area at its final size, or at the area's top-left corner
// along a side where it is larger, so its top-left part stays on the screen.
void platform::sdl::Place(SDL_Window* window, Window x11Window, const SDL_Rect& usable, int nativeWidth, int nativeHeight) {
    if (usable.w <= 0 || usable.h <= 0) return;
    if (x11Window != 0) KeepClientInPlace(x11Window);
    int x = usable.x + (nativeWidth < usable.w ? (usable.w - nativeWidth) / 2 : 0);
    int y = usable.y + (nativeHeight < usable.h ? (usable.h - nativeHeight) / 2 : 0);
    int nowX = 0, nowY = 0;
    SDL_GetWindowPosition(window, &nowX, &nowY);
    if (nowX != x || nowY != y) SDL_SetWindowPosition(window, x, y);
}

// Called by BackendPump: a window whose map request got lost (a window manager starting up
// takes the request and drops it) is asked for again, once every MAP_RETRY_MS.
void platform::sdl::RetryLostMaps() {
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

void platform::sdl::ShowNormal(platform::NativeWindow& w) {
    if (!w.minimized && (SDL_GetWindowFlags(w.window) & SDL_WINDOW_SHOWN)) return;
    if (w.x11Window != 0 && x11Display != nullptr) {
        MapX11(w);
    } else {
        SDL_ShowWindow(w.window);
        if (w.minimized) SDL_RestoreWindow(w.window);
    }
    w.minimized = false;
}

void platform::sdl::WithdrawX11(NativeWindow& w) {
    w.mapPending = false;
    XWithdrawWindow(x11Display, w.x11Window, DefaultScreen(x11Display));
    XFlush(x11Display);
}

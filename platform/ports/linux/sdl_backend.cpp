// platform/ports/linux/sdl_backend.cpp -- the window backend on SDL2: opening, titling and showing one fixed-size window
//
// A window may be shown scaled up by a whole factor (--scale, the desktop's factor): the native
// window is that many times larger, each pixel of the client area an N x N block, and pointer
// positions are divided back, so the program still sees its own client size.
//
// The backend's other concerns have files of their own (see sdl_backend.h): events, the X11
// mapping, idling, presenting.

#include "platform/ports/linux/sdl_backend.h"
#include "platform/ports/linux/options.h"
#include "platform/win32.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>
#include <new>
#include <vector>

namespace platform::sdl {

std::vector<platform::NativeWindow*> openWindows;
bool videoStarted = false;

platform::NativeWindow* Find(Uint32 id) {
    for (platform::NativeWindow* w : openWindows) {
        if (w->id == id) return w;
    }
    return nullptr;
}

}  // namespace platform::sdl

using namespace platform::sdl;

namespace {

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
    SetIcon(window, x11Window);  // before the window is shown, where window managers look for it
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
            ForgetInputOf(native);
            ForgetPicture(native);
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
            WithdrawX11(*native);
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

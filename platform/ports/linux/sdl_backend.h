// platform/ports/linux/sdl_backend.h -- what the SDL backend's files share: the window record and the display connection
//
// Internal to the SDL backend. The backend is split by concern: sdl_backend.cpp opens, titles
// and shows windows; sdl_events.cpp turns SDL's events into input messages (BackendPump);
// sdl_x11_map.cpp holds the X connection and maps windows without an unbounded wait;
// sdl_idle.cpp waits for input when the queue is empty (BackendIdle); sdl_present.cpp puts
// pictures up (BackendPresent); sdl_icon.cpp gives windows the game's icon.
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/present.h"
#include "platform/ports/linux/packed_pixels.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <vector>

namespace platform::sdl {
struct XlibPicture;
}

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
    platform::PackedLayout packed;  // the pixels of shownOn when it has fewer than 32 bits
    // The picture on an X display SDL gives no window surface for (8 bits), through Xlib.
    platform::sdl::XlibPicture* xlib = nullptr;
    // The colour map of a window whose visual looks colours up (DirectColor, 8-bit PseudoColor).
    bool coloursOwned = false;  // looked at, before the first picture
    Colormap colormap = 0;
};

namespace platform::sdl {

// sdl_backend.cpp
extern std::vector<NativeWindow*> openWindows;
extern bool videoStarted;
NativeWindow* Find(Uint32 id);

// sdl_x11_map.cpp: the X display connection, once a window is open on X11 (null otherwise).
extern Display* x11Display;
extern int x11Socket;
// Called once for the first window on X11: the connection BackendIdle waits on, and the
// desktop's Xft.dpi setting (null when none).
const char* ConnectX11(SDL_Window* window);
// The X window of an SDL window; 0 when it is not on X11.
Window X11WindowOf(SDL_Window* window);
// Puts the window's client area in the middle of the usable area (see there).
void Place(SDL_Window* window, Window x11Window, const SDL_Rect& usable, int nativeWidth, int nativeHeight);
// Shows the window, or brings it back from an icon, without ever waiting for the map without
// limit. Off X11 SDL shows it.
void ShowNormal(NativeWindow& w);
// Withdraws a map request still standing for a window never mapped.
void WithdrawX11(NativeWindow& w);
// Called by BackendPump: asks again for maps a window manager lost.
void RetryLostMaps();

// sdl_idle.cpp: set when BackendIdle's wait ended with nothing come in on the connection and
// nothing waiting in Xlib; the next pump then only takes what SDL itself queued, without asking
// the connection again (a pump costs several system calls, and an idle queue is looked at ~1000
// times a second). Anything that sends the display server a request clears it: replies may
// bring events along.
extern bool connectionQuiet;

// sdl_icon.cpp: gives a new window the game's icon, from the PNG files built into the program
// (window_icon_pngs.cpp, written at build time from assets/icon-<N>.png, smallest first).
void SetIcon(SDL_Window* window, Window x11Window);
struct EmbeddedPng {
    const unsigned char* bytes;
    size_t size;
};
extern const EmbeddedPng WINDOW_ICON_PNGS[];
extern const int WINDOW_ICON_PNG_COUNT;

// sdl_present.cpp: frees what a window being destroyed kept for its picture.
void ForgetPicture(NativeWindow* native);

// sdl_events.cpp: forgets a window being destroyed in the pointer's held state.
void ForgetInputOf(NativeWindow* native);

}  // namespace platform::sdl

// platform/backend/backend.h -- between the window/message services and a window backend (SDL, web or headless)
//
// Internal to platform/. A backend owns the native side of a window: it opens it at a client
// size, sets its title, shows or minimizes it, puts a finished picture on screen, and turns
// native events into Win32 input messages through the Queue* functions below, which the message
// service (user/messages.cpp) implements. Exactly one backend is linked into a program: the SDL
// one (platform/ports/linux/sdl_*.cpp) for the desktop game, the canvas one
// (platform/ports/web/canvas_backend.cpp) for the page, the headless one
// (tests/lib/headless/headless_backend.cpp) for tests.
//
// What a backend must do, all of it on the thread that runs the frame loop:
// - implement every function of the first half below, with the guarantees written there: no
//   call blocks except BackendWaitEvent, and BackendIdle comes back soon (see there);
// - hand over input only from BackendPump (never from another thread or a signal), as client
//   coordinates of the game's own size, whatever size or scale the native window has;
// - call WindowExposed when the native picture was lost, and QueueCloseRequest for a close box.
// To add one, copy platform/ports/template/template_backend.cpp, which says what each function
// owes, give the copy its list BACKEND_<NAME>_SOURCES in cmake/sources.cmake, and call
// nubirateo_program(<name>) in the port's build file (cmake/program.cmake).
#pragma once

#include "platform/gdi/gdi_objects.h"
#include "platform/win32.h"

namespace platform {

struct NativeWindow;  // the backend's own record of one window

// ---- implemented by the backend --------------------------------------------------------------

// Opens a hidden native window whose client area is width x height and which the user cannot
// resize. Messages produced for it are addressed to `owner`. Null when no window can be opened
// (no display, or no memory: then the last error is ERROR_NOT_ENOUGH_MEMORY); then nothing is
// left behind.
NativeWindow* BackendCreateWindow(HWND owner, int width, int height);
void BackendDestroyWindow(NativeWindow* native);
void BackendSetTitle(NativeWindow* native, const char* utf8Title);

enum class BackendShowState { Hidden, Normal, Minimized };
void BackendShow(NativeWindow* native, BackendShowState state);
bool BackendIsMinimized(NativeWindow* native);

// Puts a top-down 24-bit BGR picture of the window's client size on screen at once; never waits
// for the display's vertical retrace. `changed` holds every row that differs from the picture
// of the previous call (empty for a still frame); the rest may be left as the window shows it.
// Called at every paint, changed or not.
void BackendPresent(NativeWindow* native, const Surface& picture, RowBand changed);

// Moves every waiting native event into the input queue. Never blocks.
void BackendPump();

// Blocks until a native event may be waiting (then BackendPump finds it) or timeoutMs passes;
// a negative timeout waits without limit.
void BackendWaitEvent(int timeoutMs);

// Called by PeekMessage when it found nothing to return. A backend may give the processor
// away here (waiting for native input, or yielding to the browser), but must return soon
// enough that a caller polling the millisecond clock still meets its deadlines: by the next
// millisecond, or, between the ticks it has learnt from the paints (idle_pacer.h), just before
// the next one; native input ends the wait at once. It may do nothing at all.
void BackendIdle();

// ---- implemented by the message service, called by backends ----------------------------------
// Every input message is stamped with the clock and goes to the back of the input queue, where
// it waits behind posted messages (GetMessageA's documented order).

// A key went down or up. `sidedKey` tells the sides apart: VK_LSHIFT/VK_RSHIFT,
// VK_LCONTROL/VK_RCONTROL, VK_LMENU/VK_RMENU; other keys are their plain virtual-key codes.
// The message carries the generic code (VK_SHIFT, ...) in wParam and the side in lParam as
// Windows does (scan code for Shift, extended-key bit for the right Ctrl and Alt).
void QueueKey(HWND window, int sidedKey, bool down, bool autoRepeat);

// The pointer moved to client coordinates (x, y), which the backend has checked lie inside the
// client area. A move still waiting in the queue is replaced instead of queuing another.
void QueueMouseMove(HWND window, int x, int y);

// WM_LBUTTONDOWN/UP, WM_RBUTTONDOWN/UP or WM_MBUTTONDOWN/UP at client (x, y).
void QueueMouseButton(HWND window, UINT message, int x, int y);

// Wheel movement, WHEEL_DELTA (120) a notch, positive away from the user; (x, y) in screen
// coordinates as WM_MOUSEWHEEL carries them.
void QueueMouseWheel(HWND window, int delta, int screenX, int screenY);

// The close box or the window manager's close request: WM_SYSCOMMAND SC_CLOSE.
void QueueCloseRequest(HWND window);

// The native window was uncovered or its picture lost: the whole client area is repainted,
// background included.
void WindowExposed(HWND window);

}  // namespace platform

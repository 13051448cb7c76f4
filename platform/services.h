// platform/services.h -- what the window service and the message service ask of each other
//
// Internal to platform/ (window.cpp, messages.cpp, timer.cpp and the backends).
#pragma once

#include "platform/win32.h"

namespace platform {

// ---- window service (window.cpp) -------------------------------------------------------------

// The window procedure of a live window; null for a null, destroyed or made-up handle.
WNDPROC WindowProcedure(HWND window);

// A visible window with a non-empty update region that `filter` admits (null admits every
// window, (HWND)-1 none), or null. The message service turns it into WM_PAINT.
HWND WindowNeedingPaint(HWND filter);

// ---- message service (messages.cpp) ------------------------------------------------------------

// Drops every queued message addressed to a window that is being destroyed.
void DiscardMessagesFor(HWND window);

// Empties the queue and forgets the key state, quit request included (for tests' resets).
void ResetMessageQueue();

// ---- clock (timer.cpp) ---------------------------------------------------------------------------

// The monotonic millisecond clock, never replaced by tests: the time stamp of messages.
DWORD SystemMilliseconds();

}  // namespace platform

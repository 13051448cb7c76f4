// tests/lib/headless/headless_hooks.h -- what tests do with the headless backend's windows: give input, read the screen
//
// With the headless backend windows open without a display; tests give input as a user would
// and read what was put on screen. Input goes to the newest open window and reaches the queue
// at the next PeekMessage or GetMessage, as native events do. The layer's own hooks (the clock,
// GDI objects, fonts, the window table) are in platform/testing.h.
#pragma once

#include "platform/win32.h"

#include <cstdint>
#include <string>
#include <vector>

// false: windows fail to open, as with no display (CreateWindowExA returns null).
void PlatformHeadlessSetDisplay(bool available);
// sidedKey: VK_LSHIFT/VK_RSHIFT, VK_LCONTROL/VK_RCONTROL, VK_LMENU/VK_RMENU or a plain key.
void PlatformInjectKey(int sidedKey, bool down);
// Client coordinates; a move outside the client area is not reported, as with a real window.
void PlatformInjectMouseMove(int x, int y);
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_RBUTTONDOWN, ... at client (x, y).
void PlatformInjectMouseButton(UINT message, int x, int y);
// WHEEL_DELTA (120) a notch, positive away from the user.
void PlatformInjectMouseWheel(int delta);
// The close box.
void PlatformInjectCloseRequest();
// Called at every look at the queue, before the pending input is taken in: a test can let time
// pass or give input there, as if it arrived while the program was busy. Null removes it.
void PlatformSetPumpHook(void (*hook)());
// Called when GetMessage would have to wait with nothing that could ever arrive; it may inject
// input. Without one, such a wait ends the test program with a message instead of hanging it.
void PlatformSetIdleHook(void (*hook)());

// The pictures put on screen (EndPaint), newest window; top-down rows of blue, green, red.
struct PlatformFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bgr;  // width * 3 bytes a row, no padding
};
int PlatformPresentCount();
PlatformFrame PlatformLastPresented();
// Title (UTF-8) and state of the newest open window.
std::string PlatformWindowTitle();
bool PlatformWindowVisible();
bool PlatformWindowMinimized();

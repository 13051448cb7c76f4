// platform/testing.h -- hooks of our layer that only tests and benchmarks use
//
// Not part of the Win32 subset: nothing in shell/, canvas/ or game/ includes this. Each
// service of the layer adds the hooks that its tests need, in its own section.
#pragma once

#include "platform/win32.h"

#include <string>

// ---- clock (platform/timer.cpp) ------------------------------------------------------------
// Replaces the clock behind timeGetTime; null puts the monotonic system clock back.
void PlatformSetClock(DWORD (*clock)());

// ---- GDI objects (platform/gdi/gdi.cpp) ----------------------------------------------------------
// Number of live GDI objects (DCs, bitmaps, fonts, pens, brushes), stock objects not counted.
int PlatformLiveGdiObjectCount();
// From now on the next `successes` CreateDIBSection calls succeed and every later one fails, as
// when memory has run out; a negative number puts the normal behaviour back.
void PlatformFailDibSectionsAfter(int successes);

// ---- text (platform/text/text.cpp) --------------------------------------------------------------
// Off: every glyph is rendered afresh on each TextOutA, as a layer without a glyph cache would
// (loaded faces and font look-ups stay cached). On by default.
void PlatformSetGlyphCacheEnabled(bool enabled);
// True: every font look-up from now on finds no font file, as on a system without fonts;
// false: look fonts up again normally. Fonts already made are looked up again when next drawn.
void PlatformSetFontsUnavailable(bool unavailable);
// The face name a font holds, as CreateFontA kept it (code page 932 bytes); empty for no font.
std::string PlatformFontFaceName(HFONT font);

// ---- windows and input (tests/lib/headless/headless_backend.cpp) -------------------------------------
// With the headless backend windows open without a display; tests give input as a user would
// and read what was put on screen. Input goes to the newest open window and reaches the queue
// at the next PeekMessage or GetMessage, as native events do.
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

// The next GetMessage returns -1 (an error), whatever is queued; the message stays queued.
void PlatformFailNextGetMessage();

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

// ---- windows (platform/window.cpp) ------------------------------------------------------------
// Destroys every window, forgets every registered class, and empties the message queue and the
// key state, so one test program can start the program's set-up again and again.
void PlatformResetWindows();

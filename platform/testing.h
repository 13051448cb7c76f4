// platform/testing.h -- hooks of our layer that only tests and benchmarks use
//
// Not part of the Win32 subset: nothing in shell/, canvas/ or game/ includes this. Each
// service of the layer adds the hooks that its tests need, in its own section, compiled only
// into the tests' build of the layer (NUBIRATEO_TEST_HOOKS): the player's program has none.
// What tests do with the headless backend's windows is tests/lib/headless/headless_hooks.h.
#pragma once

#include "platform/win32.h"

#include <string>

// ---- clock (platform/system/timer.cpp) -----------------------------------------------------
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

// ---- messages (platform/user/messages.cpp) ------------------------------------------------
// The next GetMessage returns -1 (an error), whatever is queued; the message stays queued.
void PlatformFailNextGetMessage();

// ---- windows (platform/user/window.cpp) -------------------------------------------------------
// Destroys every window, forgets every registered class, and empties the message queue and the
// key state, so one test program can start the program's set-up again and again.
void PlatformResetWindows();

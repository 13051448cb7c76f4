// platform/testing.h -- hooks of our layer that only tests and benchmarks use
//
// Not part of the Win32 subset: nothing in shell/, canvas/ or game/ includes this. Each
// service of the layer adds the hooks that its tests need, in its own section.
#pragma once

#include "win32.h"

// ---- clock (platform/timer.cpp) ------------------------------------------------------------
// Replaces the clock behind timeGetTime; null puts the monotonic system clock back.
void PlatformSetClock(DWORD (*clock)());

// ---- GDI objects (platform/gdi.cpp) ----------------------------------------------------------
// Number of live GDI objects (DCs, bitmaps, fonts, pens, brushes), stock objects not counted.
int PlatformLiveGdiObjectCount();

// ---- text (platform/text.cpp) --------------------------------------------------------------
// Off: every glyph is rendered afresh on each TextOutA, as a layer without a glyph cache would
// (loaded faces and font look-ups stay cached). On by default.
void PlatformSetGlyphCacheEnabled(bool enabled);
// True: every font look-up from now on finds no font file, as on a system without fonts;
// false: look fonts up again normally. Fonts already made are looked up again when next drawn.
void PlatformSetFontsUnavailable(bool unavailable);

// platform/ports/windows/idle_peek.h -- the Windows build's PeekMessage, bound to ours: it idles
// while the queue is empty, as the Linux layer's does
//
// Force-included (-include) into every source of the Windows build. The frame loop never sleeps:
// it looks at the queue and the millisecond clock on every pass, so that each tick lands within
// a millisecond. With the system's PeekMessage that look costs nothing to wait, and the loop
// spins a core (under Wine, the game and wineserver a core between them). Ours waits when the
// queue is empty, waking at once for input: until the next tick, which it learns from the paints
// the loop asks for (platform/backend/idle_pacer.h, as the Linux layer's wait), and once it is
// due or while none is known, until the next millisecond. The loop's code stays as it is.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

BOOL WINAPI PeekMessageIdle(LPMSG msg, HWND window, UINT first, UINT last, UINT remove);

#undef PeekMessage
#define PeekMessage PeekMessageIdle
#define PeekMessageA PeekMessageIdle

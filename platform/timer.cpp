// platform/timer.cpp -- timeGetTime and the timer resolution calls on the monotonic clock

#include "testing.h"
#include "window_table.h"
#include "win32.h"

#include <ctime>

namespace {

DWORD (*replacementClock)() = nullptr;

DWORD MonotonicMilliseconds() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Unsigned arithmetic: the value wraps every 2^32 ms as the Windows clock does.
    return static_cast<DWORD>(static_cast<uint64_t>(now.tv_sec) * 1000u +
                              static_cast<uint64_t>(now.tv_nsec) / 1000000u);
}

}  // namespace

// Called by the message service to stamp messages: always the real clock, so that a test's clock
// sees only the frame loop's readings.
DWORD platform::SystemMilliseconds() { return MonotonicMilliseconds(); }

// Called by tests to drive the frame loop with a clock of their own; null restores the real one.
void PlatformSetClock(DWORD (*clock)()) { replacementClock = clock; }

extern "C" {

// Called by the frame loop on every pass. Milliseconds of a clock that never goes back, as an
// unsigned 32-bit number that wraps around; only differences of two readings mean anything.
DWORD WINAPI timeGetTime(void) { return replacementClock ? replacementClock() : MonotonicMilliseconds(); }

// Called by the frame loop around its run. The monotonic clock already has millisecond
// resolution, so there is nothing to change; any period of 1 ms or more is accepted.
MMRESULT WINAPI timeBeginPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
MMRESULT WINAPI timeEndPeriod(UINT period) { return period == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

}  // extern "C"

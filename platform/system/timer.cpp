// platform/system/timer.cpp -- timeGetTime and the timer resolution calls on the monotonic clock

#include "platform/testing.h"
#include "platform/system/timer_slack.h"
#include "platform/services.h"
#include "platform/win32.h"

#include <algorithm>
#include <ctime>
#include <new>
#include <vector>

namespace {

DWORD (*replacementClock)() = nullptr;

// Periods asked for with timeBeginPeriod and not yet released, one entry a call. While any is
// outstanding the thread's timer slack is lowered, so that the short waits of an idle message
// queue (BackendIdle) end when asked rather than up to the default 50 us later.
std::vector<UINT> outstandingPeriods;
long slackBefore = -1;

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

#if NUBIRATEO_TEST_HOOKS  // the tests' build of the layer only (platform/testing.h)
// Called by tests to drive the frame loop with a clock of their own; null restores the real one.
void PlatformSetClock(DWORD (*clock)()) { replacementClock = clock; }
#endif  // NUBIRATEO_TEST_HOOKS

extern "C" {

// Called by the frame loop on every pass. Milliseconds of a clock that never goes back, as an
// unsigned 32-bit number that wraps around; only differences of two readings mean anything.
DWORD WINAPI timeGetTime(void) { return replacementClock ? replacementClock() : MonotonicMilliseconds(); }

// Called by the frame loop around its run; each call is matched by a timeEndPeriod with the
// same period. The monotonic clock already has millisecond resolution; what changes is the
// timer slack, low from the first outstanding request to the release of the last. Any period
// of 1 ms or more is accepted; releasing one that was never asked for fails, as documented.
MMRESULT WINAPI timeBeginPeriod(UINT period) {
    if (period == 0) return TIMERR_NOCANDO;
    if (outstandingPeriods.empty()) {
        slackBefore = platform::LowerTimerSlack();
    }
    try {
        outstandingPeriods.push_back(period);
    } catch (const std::bad_alloc&) {
        if (outstandingPeriods.empty()) platform::RestoreTimerSlack(slackBefore);
        return TIMERR_NOCANDO;
    }
    return TIMERR_NOERROR;
}

MMRESULT WINAPI timeEndPeriod(UINT period) {
    auto it = std::find(outstandingPeriods.begin(), outstandingPeriods.end(), period);
    if (period == 0 || it == outstandingPeriods.end()) return TIMERR_NOCANDO;
    outstandingPeriods.erase(it);
    if (outstandingPeriods.empty()) platform::RestoreTimerSlack(slackBefore);
    return TIMERR_NOERROR;
}

}  // extern "C"

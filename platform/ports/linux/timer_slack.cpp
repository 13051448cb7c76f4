// platform/ports/linux/timer_slack.cpp -- the thread's timer slack on Linux (prctl)
#include "platform/system/timer_slack.h"

#include <sys/prctl.h>

namespace {

// The default is 50 us: the idle queue's sub-millisecond waits would end that much late.
constexpr unsigned long LOW_TIMER_SLACK_NS = 1000;

}  // namespace

long platform::LowerTimerSlack() {
    long before = prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0);
    prctl(PR_SET_TIMERSLACK, LOW_TIMER_SLACK_NS, 0, 0, 0);
    return before;
}

// Setting 0 would give the thread its default, not what it had if someone changed it: put back
// the value read.
void platform::RestoreTimerSlack(long before) {
    if (before > 0) prctl(PR_SET_TIMERSLACK, before, 0, 0, 0);
}

// platform/system/timer_slack.h -- how late the thread's short sleeps may end, while fine timing is asked for
//
// Internal to platform/: timer.cpp lowers the slack from the first outstanding timeBeginPeriod to
// the release of the last. platform/ports/linux/timer_slack.cpp does it on Linux; the page has no such setting
// (platform/ports/web/timer_slack.cpp does nothing).
#pragma once

namespace platform {

// Lowers the calling thread's timer slack to about a microsecond; returns what it was, or a
// value of 0 or less when that is not known.
long LowerTimerSlack();

// Puts back a slack that LowerTimerSlack returned; nothing for a value of 0 or less.
void RestoreTimerSlack(long before);

}  // namespace platform

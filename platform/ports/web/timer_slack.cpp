// platform/ports/web/timer_slack.cpp -- the page's timers have no slack to set: nothing to do
#include "platform/system/timer_slack.h"

long platform::LowerTimerSlack() { return 0; }

void platform::RestoreTimerSlack(long) {}

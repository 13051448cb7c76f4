// tests/unit/platform/system/timer_test.cpp -- timeBeginPeriod/timeEndPeriod: matched requests and
// the timer slack of the thread while one is outstanding

#include "platform/win32.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace {

// The calling thread's slack in nanoseconds, which PR_GET_TIMERSLACK hands back as prctl's return
// value.
long Slack() { return prctl(PR_GET_TIMERSLACK, 0, 0, 0, 0); }

TEST(TimerPeriod, SlackIsLowWhileARequestIsOutstandingAndRestoredAfterTheLast) {
    prctl(PR_SET_TIMERSLACK, 50000, 0, 0, 0);  // the usual default, whatever this runner has
    const long before = Slack();
    ASSERT_EQ(before, 50000);
    ASSERT_EQ(timeBeginPeriod(1), MMRESULT{TIMERR_NOERROR});
    EXPECT_LE(Slack(), 1000);
    ASSERT_EQ(timeBeginPeriod(5), MMRESULT{TIMERR_NOERROR});
    // The two requests overlap and the first one ends first, so the slack may come back only when
    // none is left, not at the first release.
    EXPECT_EQ(timeEndPeriod(1), MMRESULT{TIMERR_NOERROR});
    EXPECT_LE(Slack(), 1000) << "the request for 5 ms is still outstanding";
    EXPECT_EQ(timeEndPeriod(5), MMRESULT{TIMERR_NOERROR});
    EXPECT_EQ(Slack(), before);
}

TEST(TimerPeriod, OnlyRequestsMadeCanBeReleased) {
    const long before = Slack();
    // This must find nothing outstanding, which holds after the test above because it released
    // both of its requests. A release has to name the same period as its request.
    EXPECT_EQ(timeEndPeriod(1), MMRESULT{TIMERR_NOCANDO});
    EXPECT_EQ(timeBeginPeriod(0), MMRESULT{TIMERR_NOCANDO});
    EXPECT_EQ(Slack(), before) << "a refused request changes nothing";
    ASSERT_EQ(timeBeginPeriod(2), MMRESULT{TIMERR_NOERROR});
    EXPECT_EQ(timeEndPeriod(1), MMRESULT{TIMERR_NOCANDO}) << "a period never asked for";
    EXPECT_EQ(timeEndPeriod(2), MMRESULT{TIMERR_NOERROR});
    EXPECT_EQ(timeEndPeriod(2), MMRESULT{TIMERR_NOCANDO}) << "released once only";
    EXPECT_EQ(Slack(), before);
}

}  // namespace

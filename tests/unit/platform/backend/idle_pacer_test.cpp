// tests/unit/platform/backend/idle_pacer_test.cpp -- the idle wait's pacing on a fake clock: the tick learnt from paints, the frame loop it serves

#include "platform/backend/idle_pacer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

namespace {

using platform::IdlePacer;

IdlePacer PaintedAt(std::initializer_list<double> times) {
    IdlePacer pacer;
    for (double t : times) pacer.Painted(t);
    return pacer;
}

TEST(IdlePacer, PollsUntilItHasSeenEnoughTicks) {
    IdlePacer pacer;
    EXPECT_EQ(pacer.SleepBudget(0), 0);
    for (int i = 0; i < 4; ++i) {
        pacer.Painted(i * 50.0);
        EXPECT_EQ(pacer.SleepBudget(i * 50.0 + 1), 0) << "after " << i + 1 << " paints";
    }
    pacer.Painted(200);
    EXPECT_DOUBLE_EQ(pacer.Tick(), 50);
    EXPECT_DOUBLE_EQ(pacer.NextTick(), 250);
    
    EXPECT_DOUBLE_EQ(pacer.SleepBudget(201.25), 250 - 201.25) << "to the tick itself";
    pacer.WokeLate(30);
    EXPECT_DOUBLE_EQ(pacer.SleepBudget(201.25), 250 - 201.25) << "one wait that ended late changes nothing";
    for (int i = 0; i < 10; ++i) pacer.WokeLate(0.8);
    EXPECT_DOUBLE_EQ(pacer.SleepBudget(201.25), 249.2 - 201.25) << "waits that keep ending 0.8 ms late: as much sooner";
    for (int i = 0; i < 10; ++i) pacer.WokeLate(3);
    EXPECT_DOUBLE_EQ(pacer.SleepBudget(201.25), 247 - 201.25) << "waits that keep ending 3 ms late: 3 ms sooner";
    EXPECT_EQ(pacer.SleepBudget(248), 0) << "nearer the tick than the waits end late: it polls";
    EXPECT_EQ(pacer.SleepBudget(400), 0) << "a tick overdue: it polls";
}

TEST(IdlePacer, TheNextTickStaysOnTheGrid) {
    struct Case {
        const char* what;
        IdlePacer pacer;
        double tick, next;
    };
    const Case cases[] = {
        {"steady", PaintedAt({0, 50, 100, 150, 200}), 50, 250},
        {"measured, not assumed", PaintedAt({0, 33, 66, 99, 132, 165}), 33, 198},
        {"the last paint 2 ms late: the grid, not the paint", PaintedAt({0, 50, 100, 150, 200, 252}), 50, 300},
        {"an earlier paint late: the earliest sets the grid", PaintedAt({0, 52, 100, 150, 200, 250.5}), 50, 300},
        {"the last paint 6 ms late", PaintedAt({0, 50, 100, 150, 200, 256}), 50, 300},
        {"an extra paint between ticks", PaintedAt({0, 50, 100, 150, 200, 230}), 50, 250},
        {"an extra paint 2 ms before a tick", PaintedAt({0, 50, 100, 150, 200, 248}), 50, 250},
        {"after an extra paint: early, never late", PaintedAt({0, 50, 100, 150, 200, 230, 250, 300}), 50, 330},
        {"one tick lost to a long frame", PaintedAt({0, 50, 100, 150, 200, 300}), 50, 350},
        {"ticks dropped, the grid started afresh: early, never late", PaintedAt({0, 50, 100, 150, 200, 313}), 50, 350},
        {"the same a tick later", PaintedAt({0, 50, 100, 150, 200, 313, 363}), 50, 400},
        {"the new grid alone", PaintedAt({313, 363, 413, 463, 513, 563, 613, 663, 713}), 50, 763},
        {"paints 0-2 ms late: the tick is what lines them up, though their lower third rounds to 49",
         PaintedAt({0, 50.8, 100.3, 151.6, 200.1, 251.9, 300.2, 351.7, 400.4}), 50, 450},
        {"the same for a 33 ms tick", PaintedAt({0, 33.9, 66.2, 99.8, 132.1, 165.9, 198.2, 231.9, 264.3}), 33, 297},
        {"an expose said", [] {
             IdlePacer p = PaintedAt({0, 50, 100, 150, 200});
             p.Exposed();
             p.Painted(249.5);
             return p;
         }(), 50, 250},
        {"paints too close to be ticks", PaintedAt({0, 4, 8, 12, 16, 20, 24}), 0, -1},
        {"paints too far apart to be ticks", PaintedAt({0, 2000, 4000, 6000, 8000}), 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.pacer.Tick(), c.tick) << c.what;
        EXPECT_DOUBLE_EQ(c.pacer.NextTick(), c.next) << c.what;
    }
}

// ---- the frame loop's own rhythm, simulated ------------------------------------------------
// The loop below does what shell/frame_loop.cpp does, on a clock in fractions of a millisecond:
// a tick is due once the millisecond clock has passed the deadline; the paint follows at once,
// then the frame; an idle wait sleeps the pacer's budget or to the next millisecond, and every
// wake-up comes `latency` late, as a loaded machine wakes a thread.

struct Scenario {
    const char* what;
    double tickMs = 50;                 // the loop's interval
    double frameMs = 0.2;               // the work of one frame, after its paint
    double latencyMs = 0.05;            // how late each wake-up is, at most
    bool randomLatency = false;         // anywhere between 0 and latencyMs
    std::vector<double> exposes;        // times of extra paints, between ticks
    bool exposesSaid = true;            // the backend tells the pacer of each (IdlePacer::Exposed)
    double longFrameEveryMs = 0;        // a frame of longFrameMs now and then (ticks dropped)
    double longFrameMs = 0;
};

struct Outcome {
    double worstLateness = 0;   // of ticks that fell due while the loop idled
    int ticks = 0;
    int wakeUps = 0;
    double seconds = 0;
};

bool Later(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) > 0; }

Outcome Simulate(const Scenario& s, bool paced, double seconds = 20) {
    std::mt19937 random(7);
    std::uniform_real_distribution<double> spread(0, s.latencyMs);
    auto late = [&] { return s.randomLatency ? spread(random) : s.latencyMs; };
    IdlePacer pacer;
    Outcome out;
    double t = 1000.3;
    const uint32_t interval = static_cast<uint32_t>(s.tickMs);
    uint32_t nextTick = static_cast<uint32_t>(t);
    size_t expose = 0;
    double busyUntil = 0, nextLongFrame = s.longFrameEveryMs > 0 ? t + s.longFrameEveryMs : 1e18;
    const double end = t + seconds * 1000;
    const double warmUpEnd = t + 10 * s.tickMs;  // while the first ticks are learnt, it polls
    while (t < end) {
        if (expose < s.exposes.size() && t >= s.exposes[expose] + 1000.3) {
            if (s.exposesSaid) pacer.Exposed();
            pacer.Painted(t);
            ++expose;
        }
        uint32_t now = static_cast<uint32_t>(t);
        if (Later(now, nextTick)) {
            // The deadline's millisecond began at nextTick + 1: a polling loop sees it then.
            if (nextTick + 1.0 > busyUntil) out.worstLateness = std::max(out.worstLateness, t - (nextTick + 1.0));
            ++out.ticks;
            nextTick += interval;
            if (Later(now, nextTick)) nextTick = now + interval;
            pacer.Painted(t);
            t += s.frameMs;
            if (t >= nextLongFrame) {
                t += s.longFrameMs;
                nextLongFrame += s.longFrameEveryMs;
            }
            busyUntil = t;
            continue;
        }
        double budget = paced ? pacer.SleepBudget(t) : 0;
        double wake = budget > 0 ? t + budget : std::floor(t) + 1;
        // An expose ends the wait: the display sends an event.
        bool timedOut = true;
        if (expose < s.exposes.size() && s.exposes[expose] + 1000.3 < wake) {
            wake = std::max(t, s.exposes[expose] + 1000.3);
            timedOut = false;
        }
        double lateness = late();
        t = wake + lateness;
        if (timedOut) pacer.WokeLate(lateness);
        if (t > warmUpEnd) ++out.wakeUps;
    }
    out.seconds = (end - warmUpEnd) / 1000;
    return out;
}

TEST(IdlePacer, TicksLandAsWithMillisecondPollingAtAFractionOfTheWakeUps) {
    // Between ticks, 2.7 ms before one, 2.8 ms after one; and one in the last millisecond before
    // a tick, which only an expose the backend announces can be told from that tick's paint.
    const std::vector<double> kExposes = {3020, 5230, 5260, 7111, 9048, 11003.5, 12050.5};
    const std::vector<double> kUnsaidExposes(kExposes.begin(), kExposes.end() - 1);
    const Scenario scenarios[] = {
        // what                                              tick frame latency random exposes (said) long frames
        {"a quiet machine",                                     50, 0.2, 0.05, false, {}, true, 0, 0},
        {"a loaded machine: every wake-up 0.9 ms late",         50, 0.2, 0.9, false, {}, true, 0, 0},
        {"wake-ups up to 1.5 ms late, at random",               50, 0.2, 1.5, true, {}, true, 0, 0},
        {"a machine so loaded that wake-ups come up to 20 ms late", 50, 0.2, 20, true, {}, true, 0, 0},
        {"a heavy frame",                                       50, 12, 0.05, false, {}, true, 0, 0},
        {"exposes between ticks",                               50, 0.2, 0.05, false, kExposes, true, 0, 0},
        {"exposes no one says are exposes",                     50, 0.2, 0.05, false, kUnsaidExposes, false, 0, 0},
        {"long frames dropping ticks",                          50, 0.2, 0.05, false, {}, true, 3100, 130},
        {"a loop ticking every 16 ms",                          16, 0.2, 0.05, false, {}, true, 0, 0},
        {"a loop ticking every 100 ms",                         100, 0.2, 0.05, false, {}, true, 0, 0},
        {"a loop ticking every 5 ms: too fast to sleep through", 5, 0.2, 0.05, false, {}, true, 0, 0},
        {"a browser's timers, up to 2 ms late, at random",     50, 0.3, 2, true, {}, true, 0, 0},
    };
    for (const Scenario& s : scenarios) {
        Outcome polled = Simulate(s, false);
        Outcome paced = Simulate(s, true);
        double maxLatency = s.latencyMs + 1e-9;
        EXPECT_LE(polled.worstLateness, maxLatency) << s.what << ": the simulation itself";
        EXPECT_LE(paced.worstLateness, maxLatency) << s.what << ": a tick found later than by polling";
        EXPECT_NEAR(paced.ticks, polled.ticks, 1) << s.what;
        double wakeUpsPerSecond = paced.wakeUps / paced.seconds;
        if (s.tickMs >= IdlePacer::SHORTEST_TICK_MS) {
            EXPECT_LE(wakeUpsPerSecond, 5 * 1000 / s.tickMs) << s.what << ": polled " << polled.wakeUps / polled.seconds;
        } else {
            EXPECT_GE(wakeUpsPerSecond, polled.wakeUps / polled.seconds * 0.99) << s.what << ": it should poll";
        }
    }
}

// Where the wake-ups come when they should, the wait sleeps right up to each tick and finds it
// due: one wake-up a tick, not one before the tick and another to find it.
TEST(IdlePacer, WakesOnceATickWhereWakeUpsComeSteadily) {
    const Scenario scenarios[] = {
        {"a quiet machine", 50, 0.2, 0.05, false, {}, true, 0, 0},
        {"every wake-up 0.9 ms late", 50, 0.2, 0.9, false, {}, true, 0, 0},
        {"a heavy frame", 50, 12, 0.05, false, {}, true, 0, 0},
        {"a loop ticking every 100 ms", 100, 0.2, 0.05, false, {}, true, 0, 0},
    };
    for (const Scenario& s : scenarios) {
        Outcome paced = Simulate(s, true);
        EXPECT_LE(paced.wakeUps, paced.ticks * 1.02)
            << s.what << ": " << paced.wakeUps << " wake-ups for " << paced.ticks << " ticks";
    }
}

}  // namespace

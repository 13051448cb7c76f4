// platform/backend/idle_pacer.h -- how long an idle queue may sleep: the frame loop's tick, learnt from its paints
//
// Internal to platform/: the backends' idle waits, and the Windows build's PeekMessage. The frame
// loop never sleeps: it spins on PeekMessage and the millisecond clock and invalidates its window
// at each tick, so every tick is followed by a paint. The layer cannot read the loop's deadline,
// but it sees those paints: from their rhythm it learns the tick's length and where its grid
// lies, and lets the idle wait sleep until the next tick. After a tick that brought no paint, and
// while no rhythm is known, the wait goes by the millisecond as before, so a polling loop still
// sees each new clock reading. Pure: the caller passes in readings, in milliseconds, of the clock
// the frame loop reads in whole milliseconds (the monotonic clock; timeGetTime on Windows), so
// that the two agree on where each millisecond begins; the tests pass a fake one. One pacer
// serves every window of a program: the frame loop invalidates them all.
#pragma once

namespace platform {

class IdlePacer {
public:
    // Paints closer together than this are not a tick worth sleeping through (an expose, a
    // loop ticking faster than sleeping would pay for); farther apart, the loop has stalled.
    static constexpr double SHORTEST_TICK_MS = 8.0;
    static constexpr double LONGEST_TICK_MS = 1000.0;

    // Called by the backend whenever a window is painted, with the time it was.
    void Painted(double now);

    // Called by the backend when a window was exposed (uncovered, restored): the paint that
    // follows answers the expose, not a tick, and is not learnt from.
    void Exposed();

    // Called by the backend after a timed wait that ran to its end: how much later than asked
    // it ended (a loaded machine's scheduling, a browser's timers).
    void WokeLate(double ms);

    // Called by the idle wait: how long it may sleep from `now`; 0 when the next tick is due or
    // overdue, or no rhythm is known yet, and it polls by the millisecond. The sleep ends at the
    // expected tick, as much sooner as the recent timed waits typically ended late (WokeLate), so
    // that the wake-up finds the tick due: one wake-up a tick. One that comes before the tick
    // polls the rest, as a polling loop would. A tick is never painted before it is due, and the
    // grid is the earliest of the recent paints carried forward, so a wake-up that comes late now
    // and then cannot carry the grid later, and ones that keep coming late end the sleep sooner:
    // the grid keeps to the loop's own clock.
    double SleepBudget(double now) const;

    // The tick length learnt so far (from the recent paint intervals, in whole milliseconds); 0
    // while unknown.
    double Tick() const;

    // The time the next tick is expected at (after the last paint); negative while unknown.
    double NextTick() const;

private:
    double Misfit(double tick) const;

    static constexpr int HISTORY = 9;       // paints remembered: eight intervals
    static constexpr int LEAST_KNOWN = 4;   // intervals of tick length needed before sleeping
    static constexpr int LATENESSES = 16;   // timed waits remembered: about eight ticks
    double latenesses_[LATENESSES] = {};    // how late the recent timed waits ended, a ring
    int nextLateness_ = 0;
    double paints_[HISTORY] = {};           // the most recent paint times, oldest first
    int count_ = 0;
    bool exposed_ = false;
};

}  // namespace platform

// platform/backend/idle_pacer.h -- how long an idle queue may sleep: the frame loop's tick, learnt from its paints
//
// Internal to platform/: the backends' idle waits, and the Windows build's PeekMessage. The frame
// loop never sleeps: it spins on PeekMessage and the millisecond clock and invalidates its window
// at each tick, so every tick is followed by a paint. The layer
// cannot read the loop's deadline, but it sees those paints: from their rhythm it learns the
// tick's length and where its grid lies, and lets the idle wait sleep until just before the next
// tick. Near the tick, after a tick that brought no paint, and while no rhythm is known, the wait
// goes by the millisecond as before, so a polling loop still sees each new clock reading.
// Pure: the caller passes in readings, in milliseconds, of the clock the frame loop reads in whole
// milliseconds (the monotonic clock; timeGetTime on Windows), so that the two agree on where each millisecond begins; the
// tests pass a fake one. One pacer serves every window of a program: the frame loop invalidates them all.
#pragma once

namespace platform {

class IdlePacer {
public:
    // The long sleep ends where the last millisecond before the expected tick begins, or, when
    // the recent timed waits typically ended later than that (WokeLate), as much sooner; the rest
    // is polled. A
    // tick is then still found by polling, on the loop's own clock, as a polling loop finds it:
    // were the sleep to run into the tick, the paint would come as late as the wake-up, and the
    // grid learnt from such paints would slip later and later.
    static constexpr double WAKE_BEFORE_TICK_MS = 1.0;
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

    // Called by the idle wait: how long it may sleep from `now` before polling by the
    // millisecond (to the start of a millisecond); 0 when the next tick is near or overdue, or
    // no rhythm is known yet.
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

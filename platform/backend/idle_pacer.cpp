// platform/backend/idle_pacer.cpp -- how long an idle queue may sleep: the frame loop's tick, learnt from its paints

#include "platform/backend/idle_pacer.h"

#include <algorithm>
#include <cmath>

namespace {

// How far a tick's paint may stray from the grid and still count as on it: a wake-up's lateness.
// An interval farther from a whole number of ticks breaks the run of paints the grid is read
// from (an expose, a tick found late, the loop starting its grid afresh after a stall).
constexpr double ON_GRID_MS = 3.0;
// A tick's paint comes after its tick, never before: a paint more than this ahead of a point of
// the grid is not that tick's (an expose just before it), so that point is still to come.
constexpr double EARLY_PAINT_MS = 1.0;

}  // namespace

void platform::IdlePacer::Painted(double now) {
    if (exposed_) {
        exposed_ = false;
        return;
    }
    if (count_ > 0 && now < paints_[count_ - 1]) count_ = 0;  // another clock: start again
    if (count_ == HISTORY) {
        std::copy(paints_ + 1, paints_ + HISTORY, paints_);
        --count_;
    }
    paints_[count_++] = now;
}

void platform::IdlePacer::Exposed() { exposed_ = true; }

// The median of the recent intervals, to the whole millisecond the loop counts in: an expose
// splitting one interval, or a stall stretching one, moves it little.
double platform::IdlePacer::Tick() const {
    double intervals[HISTORY];
    int n = 0;
    for (int i = 1; i < count_; ++i) {
        double interval = paints_[i] - paints_[i - 1];
        if (interval >= SHORTEST_TICK_MS && interval <= LONGEST_TICK_MS) intervals[n++] = interval;
    }
    if (n < LEAST_KNOWN) return 0;
    std::nth_element(intervals, intervals + n / 2, intervals + n);
    double tick = std::round(intervals[n / 2]);
    return tick >= SHORTEST_TICK_MS ? tick : 0;
}

// The loop ticks where a millisecond of its clock begins, a whole number of milliseconds
// apart. The grid is read from the run of paints since the last one off it, the last paint left
// out: each paint's millisecond carried forward by whole ticks, and the earliest taken, since a
// paint comes late or on time, never early. The last paint then either belongs to the grid
// point it follows, or lies clearly ahead of one (an expose no one said was one), which is then
// still to come. A broken run gives no grid until a paint is on one again.
double platform::IdlePacer::NextTick() const {
    const double tick = Tick();
    if (tick <= 0) return -1;
    const double last = paints_[count_ - 1];
    double point = 0;  // the grid point of the last paint's tick
    int used = 0;
    for (int i = count_ - 2; i >= 0; --i) {
        double interval = paints_[i + 1] - paints_[i];
        double periods = std::round(interval / tick);
        if (periods < 1 || std::fabs(interval - periods * tick) > ON_GRID_MS) break;
        double start = std::floor(paints_[i]);
        double carried = start + std::round((last - start) / tick) * tick;
        point = used == 0 ? carried : std::min(point, carried);
        ++used;
    }
    if (used == 0) return -1;
    return last >= point - EARLY_PAINT_MS ? point + tick : point;
}

double platform::IdlePacer::UntilTick(double now) const {
    double next = NextTick();
    if (next < 0) return -1;
    return std::max(0.0, next - now);
}

double platform::IdlePacer::SleepBudget(double now) const {
    double until = UntilTick(now);
    if (until <= 0) return 0;
    return std::max(0.0, std::floor(now + until - WAKE_BEFORE_TICK_MS) - now);
}

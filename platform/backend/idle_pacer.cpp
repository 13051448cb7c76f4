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
    if (count_ > 0 && now < paints_[count_ - 1]) count_ = 0;  // another clock: start again
    if (count_ == HISTORY) {
        std::copy(paints_ + 1, paints_ + HISTORY, paints_);
        --count_;
    }
    paints_[count_++] = now;
}

double platform::IdlePacer::Tick() const {
    double intervals[HISTORY];
    int n = 0;
    for (int i = 1; i < count_; ++i) {
        double interval = paints_[i] - paints_[i - 1];
        if (interval >= SHORTEST_TICK_MS && interval <= LONGEST_TICK_MS) intervals[n++] = interval;
    }
    if (n < LEAST_KNOWN) return 0;
    // The median: an expose splitting one interval, or a stall stretching one, moves it little.
    std::nth_element(intervals, intervals + n / 2, intervals + n);
    return intervals[n / 2];
}

// The grid is read from the run of paints since the last one off it, the last paint left out:
// its earliest paint is taken as the grid's phase, since a paint comes late or on time, never
// early. The last paint then either belongs to the grid point it follows, or lies clearly ahead
// of one, which is then still to come. A broken run gives no grid until a paint is on one again.
double platform::IdlePacer::NextTick() const {
    const double tick = Tick();
    if (tick <= 0) return -1;
    const double last = paints_[count_ - 1];
    double earliest = 0;  // the grid's phase, as an offset from the last paint
    int used = 0;
    for (int i = count_ - 2; i >= 0; --i) {
        double interval = paints_[i + 1] - paints_[i];
        double periods = std::round(interval / tick);
        if (periods < 1 || std::fabs(interval - periods * tick) > ON_GRID_MS) break;
        double since = last - paints_[i];
        double offset = std::round(since / tick) * tick - since;  // where its grid point falls, from `last`
        earliest = used == 0 ? offset : std::min(earliest, offset);
        ++used;
    }
    if (used == 0) return -1;
    const double point = last + earliest;  // the grid point nearest the last paint
    return last - point >= -EARLY_PAINT_MS ? point + tick : point;
}

double platform::IdlePacer::UntilTick(double now) const {
    double next = NextTick();
    if (next < 0) return -1;
    return std::max(0.0, next - now);
}

double platform::IdlePacer::SleepBudget(double now) const {
    return std::max(0.0, UntilTick(now) - WAKE_BEFORE_TICK_MS);
}

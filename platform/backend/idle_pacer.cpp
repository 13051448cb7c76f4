// platform/backend/idle_pacer.cpp -- how long an idle queue may sleep: the frame loop's tick, learnt from its paints

#include "platform/backend/idle_pacer.h"

#include <algorithm>
#include <cmath>

namespace {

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

void platform::IdlePacer::WokeLate(double ms) {
    latenesses_[nextLateness_] = ms > 0 ? ms : 0;
    nextLateness_ = (nextLateness_ + 1) % LATENESSES;
}

// The lower third of the recent intervals, to the whole millisecond the loop counts in: an
// expose splitting one interval, or a stall stretching one, moves it little. On a loaded machine
// the paints come late by varying amounts, and the intervals spread both ways; taking the tick
// too long would carry each earlier paint's grid point past the real one, by a millisecond more
// for every tick it lies back, so the estimate leans short (the wait then wakes early and polls).
// A millisecond short costs as much the other way: eight paints back, the wait wakes 8 ms early
// and polls through them. So of that estimate and its two neighbours, the one that lines the
// paints up best is taken (Misfit), the shorter where two do equally well.
double platform::IdlePacer::Tick() const {
    double intervals[HISTORY];
    int n = 0;
    for (int i = 1; i < count_; ++i) {
        double interval = paints_[i] - paints_[i - 1];
        if (interval >= SHORTEST_TICK_MS && interval <= LONGEST_TICK_MS) intervals[n++] = interval;
    }
    if (n < LEAST_KNOWN) return 0;
    std::nth_element(intervals, intervals + n / 3, intervals + n);
    const double estimate = std::round(intervals[n / 3]);
    double best = 0, bestMisfit = 0;
    for (double tick : {estimate - 1, estimate, estimate + 1}) {
        if (tick < SHORTEST_TICK_MS) continue;
        const double misfit = Misfit(tick);
        if (best == 0 || misfit < bestMisfit) best = tick, bestMisfit = misfit;
    }
    return best;
}

// How badly the paints fit a grid of `tick`: each earlier paint's millisecond carried forward by
// whole ticks to the last paint's, and the median of how far those points lie from their median
// (an extra paint, far off the grid, moves it little). On the right grid they differ only by how
// late each paint came; on a grid a millisecond off, by a millisecond more for every tick a paint
// lies back.
double platform::IdlePacer::Misfit(double tick) const {
    const double last = paints_[count_ - 1];
    double points[HISTORY] = {};
    int n = 0;
    for (int i = 0; i < count_ - 1; ++i) {
        const double start = std::floor(paints_[i]);
        points[n++] = start + std::round((last - start) / tick) * tick;
    }
    std::nth_element(points, points + n / 2, points + n);
    const double middle = points[n / 2];
    for (int i = 0; i < n; ++i) points[i] = std::abs(points[i] - middle);
    std::nth_element(points, points + n / 2, points + n);
    return points[n / 2];
}

// The loop ticks where a millisecond of its clock begins, a whole number of milliseconds apart.
// Each earlier paint's millisecond, carried forward by whole ticks, gives a grid point for the
// last paint's tick, and the earliest is taken: a paint comes late or on time, never early, so
// late paints and extra ones (exposes no one said were) can only make the wait wake sooner. The
// last paint is left out of that: it either belongs to the grid point it follows, or lies ahead
// of one (an extra paint just before a tick), which is then still to come.
double platform::IdlePacer::NextTick() const {
    const double tick = Tick();
    if (tick <= 0) return -1;
    const double last = paints_[count_ - 1];
    double point = 0;
    for (int i = 0; i < count_ - 1; ++i) {
        double start = std::floor(paints_[i]);
        double carried = start + std::round((last - start) / tick) * tick;
        point = i == 0 ? carried : std::min(point, carried);
    }
    return last >= point - EARLY_PAINT_MS ? point + tick : point;
}

double platform::IdlePacer::SleepBudget(double now) const {
    double next = NextTick();
    if (next < 0) return 0;
    // How late a wait typically ends now: the median of the recent ones. A lone late wake-up
    // costs one tick found late, as it would a polling loop; waits that keep ending late would
    // make every tick late, unless the sleep ends that much sooner.
    double latenesses[LATENESSES];
    std::copy(latenesses_, latenesses_ + LATENESSES, latenesses);
    std::nth_element(latenesses, latenesses + LATENESSES / 2, latenesses + LATENESSES);
    const double lateness = latenesses[LATENESSES / 2];
    return std::max(0.0, next - lateness - now);
}

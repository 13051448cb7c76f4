// bench/sleeper_reference.cpp -- the floor for the idle figures: a 20 fps SDL program that sleeps to each deadline and draws a full frame
//
// usage: sleeper_reference [SECONDS]   (default: until its window is closed)
// A 640 x 480 window; every 50 ms, on a grid of absolute deadlines (clock_nanosleep), it takes
// its events, writes every pixel of the window surface and puts the whole window up. It never
// polls. scripts/measure-cpu.sh runs it beside the game, each in an X server of its own, and
// compares their shares of a core and wake-ups. At the end it prints the rhythm of its frames:
// the median interval and the deviation from 50 ms at the 50th, 90th and 99th percentile.

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr long TICK_NS = 50'000'000;

double Ms(const timespec& t) { return t.tv_sec * 1e3 + t.tv_nsec / 1e6; }

void Advance(timespec& t, long ns) {
    t.tv_nsec += ns;
    while (t.tv_nsec >= 1'000'000'000) {
        t.tv_nsec -= 1'000'000'000;
        ++t.tv_sec;
    }
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1)];
}

}  // namespace

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? std::atof(argv[1]) : 0;
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");  // the window surface, as the game's backend uses
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "sleeper_reference: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("sleeper_reference", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          WIDTH, HEIGHT, 0);
    if (window == nullptr) {
        std::fprintf(stderr, "sleeper_reference: %s\n", SDL_GetError());
        return 1;
    }
    std::vector<uint32_t> frame(static_cast<size_t>(WIDTH) * HEIGHT);
    std::vector<double> starts;
    timespec deadline;
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    const double end = Ms(deadline) + seconds * 1e3;
    for (unsigned tick = 0;; ++tick) {
        Advance(deadline, TICK_NS);
        clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        starts.push_back(Ms(now));
        SDL_Event event;
        bool closed = false;
        while (SDL_PollEvent(&event)) closed = closed || event.type == SDL_QUIT;
        if (closed || (seconds > 0 && Ms(now) >= end)) break;
        // A full frame: every pixel drawn (a shade that moves with the tick), then all of it put up.
        for (int y = 0; y < HEIGHT; ++y) {
            uint32_t shade = ((y + tick) & 0xFF) * 0x010101u;
            std::fill_n(&frame[static_cast<size_t>(y) * WIDTH], WIDTH, shade);
        }
        SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (surface == nullptr) break;
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        for (int y = 0; y < HEIGHT && y < surface->h; ++y) {
            std::memcpy(static_cast<uint8_t*>(surface->pixels) + static_cast<ptrdiff_t>(y) * surface->pitch,
                        &frame[static_cast<size_t>(y) * WIDTH], std::min(surface->w, WIDTH) * 4);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        SDL_UpdateWindowSurface(window);
    }
    std::vector<double> intervals, deviations;
    for (size_t i = 2; i < starts.size(); ++i) {
        intervals.push_back(starts[i] - starts[i - 1]);
        deviations.push_back(std::fabs(intervals.back() - TICK_NS / 1e6));
    }
    std::printf("sleeper_reference: %zu intervals, median %.3f ms; deviation p50 %.3f, p90 %.3f, p99 %.3f ms\n",
                intervals.size(), Percentile(intervals, 0.5), Percentile(deviations, 0.5),
                Percentile(deviations, 0.9), Percentile(deviations, 0.99));
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

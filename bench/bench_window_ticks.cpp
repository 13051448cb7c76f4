// bench/bench_window_ticks.cpp -- tick accuracy of the real frame loop in a real window, the
// cost of one WM_PAINT (copy of the back buffer and presentation), and how soon input from the
// display reaches the window procedure while the loop idles
//
// Needs an X display (run it under xvfb-run or the end-to-end harness); without one it says so
// and skips. Goals: frame starts 50 ms apart (median), 99th percentile of |interval - 50 ms| at
// most 1 ms; one WM_PAINT under 1 ms; input in the window procedure within 1 ms.

#include "canvas/canvas.h"
#include "platform/ports/linux/options.h"
#include "platform/testing.h"
#include "shell/shell.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <benchmark/benchmark.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

namespace {

// Milliseconds, to the nanosecond, of the monotonic clock (<chrono> does not build with the CP932 execution set).
double NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

constexpr int MEASURED_INTERVALS = 200;
// The first frame runs at once and the second at the first tick, 1 ms later: the grid starts
// with the third.
constexpr int FRAMES_BEFORE_GRID = 2;

std::vector<double> frameStarts;  // ms

HINSTANCE Instance() {
    static char marker;
    return reinterpret_cast<HINSTANCE>(&marker);
}

}  // namespace

// The frame loop's game: notes when each frame starts, draws a little, and asks to close once
// enough intervals are measured.
int GameFrame() {
    frameStarts.push_back(NowMs());
    Canvas& back = canvases[BACK_BUFFER];
    if (back.bits) std::memset(back.bits, static_cast<int>(frameStarts.size() * 7), back.width * 3);
    return frameStarts.size() >= FRAMES_BEFORE_GRID + MEASURED_INTERVALS + 1 ? 1 : 0;
}

static void BM_FrameLoopTicks(benchmark::State& state) {
    std::vector<double> intervals;
    for (auto _ : state) {
        PlatformResetWindows();
        frameStarts.clear();
        char commandLine[] = "";
        int exitCode = WinMain(Instance(), nullptr, commandLine, SW_SHOWDEFAULT);
        if (exitCode != 0) {
            state.SkipWithError("WinMain failed");
            return;
        }
        for (size_t i = FRAMES_BEFORE_GRID + 1; i < frameStarts.size(); ++i) {
            intervals.push_back(frameStarts[i] - frameStarts[i - 1]);
        }
    }
    std::vector<double> sorted = intervals;
    std::sort(sorted.begin(), sorted.end());
    std::vector<double> deviations;
    for (double interval : intervals) deviations.push_back(std::fabs(interval - FRAME_INTERVAL_MS));
    std::sort(deviations.begin(), deviations.end());
    auto percentile = [](const std::vector<double>& v, double p) {
        return v[std::min(v.size() - 1, static_cast<size_t>(std::ceil(p * v.size())) - 1)];
    };
    state.counters["intervals"] = static_cast<double>(intervals.size());
    state.counters["median_interval_ms"] = percentile(sorted, 0.5);
    state.counters["p50_abs_dev_ms"] = percentile(deviations, 0.5);
    state.counters["p90_abs_dev_ms"] = percentile(deviations, 0.9);
    state.counters["p99_abs_dev_ms"] = percentile(deviations, 0.99);
    state.counters["max_abs_dev_ms"] = deviations.back();
}
BENCHMARK(BM_FrameLoopTicks)->Iterations(1)->Unit(benchmark::kSecond);

// One WM_PAINT as the frame loop causes it at every tick: BitBlt of 640 x 480 from the back
// buffer into the window's picture, then presentation, in a window scaled by the first argument.
// With the second argument 1 every pixel changes from one paint to the next (stage clear, the
// ending roll); with 0 none does (a still title or stage), and only the comparison is paid.
static void BM_PaintMessage(benchmark::State& state) {
    PlatformResetWindows();
    platform::SetRequestedScale(static_cast<int>(state.range(0)));
    const bool everyPixelChanges = state.range(1) != 0;
    if (RegisterGameClass(Instance()) == 0 || !CreateGameWindow(Instance(), SW_SHOWDEFAULT)) {
        state.SkipWithError("cannot open the window");
        return;
    }
    MSG msg;
    std::vector<double> costs;
    costs.reserve(1 << 16);
    int frame = 0;
    for (auto _ : state) {
        Canvas& back = canvases[BACK_BUFFER];
        if (everyPixelChanges) std::memset(back.bits, ++frame & 0xFF, static_cast<size_t>(back.width) * 3 * back.height);
        double start = NowMs();
        InvalidateRect(mainWindow, nullptr, FALSE);
        UpdateWindow(mainWindow);
        costs.push_back(NowMs() - start);
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessage(&msg);  // keep the queue short
    }
    // The spread matters as much as the mean: a paint runs between a tick and its frame, so its
    // variation shows up in the intervals between frames.
    std::sort(costs.begin(), costs.end());
    state.counters["median_ms"] = costs[costs.size() / 2];
    state.counters["p99_ms"] = costs[std::min(costs.size() - 1, costs.size() * 99 / 100)];
    DestroyWindow(mainWindow);
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    PlatformResetWindows();
    platform::SetRequestedScale(0);
}
BENCHMARK(BM_PaintMessage)
    ->ArgNames({"scale", "changed"})
    ->ArgsProduct({{1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// The copy alone, for comparison: the same BitBlt into a memory DC, no presentation.
static void BM_PaintCopyOnly(benchmark::State& state) {
    Canvas source, target;
    source.Create(SCREEN_WIDTH, SCREEN_HEIGHT);
    target.Create(SCREEN_WIDTH, SCREEN_HEIGHT);
    for (auto _ : state) {
        BitBlt(target.dc, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, source.dc, 0, 0, SRCCOPY);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * int64_t{SCREEN_WIDTH} * SCREEN_HEIGHT * 3);
}
BENCHMARK(BM_PaintCopyOnly)->Unit(benchmark::kMicrosecond);

// ---- input latency ------------------------------------------------------------------------

constexpr int LATENCY_SAMPLES = 300;

struct Sender {
    Window target = 0;
    std::atomic<double> sentAt{0};
    std::atomic<int> sentX{-1};
    std::atomic<int> sent{0};
    std::atomic<bool> stop{false};
};

// A second client of the display moves the pointer over the window every 7.3 ms (no multiple
// of the clock's millisecond), noting when each move left it.
void* SendMoves(void* argument) {
    Sender& sender = *static_cast<Sender*>(argument);
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    while (!sender.stop.load() && sender.sent.load() < LATENCY_SAMPLES + 20) {
        timespec pause = {0, 7300000};
        nanosleep(&pause, nullptr);
        XEvent move = {};
        move.xmotion.type = MotionNotify;
        move.xmotion.window = sender.target;
        move.xmotion.same_screen = True;
        move.xmotion.x = sender.sent.load() % 2 == 0 ? 100 : 200;
        move.xmotion.y = 100;
        sender.sentAt.store(NowMs());
        sender.sentX.store(move.xmotion.x);
        XSendEvent(display, sender.target, False, PointerMotionMask, &move);
        XFlush(display);
        sender.sent.fetch_add(1);
    }
    XCloseDisplay(display);
    return nullptr;
}

// The moves' delivery times as counters: how many, median, 99th percentile and worst.
static void ReportLatencies(benchmark::State& state, std::vector<double>& latencies) {
    if (latencies.empty()) {
        state.SkipWithError("no move arrived");
        return;
    }
    std::sort(latencies.begin(), latencies.end());
    state.counters["moves"] = static_cast<double>(latencies.size());
    state.counters["median_ms"] = latencies[latencies.size() / 2];
    state.counters["p99_ms"] = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    state.counters["max_ms"] = latencies.back();
}

// The frame loop's idle pattern (PeekMessage, then the clock) with the game's window procedure;
// each move is timed from its sending to the moment TrackMouse has recorded it.
static void BM_InputLatency(benchmark::State& state) {
    PlatformResetWindows();
    if (RegisterGameClass(Instance()) == 0 || !CreateGameWindow(Instance(), SW_SHOWDEFAULT)) {
        state.SkipWithError("cannot open the window");
        return;
    }
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    // The game's window is the newest SDL window: SDL numbers windows from 1 and never reuses
    // a number.
    SDL_Window* native = nullptr;
    for (Uint32 id = 1; id < 10000; ++id) {
        if (SDL_Window* w = SDL_GetWindowFromID(id)) native = w;
    }
    if (native == nullptr || !SDL_GetWindowWMInfo(native, &info) || info.subsystem != SDL_SYSWM_X11) {
        state.SkipWithError("not an X11 window");
        return;
    }
    std::vector<double> latencies;
    for (auto _ : state) {
        Sender sender;
        sender.target = info.info.x11.window;
        pthread_t thread;
        pthread_create(&thread, nullptr, SendMoves, &sender);
        timeBeginPeriod(1);
        MSG msg;
        while (static_cast<int>(latencies.size()) < LATENCY_SAMPLES) {
            if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
                GetMessage(&msg, nullptr, 0, 0);
                DispatchMessage(&msg);
                if (mouseX == sender.sentX.load()) {  // the latest move has arrived
                    latencies.push_back(NowMs() - sender.sentAt.load());
                    sender.sentX.store(-1);
                }
                continue;
            }
            benchmark::DoNotOptimize(timeGetTime());
            if (sender.sent.load() >= LATENCY_SAMPLES + 20) break;  // moves lost: report what came
        }
        timeEndPeriod(1);
        sender.stop.store(true);
        pthread_join(thread, nullptr);
    }
    DestroyWindow(mainWindow);
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    PlatformResetWindows();
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_InputLatency)->Iterations(1)->Unit(benchmark::kSecond);

// For comparison, the same moves to a bare X window of a client that never waits: it spins on
// XPending. What it measures is the display server's own delivery time, and the machine's.
static void BM_InputLatencyBareSpinningClient(benchmark::State& state) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        state.SkipWithError("no display");
        return;
    }
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 640, 480, 0, 0, 0);
    XSelectInput(display, window, PointerMotionMask);
    XSync(display, False);
    std::vector<double> latencies;
    for (auto _ : state) {
        Sender sender;
        sender.target = window;
        pthread_t thread;
        pthread_create(&thread, nullptr, SendMoves, &sender);
        while (static_cast<int>(latencies.size()) < LATENCY_SAMPLES && sender.sent.load() < LATENCY_SAMPLES + 20) {
            if (!XPending(display)) continue;
            XEvent event;
            XNextEvent(display, &event);
            if (event.type == MotionNotify && event.xmotion.x == sender.sentX.load()) {
                latencies.push_back(NowMs() - sender.sentAt.load());
                sender.sentX.store(-1);
            }
        }
        sender.stop.store(true);
        pthread_join(thread, nullptr);
    }
    XDestroyWindow(display, window);
    XCloseDisplay(display);
    ReportLatencies(state, latencies);
}
BENCHMARK(BM_InputLatencyBareSpinningClient)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char** argv) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || display[0] == 0) {
        std::printf("bench_window_ticks: skipped, no DISPLAY (run it under xvfb-run)\n");
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

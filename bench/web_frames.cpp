// bench/web_frames.cpp -- GameFrame per kind of frame, timed the same way natively and in WebAssembly
//
// usage: web_frames ASSETS_DIR
// A plain timing loop rather than Google Benchmark, so that the very same program runs natively
// and under node (bench/web.sh prints the ratios). For each kind of frame: the median over 15
// batches of the time per frame, in microseconds; the first frame (which loads the pictures)
// is timed whole, 15 times.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "canvas/canvas.h"
#include "game/game_state.h"
#include "shell/shell.h"
#include "tests/lib/program_reset.h"

namespace {

double NowMicroseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
}

int Step(int32_t x, int32_t y) {
    keysBefore = keysNow;
    keysNow = 0;
    mouseX = x;
    mouseY = y;
    return GameFrame();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Times `frames` frames after `setUp` has put the game into the kind of frame, per batch.
template <typename SetUp>
double PerFrame(SetUp setUp, int frames) {
    std::vector<double> batches;
    for (int batch = 0; batch < 15; ++batch) {
        setUp();
        Step(300, 300);  // warm
        double start = NowMicroseconds();
        for (int i = 0; i < frames; ++i) {
            setUp();
            Step(300, 300);
        }
        batches.push_back((NowMicroseconds() - start) / frames);
    }
    return Median(batches);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || chdir(argv[1]) != 0) {
        std::fprintf(stderr, "usage: web_frames ASSETS_DIR\n");
        return 2;
    }
    std::vector<double> first;
    for (int i = 0; i < 15; ++i) {
        ResetProgram();
        double start = NowMicroseconds();
        Step(0, 0);
        first.push_back(NowMicroseconds() - start);
    }
    std::printf("first %.1f\n", Median(first));
    std::printf("title %.1f\n", PerFrame([] { gameState.mode = MODE_TITLE; }, 200));
    std::printf("rules %.1f\n", PerFrame([] { gameState.mode = MODE_RULES; }, 200));
    std::printf("play %.1f\n", PerFrame([] {
        gameState.mode = MODE_PLAY;
        gameState.stage = 1;
        gameState.found[0] = gameState.found[1] = true;
        gameState.found[2] = false;
        gameState.remaining = 1;
    }, 200));
    std::printf("stage-clear %.1f\n", PerFrame([] {
        gameState.mode = MODE_PLAY;
        gameState.stage = 1;
        for (bool& found : gameState.found) found = true;
        gameState.remaining = 0;
        gameState.clearTextY = 300;
    }, 200));
    std::printf("ending %.1f\n", PerFrame([] {
        gameState.mode = MODE_ENDING;
        gameState.stage = 5;
        gameState.creditsY = -200;
    }, 200));
    return 0;
}

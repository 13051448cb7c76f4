// bench/bench_text.cpp -- a frame's worth of the game's text: the rules page and the staff roll
//
// Each frame is drawn by the game's own screen step (RulesFrame, EndingFrame) on the 2000 x 480
// back buffer, with its font changes: every SetFont creates a font and deletes the one it
// replaces. Run once with the layer's glyph cache (argument 1) and once without it (0), in the
// same process.
#include "canvas/canvas.h"
#include "game/game_state.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

namespace {

// One ending frame drawn with the roll at creditsY; the step's own scrolling is undone.
void StaffRoll(int creditsY) {
    gameState.creditsY = creditsY;
    EndingFrame();
}

struct BackBuffer {
    BackBuffer() {
        gameState = INITIAL_GAME_STATE;
        keysPressed = 0;   // no click: the rules page stays
        currentCanvas = BACK_BUFFER;
        canvases[BACK_BUFFER].Create(2000, 480);
    }
    ~BackBuffer() { canvases[BACK_BUFFER].Release(); }
};

void BM_RulesPage(benchmark::State& state) {
    BackBuffer buffer;
    PlatformSetGlyphCacheEnabled(state.range(0) != 0);
    RulesFrame();   // the first frame renders the glyphs; later ones reuse them
    for (auto _ : state) {
        RulesFrame();
        benchmark::DoNotOptimize(canvases[BACK_BUFFER].bits[0]);
    }
    PlatformSetGlyphCacheEnabled(true);
    state.SetLabel(state.range(0) ? "glyph cache on" : "glyph cache off");
}
BENCHMARK(BM_RulesPage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The roll at creditsY -400, its busiest: the last lines of the message and the whole staff list
// are in the window, the rest above or below it.
void BM_StaffRoll(benchmark::State& state) {
    BackBuffer buffer;
    PlatformSetGlyphCacheEnabled(state.range(0) != 0);
    StaffRoll(-400);
    for (auto _ : state) {
        StaffRoll(-400);
        benchmark::DoNotOptimize(canvases[BACK_BUFFER].bits[0]);
    }
    PlatformSetGlyphCacheEnabled(true);
    state.SetLabel(state.range(0) ? "glyph cache on" : "glyph cache off");
}
BENCHMARK(BM_StaffRoll)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole roll, one frame a step from creditsY 500 to -1150: the mean cost of a frame.
void BM_StaffRollScrolling(benchmark::State& state) {
    BackBuffer buffer;
    PlatformSetGlyphCacheEnabled(state.range(0) != 0);
    int creditsY = 500;
    for (auto _ : state) {
        StaffRoll(creditsY);
        creditsY = creditsY > -1150 ? creditsY - 3 : 500;
        benchmark::DoNotOptimize(canvases[BACK_BUFFER].bits[0]);
    }
    PlatformSetGlyphCacheEnabled(true);
    state.SetLabel(state.range(0) ? "glyph cache on" : "glyph cache off");
}
BENCHMARK(BM_StaffRollScrolling)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

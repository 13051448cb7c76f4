// bench/bench_game.cpp -- the cost of GameFrame for each kind of frame, and the game's peak memory
//
// The first frame loads the pictures from assets/ when all of them are there, else from generated
// 200 x 200 pictures. Goals: the first frame within 50 ms, every other frame within 1 ms, and at
// most 64 MB resident while playing (reported as the counter peak_rss_MB).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "canvas/canvas.h"
#include "game/game_state.h"
#include "shell/shell.h"
#include "tests/lib/program_reset.h"
#include "tests/lib/stage_points.h"

namespace {

std::string PictureFile(int slot) {
    return PictureFileOfSlot(slot).text;
}

void WriteGeneratedPicture(const std::string& file, int slot) {
    const uint32_t width = 200, height = 200, rowLength = (width * 3 + 3) & ~3u, size = rowLength * height;
    std::string data = "BM";
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) data += char((v >> (8 * i)) & 0xff);
    };
    auto put16 = [&](uint32_t v) {
        data += char(v & 0xff);
        data += char((v >> 8) & 0xff);
    };
    put32(54 + size);
    put32(0);
    put32(54);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(24);
    put32(0);
    put32(size);
    put32(2835);
    put32(2835);
    put32(0);
    put32(0);
    for (uint32_t y = 0; y < height; ++y) {
        for (uint32_t x = 0; x < width; ++x) {
            data += char((x * 3 + slot * 40) & 0xff);
            data += char((y * 5 + slot * 20) & 0xff);
            data += char((x + y + slot * 10) & 0xff);
        }
        data.resize(data.size() + (rowLength - width * 3), '\0');
    }
    std::ofstream(file, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

// The folder the pictures are read from: assets/ with every picture, else a generated set.
const std::filesystem::path& PictureFolder() {
    static std::filesystem::path folder = [] {
        std::filesystem::path assets = std::filesystem::path(SOURCE_DIR) / "assets";
        bool complete = true;
        for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + PICTURE_COUNT; ++slot)
            complete = complete && std::filesystem::exists(assets / PictureFile(slot));
        if (complete) return assets;
        std::string pattern = (std::filesystem::temp_directory_path() / "bench-game-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) std::abort();
        for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + PICTURE_COUNT; ++slot)
            WriteGeneratedPicture(pattern + "/" + PictureFile(slot), slot);
        return std::filesystem::path(pattern);
    }();
    return folder;
}

// Input as PollInput leaves it, then one frame.
int Step(int32_t x, int32_t y, bool down) {
    keysBefore = keysNow;
    keysNow = down ? INPUT_LBUTTON : 0;
    mouseX = x;
    mouseY = y;
    return GameFrame();
}

void LoadedGame() {
    std::filesystem::current_path(PictureFolder());
    ResetProgram();
    Step(0, 0, false);
}

long PeakResidentKilobytes() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// First, before the other benchmarks have touched anything: the whole game from the first frame
// through the title, two stages of play and a stage clear (whose darkening writes the whole
// back buffer).
void BM_PeakMemoryDuringPlay(benchmark::State& state) {
    for (auto _ : state) {
        LoadedGame();
        Step(300, 300, false);
        Step(300, 300, true);  // start
        for (int stage = 0; stage < 2; ++stage) {
            for (int difference = 0; difference < DIFFERENCES_PER_STAGE; ++difference) {
                stage_points::Point click = stage_points::ClickPoint(stage, difference);
                Step(click.x, click.y, true);
                Step(0, 0, false);
            }
            for (int frame = 0; frame < 145; ++frame) Step(0, 0, false);
        }
    }
    state.counters["peak_rss_MB"] = double(PeakResidentKilobytes()) / 1024.0;
}
BENCHMARK(BM_PeakMemoryDuringPlay)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_FirstFrame(benchmark::State& state) {
    std::filesystem::current_path(PictureFolder());
    for (auto _ : state) {
        state.PauseTiming();
        ResetProgram();
        state.ResumeTiming();
        Step(0, 0, false);
    }
    state.SetLabel(PictureFolder().filename() == "assets" ? "assets" : "generated pictures");
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_TitleFrame(benchmark::State& state) {
    LoadedGame();
    for (auto _ : state) Step(300, 300, false);  // over the start button: its highlight lit
}
BENCHMARK(BM_TitleFrame)->Unit(benchmark::kMicrosecond);

void BM_RulesFrame(benchmark::State& state) {
    LoadedGame();
    gameState.mode = MODE_RULES;
    for (auto _ : state) Step(300, 300, false);
}
BENCHMARK(BM_RulesFrame)->Unit(benchmark::kMicrosecond);

void BM_PlayFrame(benchmark::State& state) {
    LoadedGame();
    gameState.mode = MODE_PLAY;
    gameState.stage = 1;
    gameState.found[0] = gameState.found[1] = true;  // six marks drawn
    gameState.remaining = 1;
    for (auto _ : state) Step(300, 300, false);
}
BENCHMARK(BM_PlayFrame)->Unit(benchmark::kMicrosecond);

void BM_StageClearFrame(benchmark::State& state) {
    LoadedGame();
    gameState.mode = MODE_PLAY;
    gameState.stage = 1;
    for (bool& found : gameState.found) found = true;
    gameState.remaining = 0;
    for (auto _ : state) {
        gameState.clearTextY = 300;  // mid-sequence, every iteration
        Step(300, 300, false);
    }
}
BENCHMARK(BM_StageClearFrame)->Unit(benchmark::kMicrosecond);

void BM_EndingFrame(benchmark::State& state) {
    LoadedGame();
    gameState.mode = MODE_ENDING;
    gameState.stage = 5;
    for (auto _ : state) {
        gameState.creditsY = -200;  // the closing words and the staff list in the window
        Step(300, 300, false);
    }
}
BENCHMARK(BM_EndingFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

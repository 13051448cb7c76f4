// bench/bench_canvas.cpp -- DarkenAll and every blend mode of Canvas::Blit, each beside a memcpy of the same bytes
//
// Goals: DarkenAll on the 2000 x 480 back buffer within 1.5x of the memcpy, the pixel modes
// within 3x on 640 x 480 and 190 x 190 blocks. After the runs a table of the ratios is printed.
#include "canvas/canvas.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

struct Size { int width, height; };
const Size BACK_BUFFER_SIZE = {2000, 480};

// A sprite: an opaque disc of varied colours (no byte equal to the black key) on the key colour,
// as colour-keyed pictures are; `scattered` keys a random quarter of the pixels instead, the
// worst case for the key modes.
void FillPicture(Canvas& c, bool scattered) {
    uint32_t state = 12345;
    int64_t radius = std::min(c.width, c.height) * 2 / 5;
    for (int y = 0; y < c.height; y++) {
        uint8_t* row = c.bits + int64_t(y) * RowLength(c.width);
        for (int x = 0; x < c.width; x++) {
            state = state * 1103515245u + 12345u;
            int64_t dx = x - c.width / 2, dy = y - c.height / 2;
            bool keyed = scattered ? (state >> 28) < 4 : dx * dx + dy * dy > radius * radius;
            for (int k = 0; k < 3; k++) row[3 * x + k] = keyed ? 0 : uint8_t(1 + (state >> (8 + 5 * k)) % 255);
        }
    }
}

// A memcpy of `bytes` between two buffers that have been touched, as the canvases' pages are.
void MemcpyOf(benchmark::State& state, size_t bytes) {
    std::vector<uint8_t> from(bytes, 0x33), to(bytes, 0x44);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}

void BM_DarkenAll(benchmark::State& state) {
    currentCanvas = BACK_BUFFER;
    Canvas& back = canvases[BACK_BUFFER];
    back.Create(BACK_BUFFER_SIZE.width, BACK_BUFFER_SIZE.height);
    FillPicture(back, false);
    back.SetColor(8, 8, 8);
    for (auto _ : state) {
        DarkenAll();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * RowLength(back.width) * back.height);
    back.Release();
}

void BM_DarkenAllMemcpy(benchmark::State& state) {
    MemcpyOf(state, size_t(RowLength(BACK_BUFFER_SIZE.width)) * BACK_BUFFER_SIZE.height);
}

// Blit of a width x height block onto the 2000 x 480 back buffer, in the mode given.
void BM_Blit(benchmark::State& state) {
    int mode = int(state.range(0)) % 10;
    bool scattered = state.range(0) >= 10;
    int width = int(state.range(1)), height = int(state.range(2));
    Canvas& back = canvases[BACK_BUFFER];
    Canvas& picture = canvases[1];
    back.Create(BACK_BUFFER_SIZE.width, BACK_BUFFER_SIZE.height);
    picture.Create(width, height);
    FillPicture(back, false);
    FillPicture(picture, scattered);
    back.SetColor(0, 0, 0);  // the key of modes 2 and 4
    back.MoveTo(10, 20);
    back.blendMode = mode;
    back.alpha = 160;
    for (auto _ : state) {
        back.Blit(picture, 0, 0, width, height);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3);
    back.Release();
    picture.Release();
}

void BM_BlitMemcpy(benchmark::State& state) { MemcpyOf(state, size_t(state.range(1)) * state.range(2) * 3); }

const char* const MODE_NAMES[] = {"gdi", "copy", "key", "alpha", "alpha_key", "add", "sub"};

void Register() {
    benchmark::RegisterBenchmark("DarkenAll/2000x480", BM_DarkenAll)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DarkenAll/2000x480/memcpy", BM_DarkenAllMemcpy)->Unit(benchmark::kMicrosecond);
    for (Size block : {Size{640, 480}, Size{190, 190}}) {
        std::string size = std::to_string(block.width) + "x" + std::to_string(block.height);
        for (int mode = BLEND_GDI; mode <= BLEND_SUB; mode++) {
            benchmark::RegisterBenchmark(("Blit/" + size + "/" + MODE_NAMES[mode]).c_str(), BM_Blit)
                ->Args({mode, block.width, block.height})
                ->Unit(benchmark::kMicrosecond);
        }
        for (int mode : {BLEND_KEY, BLEND_ALPHA_KEY}) {
            benchmark::RegisterBenchmark(("Blit/" + size + "/" + MODE_NAMES[mode] + "_scattered").c_str(), BM_Blit)
                ->Args({10 + mode, block.width, block.height})
                ->Unit(benchmark::kMicrosecond);
        }
        benchmark::RegisterBenchmark(("Blit/" + size + "/memcpy").c_str(), BM_BlitMemcpy)
            ->Args({0, block.width, block.height})
            ->Unit(benchmark::kMicrosecond);
    }
}

// Prints the usual table, then each run's time over the memcpy of its group.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Single runs, or the median when the runs are repeated.
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type != Run::RT_Iteration && !median) continue;
            std::string name = run.run_name.str();
            if (!times_.count(name)) order_.push_back(name);
            times_[name] = run.GetAdjustedRealTime();
        }
    }
    void PrintRatios() const {
        std::printf("\n%-34s %10s\n", "time / memcpy of the same bytes", "ratio");
        for (const std::string& name : order_) {
            if (name.find("memcpy") != std::string::npos) continue;
            // Blit names carry their arguments ("Blit/640x480/key/2/640/480"); the memcpy of a
            // group is the run named "<group>/memcpy...".
            std::string base = name.rfind("Blit/", 0) == 0 ? name.substr(0, name.find('/', 5)) : name;
            std::string memcpyName;
            for (const auto& [candidate, time] : times_) {
                if (candidate.rfind(base + "/memcpy", 0) == 0) memcpyName = candidate;
            }
            if (memcpyName.empty()) continue;
            std::printf("%-34s %10.2f\n", name.c_str(), times_.at(name) / times_.at(memcpyName));
        }
    }

private:
    std::map<std::string, double> times_;
    std::vector<std::string> order_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    Register();
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}

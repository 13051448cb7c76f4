// bench/bench_bmp.cpp -- cost of decoding and loading a picture file, by pixel format
//
// The game loads its stage pictures inside the first frame, which should take at most 50 ms
// in all; these show what one picture costs. Each format is a 640 x 480 picture (the visible
// screen) built in memory; a memcpy of the 24-bit output size runs beside them for scale.
#include "platform/image/bmp_decode.h"
#include "platform/win32.h"
#include "tests/unit/platform/image/bmp_fixtures.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace {

constexpr int WIDTH = 640, HEIGHT = 480;

std::vector<uint8_t> Picture(int bitCount, uint32_t compression) {
    bmpfixture::Layout layout;
    layout.width = WIDTH;
    layout.height = HEIGHT;
    layout.bitCount = bitCount;
    layout.compression = compression;
    if (bitCount <= 8)
        for (int i = 0; i < (1 << bitCount); ++i) layout.palette.push_back(uint32_t(i) * 0x010101);
    if (compression == bmpfixture::BITFIELDS) layout.masks = {0xF800, 0x07E0, 0x001F};
    if (compression == bmpfixture::RLE8) {
        // Each row: runs of 16 pixels of changing index, then end of line.
        for (int y = 0; y < HEIGHT; ++y) {
            for (int x = 0; x < WIDTH; x += 16) layout.pixels.insert(layout.pixels.end(), {16, uint8_t(x + y)});
            layout.pixels.insert(layout.pixels.end(), {0, 0});
        }
        layout.pixels.insert(layout.pixels.end(), {0, 1});
    } else {
        size_t rowBytes = (size_t(WIDTH) * bitCount + 31) / 32 * 4;
        layout.pixels.resize(rowBytes * HEIGHT);
        for (size_t i = 0; i < layout.pixels.size(); ++i) layout.pixels[i] = uint8_t(i * 7);
    }
    return bmpfixture::Build(layout);
}

void BM_Decode(benchmark::State& state, int bitCount, uint32_t compression) {
    std::vector<uint8_t> file = Picture(bitCount, compression);
    for (auto _ : state) {
        platform::BmpImage image;
        const char* error = platform::DecodeBmp(file.data(), file.size(), &image);
        if (error) state.SkipWithError(error);
        benchmark::DoNotOptimize(image.bits);
        free(image.bits);
    }
    state.SetItemsProcessed(state.iterations() * WIDTH * HEIGHT);
}
BENCHMARK_CAPTURE(BM_Decode, pal8, 8, bmpfixture::RGB_);
BENCHMARK_CAPTURE(BM_Decode, rle8, 8, bmpfixture::RLE8);
BENCHMARK_CAPTURE(BM_Decode, rgb16_565, 16, bmpfixture::BITFIELDS);
BENCHMARK_CAPTURE(BM_Decode, rgb24, 24, bmpfixture::RGB_);
BENCHMARK_CAPTURE(BM_Decode, rgb32, 32, bmpfixture::RGB_);

void BM_MemcpyOfTheOutput(benchmark::State& state) {
    size_t bytes = size_t((WIDTH * 3 + 3) & ~3) * HEIGHT;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_MemcpyOfTheOutput);

// The whole LoadImageA of a 24-bit file from disk (page cache warm), and freeing the bitmap.
void BM_LoadImageFile(benchmark::State& state) {
    char path[] = "/tmp/bench-bmp-XXXXXX";
    int fd = mkstemp(path);
    std::vector<uint8_t> file = Picture(24, bmpfixture::RGB_);
    if (fd < 0 || write(fd, file.data(), file.size()) != ssize_t(file.size()))
        state.SkipWithError("no temp file");
    close(fd);
    for (auto _ : state) {
        HANDLE bitmap = LoadImageA(nullptr, path, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION);
        if (!bitmap) state.SkipWithError("not loaded");
        DeleteObject(bitmap);
    }
    unlink(path);
}
BENCHMARK(BM_LoadImageFile);

}  // namespace

BENCHMARK_MAIN();

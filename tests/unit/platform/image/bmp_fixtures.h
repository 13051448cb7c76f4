// tests/unit/platform/image/bmp_fixtures.h -- small .bmp files built in memory for the loader's edge cases
//
// Used by the loader's unit tests and by the fuzz target's seed writer (tests/fuzz/bmp_seeds.cpp),
// so that the fuzzer starts from every edge case the tests know.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bmpfixture {

constexpr uint32_t RGB_ = 0, RLE8 = 1, RLE4 = 2, BITFIELDS = 3;

// One file with a 40-byte info header (or a 12-byte core header). Fields left at their
// defaults describe a consistent file; tests change one to make it bad.
struct Layout {
    int width = 1;
    int height = 1;                    // negative: top-down
    int bitCount = 24;
    uint32_t compression = RGB_;
    int planes = 1;
    bool core = false;                 // 12-byte OS/2 header, 3-byte palette entries
    std::vector<uint32_t> palette;     // 0xRRGGBB
    std::vector<uint32_t> masks;       // written after the header (BI_BITFIELDS)
    std::vector<uint8_t> pixels;       // exactly as stored
    int64_t offBits = -1;              // -1: right after the palette
};

inline void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

inline std::vector<uint8_t> Build(const Layout& s) {
    uint32_t headerSize = s.core ? 12 : 40;
    uint32_t entrySize = s.core ? 3 : 4;
    uint32_t dataStart =
        14 + headerSize + 4 * uint32_t(s.masks.size()) + entrySize * uint32_t(s.palette.size());
    uint32_t offBits = s.offBits < 0 ? dataStart : uint32_t(s.offBits);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    Put32(out, dataStart + uint32_t(s.pixels.size()));
    Put32(out, 0);
    Put32(out, offBits);
    Put32(out, headerSize);
    if (s.core) {
        Put16(out, uint32_t(s.width));
        Put16(out, uint32_t(s.height));
        Put16(out, uint32_t(s.planes));
        Put16(out, uint32_t(s.bitCount));
    } else {
        Put32(out, uint32_t(s.width));
        Put32(out, uint32_t(s.height));
        Put16(out, uint32_t(s.planes));
        Put16(out, uint32_t(s.bitCount));
        Put32(out, s.compression);
        Put32(out, uint32_t(s.pixels.size()));
        Put32(out, 2835);
        Put32(out, 2835);
        Put32(out, uint32_t(s.palette.size()));
        Put32(out, 0);
    }
    for (uint32_t m : s.masks) Put32(out, m);
    for (uint32_t c : s.palette) {
        out.push_back(uint8_t(c));          // blue
        out.push_back(uint8_t(c >> 8));     // green
        out.push_back(uint8_t(c >> 16));    // red
        if (!s.core) out.push_back(0);
    }
    out.insert(out.end(), s.pixels.begin(), s.pixels.end());
    return out;
}

// A named fixture and whether the loader must read it.
struct Fixture {
    std::string name;
    std::vector<uint8_t> bytes;
    bool loads;
};

// Every file of the edge cases, good and bad: what the unit tests check one by one and what
// the fuzzer starts from.
inline std::vector<Fixture> EdgeCases() {
    std::vector<Fixture> all;
    // 2 x 2 24-bit, bottom-up: rows of 6 bytes padded to 8.
    Layout rgb24;
    rgb24.width = 2;
    rgb24.height = 2;
    rgb24.pixels = {0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0, 0,     // bottom: red, green
                    0xFF, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0, 0};    // top: blue, white
    std::vector<uint8_t> good = Build(rgb24);
    all.push_back({"rgb24-2x2", good, true});
    Layout topDown = rgb24;
    topDown.height = -2;
    all.push_back({"rgb24-topdown", Build(topDown), true});

    all.push_back({"zero-bytes", {}, false});
    all.push_back({"truncated-header", std::vector<uint8_t>(good.begin(), good.begin() + 30), false});
    all.push_back({"truncated-pixels", std::vector<uint8_t>(good.begin(), good.end() - 3), false});
    Layout offsetPastEnd = rgb24;
    offsetPastEnd.offBits = 1 << 20;
    all.push_back({"offset-past-end", Build(offsetPastEnd), false});
    Layout offsetInHeader = rgb24;
    offsetInHeader.offBits = 20;
    all.push_back({"offset-in-header", Build(offsetInHeader), false});
    // 8000 x 8000 at 24 bits would be 192 MB of pixels; the file holds 16 bytes of them.
    Layout huge = rgb24;
    huge.width = 8000;
    huge.height = 8000;
    all.push_back({"huge-in-tiny-file", Build(huge), false});
    Layout wide = rgb24;
    wide.width = 65536;
    wide.height = 1;
    all.push_back({"width-65536", Build(wide), false});
    Layout negativeWidth = rgb24;
    negativeWidth.width = -2;
    all.push_back({"negative-width", Build(negativeWidth), false});
    Layout twoPlanes = rgb24;
    twoPlanes.planes = 2;
    all.push_back({"two-planes", Build(twoPlanes), false});
    for (int bits : {0, 2, 3, 7, 48, 64}) {
        Layout odd = rgb24;
        odd.bitCount = bits;
        odd.pixels.assign(64, 0);
        all.push_back({"bitcount-" + std::to_string(bits), Build(odd), false});
    }

    // 32 bits, BI_RGB, the unused byte set: the colour is taken as it is, not blended.
    Layout rgb32;
    rgb32.width = 2;
    rgb32.bitCount = 32;
    rgb32.pixels = {0x30, 0x20, 0x10, 0x00, 0x60, 0x50, 0x40, 0x80};
    all.push_back({"rgb32-unused-byte", Build(rgb32), true});

    // 16 bits 5-6-5 bit fields; a mask with a hole is refused.
    Layout rgb565;
    rgb565.width = 2;
    rgb565.bitCount = 16;
    rgb565.compression = BITFIELDS;
    rgb565.masks = {0xF800, 0x07E0, 0x001F};
    rgb565.pixels = {0x00, 0xF8, 0x0F, 0x00};     // pure red; blue 15 of 31
    all.push_back({"rgb16-565", Build(rgb565), true});
    Layout holeMask = rgb565;
    holeMask.masks = {0xF801, 0x07E0, 0x001E};
    all.push_back({"mask-with-hole", Build(holeMask), false});
    Layout wideMask = rgb565;
    wideMask.masks = {0x1F0000, 0x07E0, 0x001F};
    all.push_back({"mask-past-pixel", Build(wideMask), false});

    // 8 bits with a two-colour palette; index 5 is out of it and reads black.
    Layout pal8;
    pal8.width = 3;
    pal8.bitCount = 8;
    pal8.palette = {0x112233, 0xAABBCC};
    pal8.pixels = {1, 5, 0, 0};
    all.push_back({"pal8-index-out-of-palette", Build(pal8), true});

    // 4 x 3 RLE8, palette 0 black, 1 red, 2 green, 3 blue. Bottom row: a run of 6 reds, two
    // past the row's end, then end of line. Middle row: delta right 1 and up 1. Top row after
    // the delta: an absolute block of 5 (one past the end), then end of bitmap.
    Layout rle8;
    rle8.width = 4;
    rle8.height = 3;
    rle8.bitCount = 8;
    rle8.compression = RLE8;
    rle8.palette = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    rle8.pixels = {6, 1, 0, 0,              // row 0: 4 reds (2 dropped), end of line
                   1, 2, 0, 2, 1, 1,        // row 1: green at x 0; delta (+1, +1) to x 2 of row 2
                   0, 5, 3, 2, 3, 2, 3, 0,  // row 2: absolute 3 2 3 2 3 from x 2: x 2, 3 kept
                   0, 1};
    all.push_back({"rle8-runs-past-row", Build(rle8), true});
    Layout rle8TopDown = rle8;
    rle8TopDown.height = -3;
    all.push_back({"rle8-topdown", Build(rle8TopDown), false});
    // Delta far past the top and runs that never end a line: decoding stops at the image.
    Layout rle8Wild = rle8;
    rle8Wild.pixels = {255, 1, 255, 2, 0, 2, 255, 255, 4, 3, 0, 0, 0, 0, 0, 0, 9, 9};
    all.push_back({"rle8-delta-past-top", Build(rle8Wild), true});

    // 5 x 1 RLE4: a run of 7 alternating 1 and 2 (two past the row), no end of bitmap.
    Layout rle4;
    rle4.width = 5;
    rle4.bitCount = 4;
    rle4.compression = RLE4;
    rle4.palette = {0x000000, 0xFF0000, 0x00FF00};
    rle4.pixels = {7, 0x12};
    all.push_back({"rle4-run-past-row", Build(rle4), true});
    // An RLE4 absolute block that claims more than the file holds.
    Layout rle4Cut = rle4;
    rle4Cut.pixels = {0, 200, 0x12};
    all.push_back({"rle4-block-past-end", Build(rle4Cut), true});
    // Skipped pixels show palette colour 0, here not black. 3 x 2 RLE8: the bottom row a red and
    // an end of line; the top row a delta right 2, a green, and the end of the bitmap.
    Layout rle8Skips;
    rle8Skips.width = 3;
    rle8Skips.height = 2;
    rle8Skips.bitCount = 8;
    rle8Skips.compression = RLE8;
    rle8Skips.palette = {0x804020, 0xFF0000, 0x00FF00};
    rle8Skips.pixels = {1, 1, 0, 0, 0, 2, 2, 0, 1, 2, 0, 1};
    all.push_back({"rle8-skips-show-colour-0", Build(rle8Skips), true});
    // 2 x 2 RLE4 whose data ends after one red pixel, without an end of bitmap.
    Layout rle4Short = rle4;
    rle4Short.width = 2;
    rle4Short.height = 2;
    rle4Short.palette = {0x804020, 0xFF0000};
    rle4Short.pixels = {1, 0x10};
    all.push_back({"rle4-ends-early-colour-0", Build(rle4Short), true});
    // 4 x 2 RLE4, palette 0 not black: the bottom row an absolute block of three (red, green,
    // blue) and an end of line, the top row a run of four alternating green and red, then the end.
    Layout rle4Block;
    rle4Block.width = 4;
    rle4Block.height = 2;
    rle4Block.bitCount = 4;
    rle4Block.compression = RLE4;
    rle4Block.palette = {0x804020, 0xFF0000, 0x00FF00, 0x0000FF};
    rle4Block.pixels = {0, 3, 0x12, 0x30, 0, 0, 4, 0x21, 0, 1};
    all.push_back({"rle4-block-then-run", Build(rle4Block), true});
    // 65535 x 1025 is below the side limit but more pixels than any picture decoded.
    Layout rleHuge = rle8;
    rleHuge.width = 65535;
    rleHuge.height = 1025;
    rleHuge.pixels = {0, 1};
    all.push_back({"rle8-too-many-pixels", Build(rleHuge), false});

    // OS/2 core header, 1 bit a pixel, palette of 3-byte entries.
    Layout core;
    core.core = true;
    core.width = 9;
    core.bitCount = 1;
    core.palette = {0x0000FF, 0xFFFF00};
    core.pixels = {0xA5, 0x80, 0, 0};
    all.push_back({"core-pal1", Build(core), true});
    return all;
}

}  // namespace bmpfixture

// tests/unit/platform/image/bmp_decode_test.cpp -- the decoder on small generated files, good and bad
#include "bmp_fixtures.h"
#include "platform/image/bmp_decode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

using platform::BmpImage;
using platform::DecodeBmp;

// Colour at (x, y), origin top left, as 0xRRGGBB.
uint32_t PixelAt(const BmpImage& image, int x, int y) {
    const uint8_t* p = image.bits + size_t(image.height - 1 - y) * image.stride + 3 * x;
    return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

struct Decoded {
    const char* error = nullptr;
    BmpImage image;
    explicit Decoded(const std::vector<uint8_t>& bytes) {
        error = DecodeBmp(bytes.data(), bytes.size(), &image);
    }
    ~Decoded() { free(image.bits); }
};

constexpr uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0x000000, W = 0xFFFFFF, Y = 0xFFFF00;
constexpr uint32_t P = 0x804020;     // palette colour 0 of the run-length fixtures that skip pixels

// Expected pictures of the fixtures that load, rows from the top.
const std::map<std::string, std::vector<std::vector<uint32_t>>> EXPECTED = {
    {"rgb24-2x2", {{B, W}, {R, G}}},
    {"rgb24-topdown", {{R, G}, {B, W}}},
    {"rgb32-unused-byte", {{0x102030, 0x405060}}},
    {"rgb16-565", {{R, 0x00007B}}},                  // 15 of 31 -> round(15 * 255 / 31) = 123
    {"pal8-index-out-of-palette", {{0xAABBCC, K, 0x112233}}},
    {"rle8-runs-past-row", {{K, K, B, G}, {G, K, K, K}, {R, R, R, R}}},
    {"rle8-delta-past-top", {{K, K, K, K}, {K, K, K, K}, {R, R, R, R}}},
    {"rle4-run-past-row", {{R, G, R, G, R}}},
    {"rle4-block-past-end", {{K, K, K, K, K}}},
    {"rle8-skips-show-colour-0", {{P, P, G}, {R, P, P}}},
    {"rle4-ends-early-colour-0", {{P, P}, {R, P}}},
    {"rle4-block-then-run", {{G, R, G, R}, {R, G, B, P}}},
    {"core-pal1", {{Y, B, Y, B, B, Y, B, Y, Y}}},
};

TEST(BmpDecode, EdgeCaseFixturesLoadOrAreRefusedAsWindowsDoes) {
    for (const bmpfixture::Fixture& fixture : bmpfixture::EdgeCases()) {
        SCOPED_TRACE(fixture.name);
        Decoded decoded(fixture.bytes);
        if (!fixture.loads) {
            EXPECT_NE(decoded.error, nullptr) << "loaded a file that must be refused";
            EXPECT_EQ(decoded.image.bits, nullptr);
            continue;
        }
        ASSERT_EQ(decoded.error, nullptr) << "refused: " << decoded.error;
        auto expected = EXPECTED.find(fixture.name);
        ASSERT_NE(expected, EXPECTED.end()) << "no expected picture for this fixture";
        const auto& rows = expected->second;
        const BmpImage& image = decoded.image;
        ASSERT_EQ(image.height, int(rows.size()));
        ASSERT_EQ(image.width, int(rows[0].size()));
        EXPECT_EQ(image.stride, (image.width * 3 + 3) & ~3);
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                EXPECT_EQ(PixelAt(image, x, y), rows[y][x]) << std::hex << "at (" << std::dec << x << ", " << y
                                                              << "): expected " << std::hex << rows[y][x]
                                                              << ", got " << PixelAt(image, x, y);
    }
}

// Every prefix of a good file is refused or decodes within bounds. An uncompressed file may
// lack only its last row's padding and still load, with the same picture; a run-length file
// that ends early is checked below.
TEST(BmpDecode, EveryTruncationOfAGoodFileIsHandled) {
    for (const bmpfixture::Fixture& fixture : bmpfixture::EdgeCases()) {
        if (!fixture.loads) continue;
        SCOPED_TRACE(fixture.name);
        Decoded whole(fixture.bytes);
        bool runLength = fixture.name.starts_with("rle");
        for (size_t length = 0; length < fixture.bytes.size(); ++length) {
            std::vector<uint8_t> cut(fixture.bytes.begin(), fixture.bytes.begin() + length);
            Decoded decoded(cut);
            if (decoded.error || runLength) continue;
            ASSERT_EQ(decoded.image.width, whole.image.width);
            ASSERT_EQ(decoded.image.height, whole.image.height);
            size_t bytes = size_t(whole.image.stride) * whole.image.height;
            EXPECT_EQ(memcmp(decoded.image.bits, whole.image.bits, bytes), 0)
                << "loaded other pixels from the first " << length << " bytes";
        }
    }
}

// A run-length file cut inside its pixel data loads what the whole commands before the cut
// wrote; every other pixel is palette colour 0. A command cut in two writes nothing.
struct Truncation {
    const char* fixture;
    size_t fromBytes, toBytes;   // pixel data bytes kept, both inclusive
    std::vector<std::vector<uint32_t>> rows;   // from the top
};

const Truncation TRUNCATIONS[] = {
    // 4 x 3: a run of six reds, end of line (bytes 0-3); a green (4-5); a delta (6-9); an
    // absolute block of five (10-17); end of bitmap (18-19).
    {"rle8-runs-past-row", 0, 1, {{K, K, K, K}, {K, K, K, K}, {K, K, K, K}}},
    {"rle8-runs-past-row", 2, 5, {{K, K, K, K}, {K, K, K, K}, {R, R, R, R}}},
    {"rle8-runs-past-row", 6, 16, {{K, K, K, K}, {G, K, K, K}, {R, R, R, R}}},   // the block needs all 5
    {"rle8-runs-past-row", 17, 19, {{K, K, B, G}, {G, K, K, K}, {R, R, R, R}}},
    // 3 x 2, colour 0 not black: a red, end of line (0-3); a delta (4-7); a green (8-9); end (10-11).
    {"rle8-skips-show-colour-0", 0, 1, {{P, P, P}, {P, P, P}}},
    {"rle8-skips-show-colour-0", 2, 9, {{P, P, P}, {R, P, P}}},
    {"rle8-skips-show-colour-0", 10, 11, {{P, P, G}, {R, P, P}}},
    // 4 x 2 RLE4: a block of three (0-3), end of line (4-5), a run of four (6-7), end (8-9).
    {"rle4-block-then-run", 0, 3, {{P, P, P, P}, {P, P, P, P}}},
    {"rle4-block-then-run", 4, 7, {{P, P, P, P}, {R, G, B, P}}},
    {"rle4-block-then-run", 8, 9, {{G, R, G, R}, {R, G, B, P}}},
    {"rle4-ends-early-colour-0", 0, 1, {{P, P}, {P, P}}},
};

TEST(BmpDecode, ARunLengthFileCutShortKeepsTheRowsItRead) {
    const std::vector<bmpfixture::Fixture> fixtures = bmpfixture::EdgeCases();
    for (const Truncation& truncation : TRUNCATIONS) {
        auto fixture = std::find_if(fixtures.begin(), fixtures.end(),
                                    [&](const bmpfixture::Fixture& f) { return f.name == truncation.fixture; });
        ASSERT_NE(fixture, fixtures.end()) << "no fixture " << truncation.fixture;
        const std::vector<uint8_t>& bytes = fixture->bytes;
        size_t dataStart = bytes[10] | bytes[11] << 8 | bytes[12] << 16 | size_t(bytes[13]) << 24;
        for (size_t kept = truncation.fromBytes; kept <= truncation.toBytes; ++kept) {
            SCOPED_TRACE(std::string(truncation.fixture) + " cut after " + std::to_string(kept) +
                         " bytes of pixel data");
            ASSERT_LT(dataStart + kept, bytes.size()) << "the case keeps the whole file";
            Decoded decoded(std::vector<uint8_t>(bytes.begin(), bytes.begin() + ptrdiff_t(dataStart + kept)));
            ASSERT_EQ(decoded.error, nullptr) << "refused: " << decoded.error;
            ASSERT_EQ(decoded.image.height, int(truncation.rows.size()));
            ASSERT_EQ(decoded.image.width, int(truncation.rows[0].size()));
            for (int y = 0; y < decoded.image.height; ++y)
                for (int x = 0; x < decoded.image.width; ++x)
                    EXPECT_EQ(PixelAt(decoded.image, x, y), truncation.rows[y][x])
                        << std::hex << "at (" << std::dec << x << ", " << y << "): expected " << std::hex
                        << truncation.rows[y][x] << ", got " << PixelAt(decoded.image, x, y);
        }
    }
}

TEST(BmpDecode, NullDataIsRefused) {
    BmpImage image;
    EXPECT_NE(DecodeBmp(nullptr, 100, &image), nullptr);
    EXPECT_EQ(image.bits, nullptr);
}

}  // namespace

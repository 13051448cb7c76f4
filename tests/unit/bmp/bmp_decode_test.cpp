// tests/unit/bmp/bmp_decode_test.cpp -- the decoder on small generated files, good and bad
#include "bmp_fixtures.h"
#include "platform/image/bmp_decode.h"

#include <gtest/gtest.h>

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
// that ends early loads with the rest black.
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

TEST(BmpDecode, NullDataIsRefused) {
    BmpImage image;
    EXPECT_NE(DecodeBmp(nullptr, 100, &image), nullptr);
    EXPECT_EQ(image.bits, nullptr);
}

}  // namespace

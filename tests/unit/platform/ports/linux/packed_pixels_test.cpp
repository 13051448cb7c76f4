// tests/unit/platform/ports/linux/packed_pixels_test.cpp -- pictures put into displays of 8, 15, 16 and 24 bits: each pixel's value, N x N blocks, the band only

#include "platform/ports/linux/packed_pixels.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A bottom-up 24-bit picture whose every pixel is a colour of its own, over the whole range.
struct Picture {
    // surface.bits points into this vector, so it must not be resized after the constructor, and a
    // copied Picture would still show the original's pixels.
    std::vector<uint8_t> bytes;
    platform::Surface surface;
    Picture(int width, int height) {
        surface.width = width;
        surface.height = height;
        surface.stride = static_cast<int>(platform::DibRowLength(width));
        surface.bottomUp = true;
        // The buffer gets its final size before its address is taken; an assign after that could
        // move it and leave surface.bits dangling.
        bytes.assign(static_cast<size_t>(surface.stride) * height, 0);
        surface.bits = bytes.data();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = platform::SurfaceRow(surface, y) + x * 3;
                // The sums wrap modulo 256: at x = 6, y = 4 green is 66 + 212 = 278, stored as 22.
                p[0] = uint8_t(x * 37 + y * 5);    // blue
                p[1] = uint8_t(x * 11 + y * 53);   // green
                p[2] = uint8_t(255 - x * 29 - y);  // red
            }
        }
    }
};

// A display's channel: its bits, and where they sit.
struct Channel {
    int bits;
    int shift;
    uint32_t Mask() const { return ((1u << bits) - 1) << shift; }
    // Keeps the top bits of an 8-bit level, so bits may be at most 8. With 5 bits at shift 11,
    // level 200 becomes 25 and then 0xC800.
    uint32_t Of(uint8_t level) const { return uint32_t(level >> (8 - bits)) << shift; }
};

struct Display {
    const char* name;
    int bytes;
    Channel red, green, blue;
    // Bits outside the three channels that must be 1 whatever the colour.
    uint32_t alwaysSet;
};

const Display DISPLAYS[] = {
    {"16 bits, 5-6-5", 2, {5, 11}, {6, 5}, {5, 0}, 0},
    {"15 bits, 5-5-5", 2, {5, 10}, {5, 5}, {5, 0}, 0},
    {"15 bits with an opaque alpha bit", 2, {5, 10}, {5, 5}, {5, 0}, 0x8000},
    {"8 bits, 3-3-2 (the PseudoColor cube)", 1, {3, 5}, {3, 2}, {2, 0}, 0},
    {"8 bits, blue high (Xvfb's 8-bit TrueColor)", 1, {3, 0}, {3, 3}, {2, 6}, 0},
    {"24 bits in three bytes", 3, {8, 16}, {8, 8}, {8, 0}, 0},
    {"32 bits, red low", 4, {8, 0}, {8, 8}, {8, 16}, 0xFF000000},
};

// Works the value out from bit counts and shifts, without the layout's own tables, so that a fault
// in those shows up as a difference. Picture bytes run blue, green, red: red 255 with the others 0
// is 0xF800 in 5-6-5.
uint32_t Expected(const Display& d, const uint8_t* bgr) {
    return d.red.Of(bgr[2]) | d.green.Of(bgr[1]) | d.blue.Of(bgr[0]) | d.alwaysSet;
}

// Two- and four-byte pixels are read in the host's byte order, three-byte ones low byte first.
// memcpy is needed because padded rows can start at odd offsets: 7 pixels of 2 bytes plus 5 make a
// pitch of 19.
uint32_t ReadPixel(const std::vector<uint8_t>& target, int pitch, int bytes, int x, int y) {
    const uint8_t* p = &target[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * bytes];
    switch (bytes) {
    case 1: return p[0];
    case 2: { uint16_t v; std::memcpy(&v, p, 2); return v; }
    case 3: return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16;
    default: { uint32_t v; std::memcpy(&v, p, 4); return v; }
    }
}

TEST(PackedPixels, EachDisplayGetsEveryPixelAsItsOwnValueInBlocksAndOnlyTheBand) {
    const Picture picture(7, 5);
    for (const Display& d : DISPLAYS) {
        const platform::PackedLayout layout = platform::PackedLayoutFromMasks(
            d.bytes, d.red.Mask(), d.green.Mask(), d.blue.Mask(), d.alwaysSet);
        for (int scale : {1, 3}) {
            SCOPED_TRACE(testing::Message() << d.name << ", scale " << scale);
            const int width = picture.surface.width * scale, height = picture.surface.height * scale;
            const int pitch = width * d.bytes + 5;  // rows padded, as a display's may be
            const uint8_t untouched = 0xA5;
            std::vector<uint8_t> target(static_cast<size_t>(pitch) * height, untouched);
            platform::PackedTarget t{target.data(), pitch, width, height, &layout};
            // The end row 4 is exclusive. At scale 3 the band covers target rows 3 to 11, and the
            // rows above and below must keep 0xA5.
            platform::CopyBlocksPacked(picture.surface, t, scale, 1, 4);  // rows 1 to 3 only
            for (int y = 0; y < height; ++y) {
                const int row = y / scale;
                for (int x = 0; x < width; ++x) {
                    if (row < 1 || row >= 4) {
                        ASSERT_EQ(target[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * d.bytes], untouched)
                            << "a row outside the band was written, at " << x << ", " << y;
                        continue;
                    }
                    // Dividing by the scale leads back to the source pixel: at scale 3, target
                    // pixel (7, 4) comes from picture pixel (2, 1).
                    const uint8_t* bgr = platform::SurfaceRow(picture.surface, row) + (x / scale) * 3;
                    ASSERT_EQ(ReadPixel(target, pitch, d.bytes, x, y), Expected(d, bgr)) << "at " << x << ", " << y;
                }
                // The padding after each row stays as it was.
                ASSERT_EQ(target[static_cast<size_t>(y) * pitch + width * d.bytes], untouched) << "row " << y;
            }
        }
    }
}

TEST(PackedPixels, ATargetSmallerThanThePictureGetsOnlyWhatFits) {
    const Picture picture(6, 6);
    const platform::PackedLayout layout = platform::PackedLayoutFromMasks(2, 0xF800, 0x07E0, 0x001F);
    const int width = 5, height = 4, pitch = 12;  // room for 2 x 2 blocks of 2 x 2 pixels, and a bit
    // The 16 bytes past the last row catch an overrun while it is still inside the vector.
    std::vector<uint8_t> target(static_cast<size_t>(pitch) * height + 16, 0xEE);
    platform::PackedTarget t{target.data(), pitch, width, height, &layout};
    platform::CopyBlocksPacked(picture.surface, t, 2, 0, picture.surface.height);
    for (size_t i = static_cast<size_t>(pitch) * height; i < target.size(); ++i) {
        ASSERT_EQ(target[i], 0xEE) << "written past the target's last row";
    }
    for (int y = 0; y < height; ++y) {
        // Two blocks of 2 pixels at 2 bytes end at byte 8, so the fifth pixel, with no room for a
        // whole block, stays 0xEE.
        ASSERT_EQ(target[static_cast<size_t>(y) * pitch + 8], 0xEE) << "written past the last whole block of row " << y;
    }
}

TEST(PackedPixels, ChannelLevelsKeepTheirTopBits) {
    // 5 bits: 0-7 are 0, 8 is 1, 255 is 31; black stays black and white stays white.
    const platform::PackedLayout f = platform::PackedLayoutFromMasks(2, 0xF800, 0x07E0, 0x001F);
    EXPECT_EQ(f.red[0] | f.green[0] | f.blue[0], 0u);
    EXPECT_EQ(f.red[255] | f.green[255] | f.blue[255], 0xFFFFu);
    EXPECT_EQ(f.blue[7], 0u);
    EXPECT_EQ(f.blue[8], 1u);
    // Green has 6 bits, so its value changes once in 4 levels: 4 >> 2 is 1, placed at shift 5.
    EXPECT_EQ(f.green[4], 1u << 5);
    EXPECT_EQ(f.red[0x80], 0x10u << 11);
}

}  // namespace

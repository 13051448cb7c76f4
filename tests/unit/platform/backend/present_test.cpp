// tests/unit/platform/backend/present_test.cpp -- the backends' shared picture putting: changed rows, N x N copies

#include "platform/backend/present.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A top-down or bottom-up 24-bit picture whose every pixel is a colour of its own.
struct Picture {
    // surface.bits points into this vector's storage, so a copied Picture would still address the
    // original's bytes; the tests pass p.surface while p is alive.
    std::vector<uint8_t> bytes;
    platform::Surface surface;
    Picture(int width, int height, bool bottomUp) {
        surface.width = width;
        surface.height = height;
        surface.stride = static_cast<int>(platform::DibRowLength(width));
        surface.bottomUp = bottomUp;
        // The 4 extra bytes keep the vector non-empty even for a 0 x 0 picture, so bits still
        // points at real storage.
        bytes.assign(static_cast<size_t>(surface.stride) * height + 4, 0);
        surface.bits = bytes.data();
        for (int y = 0; y < height; ++y) {
            // Blue depends on x alone and green on y alone, so a shifted column or row shows up as
            // a wrong colour. At the sizes used here no channel wraps or is zero: pixel (1, 0)
            // gets blue 8, green 2, red 4.
            for (int x = 0; x < width; ++x) Set(x, y, uint8_t(x * 7 + 1), uint8_t(y * 11 + 2), uint8_t(x + y * 3 + 3));
        }
    }
    void Set(int x, int y, uint8_t blue, uint8_t green, uint8_t red) {
        uint8_t* p = platform::SurfaceRow(surface, y) + x * 3;
        p[0] = blue;
        p[1] = green;
        p[2] = red;
    }
    const uint8_t* At(int x, int y) const { return platform::SurfaceRow(surface, y) + x * 3; }
};

// Which rows differ is found as the picture is painted (BitBlt into the window buffer, tested
// with GDI); what the backend adds is the whole picture whenever the window's content is unknown.
TEST(ShownPicture, FirstPictureGoesUpWholeThenTheChangedRows) {
    Picture p(5, 6, true);
    platform::ShownPicture shown;
    // Only row 2 is reported as changed, yet all six rows are expected, because nothing has been
    // shown yet. This call also sets up the state that the later ones rely on.
    platform::RowBand band = shown.TakeChanges(p.surface, platform::RowBand{2, 3});
    EXPECT_EQ(band.first, 0);
    EXPECT_EQ(band.last, 6);
    EXPECT_TRUE(shown.TakeChanges(p.surface, platform::RowBand{}).Empty()) << "a still frame puts nothing up";
    struct Case {
        platform::RowBand changed;
        int first, last;
    };
    // Bands are half-open, so {5, 6} is the last of the six rows. {-2, 9} is clipped to 0..6, and
    // {7, 9}, wholly below the picture, comes back as 0..0.
    const Case cases[] = {{{3, 4}, 3, 4}, {{0, 1}, 0, 1}, {{5, 6}, 5, 6}, {{1, 5}, 1, 5}, {{-2, 9}, 0, 6}, {{7, 9}, 0, 0}};
    for (const Case& c : cases) {
        band = shown.TakeChanges(p.surface, c.changed);
        EXPECT_EQ(band.first, c.first) << c.changed.first << ".." << c.changed.last;
        EXPECT_EQ(band.last, c.last) << c.changed.first << ".." << c.changed.last;
    }
}

TEST(ShownPicture, ForgettingOrANewSizePutsTheWholePictureUp) {
    Picture p(4, 3, false);
    platform::ShownPicture shown;
    // Uses up the whole-picture band that any first call gets, so the full band after Forget() can
    // only come from forgetting.
    shown.TakeChanges(p.surface, platform::RowBand{});
    shown.Forget();
    platform::RowBand band = shown.TakeChanges(p.surface, platform::RowBand{});
    EXPECT_EQ(band.first, 0);
    EXPECT_EQ(band.last, 3);
    // Same width, two rows more: the height alone has to count as a new size, since the changed
    // band passed in is empty.
    Picture larger(4, 5, false);
    band = shown.TakeChanges(larger.surface, platform::RowBand{});
    EXPECT_EQ(band.last, 5);
    Picture empty(0, 0, false);
    EXPECT_TRUE(shown.TakeChanges(empty.surface, platform::RowBand{0, 1}).Empty());
}

// The pixel of a 32-bit target at (x, y).
uint32_t TargetPixel(const std::vector<uint8_t>& pixels, int pitch, int x, int y) {
    // Copied out as a whole word, which needs no alignment and lets the layout's shifts be checked
    // against the word's value rather than its byte order in memory.
    uint32_t word;
    std::memcpy(&word, &pixels[static_cast<size_t>(y) * pitch + x * 4], 4);
    return word;
}

TEST(CopyBlocks32, EveryPixelBecomesAScaleBlockInTheTargetsLayout) {
    struct Case {
        const char* what;
        platform::Pixel32Layout layout;
        int scale;
        int targetWidth, targetHeight;  // in target pixels
    };
    const Case cases[] = {
        {"blue low, as an X visual, 1 x 1", {16, 8, 0, 0xFF000000u}, 1, 7, 5},
        {"blue low, 3 x 3", {16, 8, 0, 0xFF000000u}, 3, 21, 15},
        {"red low, as a web canvas, 1 x 1", {0, 8, 16, 0xFF000000u}, 1, 7, 5},
        {"red low, 2 x 2", {0, 8, 16, 0xFF000000u}, 2, 14, 10},
        {"an unusual layout, 2 x 2", {24, 16, 8, 0xFFu}, 2, 14, 10},
        {"a target smaller than the picture: cut off, never overrun", {16, 8, 0, 0}, 2, 9, 7},
    };
    for (const Case& c : cases) {
        Picture p(7, 5, true);
        const int pitch = c.targetWidth * 4 + 8;  // rows with a gap after them, left alone
        // The filler marks untouched memory: pixels outside the copied blocks and the 8 gap bytes
        // of each row must still hold it afterwards.
        std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * c.targetHeight, 0xAB);
        platform::Target32 target{pixels.data(), pitch, c.targetWidth, c.targetHeight, c.layout};
        platform::CopyBlocks32(p.surface, target, c.scale, 0, 5);
        // Only whole blocks count: a 9 x 7 target at scale 2 shows 4 x 3 picture pixels, so target
        // column 8 and row 6 keep the filler.
        const int shownWidth = std::min(7, c.targetWidth / c.scale);
        const int shownHeight = std::min(5, c.targetHeight / c.scale);
        for (int y = 0; y < c.targetHeight; ++y) {
            for (int x = 0; x < c.targetWidth; ++x) {
                uint32_t got = TargetPixel(pixels, pitch, x, y);
                int px = x / c.scale, py = y / c.scale;
                if (px >= shownWidth || py >= shownHeight) {
                    ASSERT_EQ(got, 0xABABABABu) << c.what << ": target pixel (" << x << ", " << y << ") written";
                    continue;
                }
                const uint8_t* in = p.At(px, py);
                // The source bytes run blue, green, red. Pixel (1, 0) with shifts 16, 8, 0 gives
                // 0xFF040208.
                uint32_t want = uint32_t{in[2]} << c.layout.redShift | uint32_t{in[1]} << c.layout.greenShift |
                                uint32_t{in[0]} << c.layout.blueShift | c.layout.alwaysSet;
                ASSERT_EQ(got, want) << c.what << ": target pixel (" << x << ", " << y << ")";
            }
            for (int gap = c.targetWidth * 4; gap < pitch; ++gap) {
                ASSERT_EQ(pixels[static_cast<size_t>(y) * pitch + gap], 0xAB) << c.what << ": row gap written";
            }
        }
    }
}

TEST(CopyBlocks32, OnlyTheGivenRowsAreCopied) {
    Picture p(4, 6, false);
    const int scale = 2, pitch = 4 * scale * 4;
    std::vector<uint8_t> pixels(static_cast<size_t>(pitch) * 6 * scale, 0);
    platform::Target32 target{pixels.data(), pitch, 4 * scale, 6 * scale, {0, 8, 16, 0xFF000000u}};
    platform::CopyBlocks32(p.surface, target, scale, 2, 4);
    for (int y = 0; y < 6 * scale; ++y) {
        bool copied = y / scale >= 2 && y / scale < 4;
        // The buffer starts at zero and alwaysSet makes each copied pixel non-zero, so non-zero
        // means written. Rows 2 and 3 at scale 2 are target rows 4 to 7; one column stands for
        // each row.
        EXPECT_EQ(TargetPixel(pixels, pitch, 3, y) != 0, copied) << "target row " << y;
    }
}

}  // namespace

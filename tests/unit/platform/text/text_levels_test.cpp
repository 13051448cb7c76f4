// tests/unit/platform/text/text_levels_test.cpp -- how glyph pixels meet the surface: bi-level where the
// faces ask for it, and GDI's greyscale levels, as the Windows build draws them under Wine
#include "platform/win32.h"
#include "text_surface.h"

#include <gtest/gtest.h>

#include <set>

namespace {

const char* const MINCHO = "ＭＳ 明朝";
const char* const GOTHIC = "ＭＳ ゴシック";
const char* const SAMPLE = "あ漢字Ag";

// The distinct values of channel 0 (blue) over the surface.
std::set<int> Values(const TextSurface& s) {
    std::set<int> values;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) values.insert(s.At(x, y)[0]);
    return values;
}

// The IPA faces' gasp tables ask for greyscale up to 8 pixels and from 17 on, and for none from 9
// to 16 pixels: those sizes draw only the text colour or nothing. Up to 8 they ask for no
// grid-fitting either.
TEST(TextLevels, BiLevelUpToSixteenPixelsGreyAbove) {
    for (const char* face : {MINCHO, GOTHIC}) {
        for (int height : {7, 8, 9, 12, 15, 16, 17, 20, 30}) {
            SCOPED_TRACE(std::string(face == MINCHO ? "Mincho " : "Gothic ") + std::to_string(height));
            TextSurface s(200, 50);
            s.Print(face, height, 4, 4, SAMPLE);
            std::set<int> values = Values(s);
            // Unhinted at 8 pixels and less (the table asks for no grid-fitting there): thin
            // strokes fall between pixels and reach no full level.
            if (height >= 9) {
                EXPECT_TRUE(values.count(255)) << "full ink";
            }
            if (height >= 9 && height <= 16) {
                EXPECT_EQ(values, (std::set<int>{0, 255}));
            } else {
                EXPECT_GT(values.size(), 8u);
            }
        }
    }
}

// Every value the Windows build shows for grey text over a grey surface, Mincho 30 "あ漢字Ag"
// (which has pixels at all seventeen levels): the levels go through a gamma, heavier for text
// brighter than the surface and, mirrored, for text darker than it.
TEST(TextLevels, GreysAsTheWindowsBuildMixesThem) {
    struct MixCase {
        int text, ground;
        std::set<int> values;
    } cases[] = {
        {255, 0, {0, 104, 124, 140, 154, 167, 178, 189, 199, 208, 217, 225, 233, 240, 248, 255}},
        {255, 150, {150, 193, 202, 208, 214, 219, 224, 228, 232, 236, 240, 243, 246, 249, 253, 255}},
        {100, 0, {0, 40, 48, 54, 60, 65, 69, 74, 78, 81, 85, 88, 91, 94, 97, 100}},
        {0, 255, {255, 240, 233, 225, 217, 208, 199, 189, 178, 167, 154, 140, 124, 104, 77, 0}},
        {0, 100, {100, 94, 91, 88, 85, 81, 78, 74, 69, 65, 60, 54, 48, 40, 30, 0}},
        {0, 50, {50, 47, 45, 44, 42, 40, 39, 37, 34, 32, 30, 27, 24, 20, 15, 0}},
    };
    for (const MixCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.text) + " on " + std::to_string(c.ground));
        TextSurface s(200, 50);
        s.FillColor(uint8_t(c.ground), uint8_t(c.ground), uint8_t(c.ground));
        s.Print(MINCHO, 30, 8, 8, SAMPLE, -1, RGB(c.text, c.text, c.text));
        EXPECT_EQ(Values(s), c.values);
    }
}

// Channels mix on their own: a colour over another lands, channel by channel, where a grey of that
// channel's value over a grey of the surface's would.
TEST(TextLevels, EachChannelMixesOnItsOwn) {
    TextSurface colour(200, 50), blue(200, 50), green(200, 50), red(200, 50);
    colour.FillColor(5, 128, 250);
    colour.Print(GOTHIC, 30, 8, 8, SAMPLE, -1, RGB(30, 220, 120));
    blue.FillColor(5, 5, 5);
    blue.Print(GOTHIC, 30, 8, 8, SAMPLE, -1, RGB(120, 120, 120));
    green.FillColor(128, 128, 128);
    green.Print(GOTHIC, 30, 8, 8, SAMPLE, -1, RGB(220, 220, 220));
    red.FillColor(250, 250, 250);
    red.Print(GOTHIC, 30, 8, 8, SAMPLE, -1, RGB(30, 30, 30));
    for (int y = 0; y < 50; ++y) {
        for (int x = 0; x < 200; ++x) {
            ASSERT_EQ(colour.At(x, y)[0], blue.At(x, y)[0]) << x << "," << y;
            ASSERT_EQ(colour.At(x, y)[1], green.At(x, y)[1]) << x << "," << y;
            ASSERT_EQ(colour.At(x, y)[2], red.At(x, y)[2]) << x << "," << y;
        }
    }
}

// Text in the colour of the surface changes nothing, at any level.
TEST(TextLevels, TextInTheSurfaceColourLeavesItAlone) {
    TextSurface s(200, 50);
    s.FillColor(90, 140, 200);
    std::vector<uint8_t> before = s.Pixels();
    s.Print(MINCHO, 30, 8, 8, SAMPLE, -1, RGB(200, 140, 90));
    EXPECT_EQ(ChangedCount(s, before), 0);
}

}  // namespace

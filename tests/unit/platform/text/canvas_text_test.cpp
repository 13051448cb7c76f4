// tests/unit/platform/text/canvas_text_test.cpp -- the canvas's text lines: positions, formatting, the line limit
#include "canvas/canvas.h"
#include "platform/win32.h"
#include "text_surface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Narrow literals here are code page 932 bytes, two to a full-width character; the byte counts in
// the cut test rest on that.
const char* const MINCHO = "ＭＳ 明朝";

class CanvasText : public ::testing::Test {
protected:
    void SetUp() override {
        // PrintFormat is given no canvas, so the tests reach canvas 0 with it through this global.
        currentCanvas = 0;
        canvases[0].Create(640, 480);
    }
    void TearDown() override { canvases[0].Release(); }

    // An alias of the global, not a copy, so a test that calls Create again reads the new picture
    // through it.
    Canvas& canvas = canvases[0];

    std::vector<uint8_t> Pixels() const {
        return std::vector<uint8_t>(canvas.bits, canvas.bits + ptrdiff_t(RowLength(canvas.width)) * canvas.height);
    }
};

// What TextOutA alone draws on a blank 640 x 480 surface, as the canvas's lines should look.
std::vector<uint8_t> Expected(std::initializer_list<std::pair<int, const char*>> lines, int x, int fontHeight) {
    TextSurface s(640, 480);
    for (const auto& [y, text] : lines) s.Print(MINCHO, fontHeight, x, y, text);
    return s.Pixels();
}

// y goes from 50 to 80 to 110 while x stays at 100, so lines follow one another without a new
// MoveTo.
TEST_F(CanvasText, SuccessiveLinesGoDownByTheFontHeight) {
    canvas.MoveTo(100, 50);
    canvas.UseColor(255, 255, 255);
    canvas.SetFont(MINCHO, 30);
    canvas.Print("ステージ１");
    EXPECT_EQ(canvas.y, 80);
    canvas.Print("残り");
    EXPECT_EQ(canvas.x, 100);
    EXPECT_EQ(canvas.y, 110);
    EXPECT_EQ(Pixels(), Expected({{50, "ステージ１"}, {80, "残り"}}, 100, 30));
}

TEST_F(CanvasText, FirstLineInkStaysInItsCell) {
    canvas.MoveTo(100, 50);
    canvas.SetFont(MINCHO, 30);
    std::vector<uint8_t> blank = Pixels();
    canvas.Print("ステージ１");
    TextSurface drawn(640, 480);
    // ChangedBox takes a TextSurface, so the canvas's picture is copied into one. Both are 640 x
    // 480, which keeps the byte count within the target.
    std::memcpy(drawn.bits, canvas.bits, blank.size());
    Box ink = ChangedBox(drawn, blank);
    EXPECT_GE(ink.top, 50) << Describe(ink);
    EXPECT_LE(ink.bottom, 80) << Describe(ink);
    EXPECT_GE(ink.left, 100) << Describe(ink);
    // Five full-width characters of 30 pixels end at 250.
    EXPECT_LE(ink.right, 100 + 5 * 30) << Describe(ink);
}

TEST_F(CanvasText, EmptyLineDrawsNothingAndStillMovesDown) {
    canvas.MoveTo(10, 20);
    canvas.SetFont(MINCHO, 30);
    std::vector<uint8_t> blank = Pixels();
    canvas.Print("");
    EXPECT_EQ(canvas.y, 50);
    EXPECT_EQ(Pixels(), blank);
}

// The remaining-count line: the digit is drawn in its own half-width cell after eight full-width ones.
TEST_F(CanvasText, FormattedCountDrawsTheDigitInPlace) {
    canvas.MoveTo(130, 400);
    canvas.UseColor(255, 255, 255);
    canvas.SetFont(MINCHO, 30);
    PrintFormat("残りの間違いは　%d　つです。", 3);
    EXPECT_EQ(canvas.y, 430);
    std::vector<uint8_t> three = Expected({{400, "残りの間違いは　3　つです。"}}, 130, 30);
    EXPECT_EQ(Pixels(), three);

    std::vector<uint8_t> two = Expected({{400, "残りの間違いは　2　つです。"}}, 130, 30);
    TextSurface differences(640, 480);
    std::memcpy(differences.bits, three.data(), three.size());
    // The two lines differ in the digit alone, so the changed box is where the digit's ink is.
    // Eight full-width characters take 240 pixels, which puts its 15-pixel cell at 370 to 385.
    Box digit = ChangedBox(differences, two);
    ASSERT_FALSE(digit.Empty());
    EXPECT_GE(digit.left, 130 + 8 * 30) << Describe(digit);
    EXPECT_LE(digit.right, 130 + 8 * 30 + 15) << Describe(digit);
    EXPECT_GE(digit.top, 400) << Describe(digit);
    EXPECT_LE(digit.bottom, 430) << Describe(digit);
}

// A formatted line keeps at most 127 bytes, cut before a double-byte character that would not fit.
TEST_F(CanvasText, FormattedLineIsCutAtACharacterBoundary) {
    canvases[0].Create(2000, 60);
    std::string kana;
    // At 12 pixels a character, all 100 kana take 1200 pixels; on a canvas 2000 wide a missing cut
    // would therefore show instead of running off the edge.
    for (int i = 0; i < 100; ++i) kana += "あ";
    struct CutCase {
        const char* prefix;
        // With no prefix, 127 / 2 keeps 63 characters, 126 bytes; one byte leaves 126, again 63;
        // two leave 125, so 62 and an odd byte unused.
        size_t keptKana;   // 127 bytes minus the prefix, in whole two-byte characters
    } cases[] = {{"", 63}, {"A", 63}, {"AB", 62}};
    for (const CutCase& c : cases) {
        SCOPED_TRACE(std::string("prefix \"") + c.prefix + "\"");
        canvases[0].Create(2000, 60);
        canvas.MoveTo(0, 10);
        canvas.SetFont(MINCHO, 12);
        PrintFormat("%s%s", c.prefix, kana.c_str());
        std::vector<uint8_t> got = Pixels();

        // A fresh canvas, with position and font set again, keeps the first drawing from showing
        // under the reference one.
        canvases[0].Create(2000, 60);
        canvas.MoveTo(0, 10);
        canvas.SetFont(MINCHO, 12);
        canvas.Print((c.prefix + kana.substr(0, 2 * c.keptKana)).c_str());
        EXPECT_TRUE(got == Pixels()) << "expected the drawing of the line cut to "
                                     << std::strlen(c.prefix) + 2 * c.keptKana
                                     << " bytes, got another (half a character kept or dropped?)";
        EXPECT_EQ(canvas.y, 22);
    }
}

}  // namespace

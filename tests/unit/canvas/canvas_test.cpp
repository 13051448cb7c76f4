// tests/unit/canvas/canvas_test.cpp -- Canvas life cycle, drawing state, text-line bookkeeping, the literals' code page
#include "canvas/canvas.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

// Exercises Canvas by calling its methods and reading back its fields, the bytes at `bits` and the
// GDI objects behind its handles. The leak checks note PlatformLiveGdiObjectCount first and
// compare against that baseline, not against a fixed number. PixelAt, DarkenAll and PrintFormat
// take no canvas and work on the slot that currentCanvas selects, so their tests fill a slot,
// select it and set currentCanvas back to 0 afterwards. GameFrame does no work here and returns 0.
int GameFrame() { return 0; }

namespace {

const char* const GOTHIC = "ＭＳ ゴシック";

// Asks the device context itself, not the canvas's red, green and blue. Without a DC the result is
// CLR_INVALID, which no RGB() value equals, so a comparison fails instead of following a null
// pointer.
COLORREF TextColorOf(const Canvas& c) {
    platform::GdiObject* dc = platform::GdiLookup(c.dc, platform::GdiKind::DC);
    return dc ? dc->dc.textColor : CLR_INVALID;
}

// Rows lie bottom-up in memory, so y = 0, the top row, comes last. x and y must be inside the
// canvas, as nothing here checks them.
const uint8_t* Pixel(const Canvas& c, int x, int y) { return c.bits + (c.height - 1 - y) * RowLength(c.width) + 3 * x; }

// A pixel's bytes are stored blue, green, red, hence the indices 2, 1, 0.
std::string Rgb(const uint8_t* p) {
    return "(r" + std::to_string(p[2]) + " g" + std::to_string(p[1]) + " b" + std::to_string(p[0]) + ")";
}

TEST(Literals, NarrowStringsAreCodePage932) {
    const char* done = "済";
    // A build that kept the literals in UTF-8 would give 3 bytes for this character.
    ASSERT_EQ(std::strlen(done), 2u);
    EXPECT_EQ(uint8_t(done[0]), 0x8D);
    EXPECT_EQ(uint8_t(done[1]), 0xCF);
    // Six full-width characters of 2 bytes each and one single-byte space make 13.
    EXPECT_EQ(std::strlen(GOTHIC), 13u);
}

// A canvas without surface: not live, and every handle and the pixel pointer null.
static void ExpectNoSurface(const Canvas& c) {
    EXPECT_FALSE(c.live);
    EXPECT_EQ(c.dc, nullptr);
    EXPECT_EQ(c.bitmap, nullptr);
    EXPECT_EQ(c.font, nullptr);
    EXPECT_EQ(c.pen, nullptr);
    EXPECT_EQ(c.brush, nullptr);
    EXPECT_EQ(c.bits, nullptr);
}

TEST(CanvasLifeCycle, ConstructionLeavesNoSurface) {
    Canvas c;
    ExpectNoSurface(c);
    EXPECT_EQ(c.width, 0);
    EXPECT_EQ(c.fontHeight, 0);
    EXPECT_EQ(c.faceName[0], '\0');
    EXPECT_EQ(currentCanvas, 0);
    for (const Canvas& slot : canvases) EXPECT_FALSE(slot.live);
}

TEST(CanvasLifeCycle, CreateGivesABlackSurfaceWithTheDefaults) {
    int baseline = PlatformLiveGdiObjectCount();
    Canvas c;
    c.Create(640, 480);
    EXPECT_TRUE(c.live);
    EXPECT_EQ(c.width, 640);
    EXPECT_EQ(c.height, 480);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 255);
    EXPECT_EQ(c.blue, 255);
    EXPECT_EQ(TextColorOf(c), RGB(255, 255, 255));
    EXPECT_STREQ(c.faceName, GOTHIC);
    EXPECT_EQ(c.fontHeight, 12);
    EXPECT_EQ(c.fontWeight, 400);
    EXPECT_EQ(c.fontStyle, 0);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    ASSERT_NE(c.bits, nullptr);
    // 640 * 3 is 1920, already a multiple of 4, so the rows have no padding and the loop reads
    // nothing but pixel bytes.
    for (int i = 0; i < 1920 * 480; i++) ASSERT_EQ(c.bits[i], 0) << "byte " << i;
    EXPECT_EQ(Pixel(c, 0, 0), c.bits + 479 * 1920);
    EXPECT_EQ(Pixel(c, 0, 479), c.bits);
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 5) << "DC, bitmap, font, pen, brush";

    platform::GdiObject* dc = platform::GdiLookup(c.dc, platform::GdiKind::DC);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(dc->dc.bitmap, c.bitmap);
    EXPECT_EQ(dc->dc.font, c.font);
    EXPECT_EQ(dc->dc.pen, c.pen);
    EXPECT_EQ(dc->dc.brush, c.brush);
    EXPECT_EQ(dc->dc.bkMode, TRANSPARENT);
    EXPECT_EQ(dc->dc.polyFillMode, ALTERNATE);
    c.Release();
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
}

TEST(CanvasLifeCycle, RecreateFreesTheOldSurfaceAndKeepsPositionAndBlend) {
    int baseline = PlatformLiveGdiObjectCount();
    Canvas c;
    c.Create(640, 480);
    HBITMAP oldBitmap = c.bitmap;
    c.MoveTo(-7, 33);
    c.blendMode = BLEND_ADD;
    c.alpha = 99;
    // Colour and font are moved away from their defaults so that the second Create can be seen to
    // reset them, while position, blend mode and alpha have to come through unchanged.
    c.UseColor(10, 20, 30);
    c.SetFont("ＭＳ 明朝", 30);
    c.Create(190, 190);
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 5);
    // Given a null buffer, GetObjectA returns the size it would need for a live bitmap, so 0 means
    // the handle no longer names one.
    EXPECT_EQ(GetObjectA(oldBitmap, 0, nullptr), 0) << "the old bitmap is gone";
    EXPECT_EQ(c.x, -7);
    EXPECT_EQ(c.y, 33);
    EXPECT_EQ(c.blendMode, BLEND_ADD);
    EXPECT_EQ(c.alpha, 99);
    EXPECT_EQ(c.width, 190);
    EXPECT_EQ(c.red, 255);
    EXPECT_EQ(c.green, 255);
    EXPECT_EQ(c.blue, 255);
    EXPECT_STREQ(c.faceName, GOTHIC);
    EXPECT_EQ(c.fontHeight, 12);
}

TEST(CanvasLifeCycle, ReleaseFreesOnceAndKeepsTheRecords) {
    int baseline = PlatformLiveGdiObjectCount();
    Canvas never;
    never.Release();
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);

    Canvas c;
    c.Create(20, 10);
    c.MoveTo(3, 4);
    c.Release();
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
    // The second call must find the handles already null and delete nothing more.
    c.Release();
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
    ExpectNoSurface(c);
    // The size outlives the surface, so a non-zero width does not prove that there are pixels;
    // `live` and `bits` do.
    EXPECT_EQ(c.width, 20);
    EXPECT_EQ(c.height, 10);
    EXPECT_EQ(c.x, 3);
    EXPECT_EQ(c.red, 255);
    EXPECT_STREQ(c.faceName, GOTHIC);
}

TEST(CanvasLifeCycle, EveryColourAndFontChangeDeletesWhatItReplaces) {
    Canvas c;
    c.Create(8, 8);
    int created = PlatformLiveGdiObjectCount();
    for (int i = 0; i < 500; i++) {
        // uint8_t(i) wraps after 255, so i = 300 gives red 44. One object leaked per pass would
        // leave the count 500 too high.
        c.UseColor(uint8_t(i), 0, 0);
        c.SetFont(i % 2 ? "ＭＳ 明朝" : GOTHIC, 10 + i % 20);
    }
    EXPECT_EQ(PlatformLiveGdiObjectCount(), created);
}

TEST(CanvasLifeCycle, ImpossibleSizesGiveACanvasWhosePixelWorkDoesNothing) {
    int baseline = PlatformLiveGdiObjectCount();
    Canvas source;
    source.Create(8, 8);
    // The first three sizes have an empty or negative side. The last needs 300000 bytes a row and
    // 30 billion in total, more than a 32-bit int can hold.
    for (auto [width, height] : {std::pair{0, 10}, std::pair{-4, 10}, std::pair{10, -4}, std::pair{100000, 100000}}) {
        SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
        // A slot of the table and not a local canvas, because PixelAt and DarkenAll can reach it
        // only through currentCanvas.
        Canvas& c = canvases[6];
        c.Create(width, height);
        currentCanvas = 6;
        EXPECT_EQ(PixelAt(0, 0), nullptr);
        DarkenAll();
        c.blendMode = BLEND_COPY;
        c.Blit(source, 0, 0, 8, 8);
        source.blendMode = BLEND_COPY;
        // The canvas without pixels was the destination above; here it is the source.
        source.Blit(c, 0, 0, 8, 8);
        c.UseColor(4, 5, 6);
        c.Print("x");
        c.Release();
        currentCanvas = 0;
    }
    // The source's own GDI objects would still be counted if it were released after the
    // comparison.
    source.Release();
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
}

// Colour of the pixel at (1, 1) (pen) and (3, 3) (brush) after Rectangle(1, 1, 6, 6).
void DrawBox(Canvas& c, uint8_t* pen, uint8_t* brush) {
    std::memset(c.bits, 0, size_t(RowLength(c.width)) * c.height);
    // GDI leaves out the right and bottom coordinates, so the outline runs along 1 and 5 and the
    // fill covers 2 to 4. The canvas must be at least 6 pixels wide and high.
    Rectangle(c.dc, 1, 1, 6, 6);
    std::memcpy(pen, Pixel(c, 1, 1), 3);
    std::memcpy(brush, Pixel(c, 3, 3), 3);
}

TEST(CanvasState, SetColorChangesTheTextColourButNotPenOrBrush) {
    Canvas c;
    c.Create(8, 8);
    c.UseColor(200, 100, 50);
    // From here the text colour differs from pen and brush, which stay at (200, 100, 50) until
    // UpdatePen and UpdateBrush each bring over the current colour.
    c.SetColor(1, 2, 3);
    EXPECT_EQ(TextColorOf(c), RGB(1, 2, 3));
    uint8_t pen[3], brush[3];
    DrawBox(c, pen, brush);
    EXPECT_EQ(Rgb(pen), "(r200 g100 b50)");
    EXPECT_EQ(Rgb(brush), "(r200 g100 b50)");
    c.UpdatePen();
    DrawBox(c, pen, brush);
    EXPECT_EQ(Rgb(pen), "(r1 g2 b3)");
    EXPECT_EQ(Rgb(brush), "(r200 g100 b50)");
    c.UpdateBrush();
    DrawBox(c, pen, brush);
    EXPECT_EQ(Rgb(brush), "(r1 g2 b3)");
    // UseColor has to change text colour, pen and brush in one call, with no update calls after
    // it.
    c.UseColor(9, 8, 7);
    DrawBox(c, pen, brush);
    EXPECT_EQ(Rgb(pen), "(r9 g8 b7)");
    EXPECT_EQ(Rgb(brush), "(r9 g8 b7)");
    EXPECT_EQ(TextColorOf(c), RGB(9, 8, 7));
}

TEST(CanvasState, MoveToSetsBothPositions) {
    Canvas c;
    c.Create(8, 8);
    c.MoveTo(-3, 5);
    EXPECT_EQ(c.x, -3);
    EXPECT_EQ(c.y, 5);
    POINT position = {};
    // MoveToEx hands back the position it replaces, which is how the test reads the one held by
    // the device context.
    MoveToEx(c.dc, 0, 0, &position);
    EXPECT_EQ(position.x, -3);
    EXPECT_EQ(position.y, 5);
}

TEST(CanvasState, FaceNamesAreCutAtACharacterBoundary) {
    std::string kana;
    for (int i = 0; i < 40; i++) kana += "あ";  // 80 bytes
    struct Case { std::string face; size_t kept; };
    // At most 63 bytes are kept, and one fewer where the cut would split a two-byte character.
    const Case cases[] = {
        {kana, 62},               // 31 whole characters; the 32nd would end at byte 64
        {"a" + kana, 63},         // the prefix shifts the boundary to byte 63
        {std::string(70, 'x'), 63},
        {"ＭＳ 明朝", 9},
        {"あ\x82", 2},             // a lead byte without its trail byte is not a character
    };
    for (const Case& c : cases) {
        Canvas canvas;
        canvas.Create(4, 4);
        canvas.SetFont(c.face.c_str(), 20);
        EXPECT_EQ(std::strlen(canvas.faceName), c.kept) << c.face.size() << "-byte face";
        EXPECT_EQ(std::memcmp(canvas.faceName, c.face.data(), c.kept), 0);
        EXPECT_EQ(canvas.fontHeight, 20);
    }
}

TEST(CanvasText, PrintMovesDownOneLineAndKeepsX) {
    Canvas c;
    c.Create(200, 200);
    c.MoveTo(100, 50);
    c.SetFont(GOTHIC, 30);
    c.Print("あ");
    EXPECT_EQ(c.y, 80);
    // An empty string still takes a whole line of 30, from 80 to 110.
    c.Print("");
    EXPECT_EQ(c.y, 110);
    EXPECT_EQ(c.x, 100);
}

TEST(CanvasText, PrintFormatAdvancesTheCurrentCanvasOnly) {
    canvases[3].Create(640, 100);
    canvases[4].Create(640, 100);
    canvases[3].MoveTo(5, 10);
    canvases[4].MoveTo(5, 10);
    currentCanvas = 3;
    PrintFormat("残りの間違いは　%d　つです。", 3);
    // The start at 10 plus the default font height of 12.
    EXPECT_EQ(canvases[3].y, 22);
    EXPECT_EQ(canvases[4].y, 10);
    currentCanvas = 0;
    canvases[3].Release();
    canvases[4].Release();
}

}  // namespace

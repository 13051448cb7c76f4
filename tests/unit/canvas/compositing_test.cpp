// tests/unit/canvas/compositing_test.cpp -- Canvas::Blit blend modes and clipping, DarkenRect, DarkenAll, PixelAt
#include "canvas/canvas.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fills canvases with known colours, runs a blit or a darkening, and compares the resulting pixels
// with values worked out separately. Blit is driven by the BLIT_CASES table: each entry gives the
// geometry, mode, colours and the box that may change, and one loop turns it into two canvases and
// a pixel-by-pixel check. Two further tests blit a canvas onto itself to pin down the order in
// which pixels and rows are processed. The darkening and address tests use slot 5 through
// currentCanvas, which their fixture clears again. Row padding is filled with a sentinel, so a
// write past the last pixel of a row shows up.
struct Bgr {
    uint8_t b, g, r;
    // Compares the three bytes, which is what lets the assertions below take whole pixels.
    bool operator==(const Bgr&) const = default;
};

std::string Show(Bgr p) { return "(r" + std::to_string(p.r) + " g" + std::to_string(p.g) + " b" + std::to_string(p.b) + ")"; }
// Takes the channels in the usual order and stores them reversed, so the table can be read as red,
// green, blue while the struct keeps the order in memory.
Bgr Rgb(uint8_t r, uint8_t g, uint8_t b) { return Bgr{b, g, r}; }

// Turns a y counted from the top into the bottom-up storage order. There is no range check, so
// callers stay within width and height. The pointer is writable even for a const canvas, because
// only the pointer member is const and not the bytes it points to.
uint8_t* At(const Canvas& c, int x, int y) { return c.bits + (c.height - 1 - y) * RowLength(c.width) + 3 * x; }
Bgr Get(const Canvas& c, int x, int y) { return Bgr{At(c, x, y)[0], At(c, x, y)[1], At(c, x, y)[2]}; }
void Set(Canvas& c, int x, int y, Bgr p) { At(c, x, y)[0] = p.b, At(c, x, y)[1] = p.g, At(c, x, y)[2] = p.r; }

constexpr uint8_t PADDING = 0x5A;

// Fills every pixel by `colour(x, y)` and the row padding with a sentinel that must survive.
template <typename Colour>
void Fill(Canvas& c, Colour colour) {
    for (int y = 0; y < c.height; y++) {
        uint8_t* row = At(c, 0, y);
        // Rows are rounded up to a multiple of 4 bytes: a width of 21 uses 63 of 64 and leaves 1
        // byte, 190 uses 570 of 572 and leaves 2, and 100 leaves none, which makes this a memset
        // of size 0.
        std::memset(row + 3 * c.width, PADDING, size_t(RowLength(c.width) - 3 * c.width));
        for (int x = 0; x < c.width; x++) Set(c, x, y, colour(x, y));
    }
}

// Only meaningful after Fill, which writes the sentinel. A failed ASSERT leaves this helper but
// not the test that called it.
void ExpectPaddingKept(const Canvas& c) {
    for (int y = 0; y < c.height; y++)
        for (int k = 3 * c.width; k < RowLength(c.width); k++) ASSERT_EQ(At(c, 0, y)[k], PADDING) << "row " << y;
}

// A colour of its own for every source pixel, so each destination pixel shows where it came from.
Bgr Mark(int x, int y) { return Bgr{uint8_t(x), uint8_t(y), 0xC3}; }

// Red is 11 here and 0xC3 in each Mark, so an untouched destination pixel can't be mistaken for a
// copied one.
const Bgr DESTINATION_MARK = Rgb(11, 22, 33);

struct Box { int left, top, right, bottom; };  // destination pixels that change, right/bottom exclusive

// One Blit call with its surroundings. Positions, sizes, mode and alpha may be out of range on
// purpose, since the table also checks what Blit does with those.
struct BlitCase {
    const char* what;
    int destinationWidth, destinationHeight, sourceWidth, sourceHeight;
    int x, y;                               // destination drawing position
    int sourceX, sourceY, width, height;    // Blit arguments
    int mode, alpha;
    Bgr key;                                // destination's current colour
    // Pixel contents. An empty `source` means Mark(x, y) and a copy is expected; otherwise the
    // source row repeats `source` and each changed pixel takes `expected` at the same index.
    std::vector<Bgr> destination, source, expected;
    // Pixels outside this box must keep their destination colour. Inside it a pixel may still keep
    // that colour, where the key makes Blit skip it; `expected` then repeats the destination
    // colour.
    Box changed;
};

const Bgr BLACK = Rgb(0, 0, 0), WHITE = Rgb(255, 255, 255);
// With left equal to right no x can be inside, so every pixel is expected to stay as it was.
const Box NOTHING = {0, 0, 0, 0};

// Pixel rows of 21 (one 16-pixel block and a remainder of 5) and 190 (row padding) exercise the
// block loops, their remainders and the padding.
const BlitCase BLIT_CASES[] = {
    // Clipping, the same for every mode: copies of marked source pixels.
    {"negative position clips the top-left", 100, 100, 100, 100, -10, -5, 0, 0, 20, 20, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {0, 0, 10, 15}},
    {"same with the platform's block copy", 100, 100, 100, 100, -10, -5, 0, 0, 20, 20, BLEND_GDI, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {0, 0, 10, 15}},
    {"source right edge: 10 columns", 100, 100, 100, 100, 0, 0, 90, 0, 20, 5, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {0, 0, 10, 5}},
    {"negative source x", 100, 100, 100, 100, 0, 0, -5, 0, 20, 5, BLEND_KEY, 0, BLACK,
     {BLACK}, {}, {}, {5, 0, 20, 5}},
    {"negative source y, destination bottom edge", 30, 30, 40, 40, 3, 20, 1, -4, 8, 20, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {3, 24, 11, 30}},
    {"source bottom edge", 30, 30, 40, 40, 0, 0, 0, 35, 10, 10, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {0, 0, 10, 5}},
    {"block larger than both", 21, 4, 190, 3, 2, 1, 0, 0, 500, 500, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {2, 1, 21, 4}},
    {"zero width", 30, 30, 30, 30, 0, 0, 0, 0, 0, 10, BLEND_COPY, 0, BLACK, {DESTINATION_MARK}, {}, {}, NOTHING},
    {"negative height", 30, 30, 30, 30, 0, 0, 0, 0, 10, -1, BLEND_COPY, 0, BLACK, {DESTINATION_MARK}, {}, {}, NOTHING},
    {"position at the right edge", 30, 30, 30, 30, 30, 0, 0, 0, 10, 10, BLEND_COPY, 0, BLACK, {DESTINATION_MARK}, {}, {},
     NOTHING},
    {"position at the bottom edge", 30, 30, 30, 30, 0, 30, 0, 0, 10, 10, BLEND_COPY, 0, BLACK, {DESTINATION_MARK}, {}, {},
     NOTHING},
    {"block wholly left of the source", 30, 30, 30, 30, 0, 0, -10, 0, 10, 10, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, NOTHING},
    {"extreme values do not overflow", 30, 30, 30, 30, INT_MAX, INT_MIN, INT_MIN, INT_MAX, INT_MAX, INT_MAX,
     BLEND_COPY, 0, BLACK, {DESTINATION_MARK}, {}, {}, NOTHING},
    {"extreme size from the origin", 30, 30, 30, 30, 0, 0, 0, 0, INT_MAX, INT_MAX, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {}, {}, {0, 0, 30, 30}},

    // Per-pixel arithmetic over whole rows.
    {"copy", 190, 2, 190, 2, 0, 0, 0, 0, 190, 2, BLEND_COPY, 0, BLACK,
     {DESTINATION_MARK}, {Rgb(1, 2, 3), Rgb(250, 0, 7)}, {Rgb(1, 2, 3), Rgb(250, 0, 7)}, {0, 0, 190, 2}},
    {"key white: white skipped, (254, 255, 255) copied", 70, 2, 70, 2, 0, 0, 0, 0, 70, 2, BLEND_KEY, 0, WHITE,
     {DESTINATION_MARK}, {WHITE, Rgb(254, 255, 255), Rgb(255, 255, 254)},
     {DESTINATION_MARK, Rgb(254, 255, 255), Rgb(255, 255, 254)}, {0, 0, 70, 2}},
    {"key, short rows", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, BLEND_KEY, 0, WHITE,
     {DESTINATION_MARK}, {WHITE, Rgb(254, 255, 255)}, {DESTINATION_MARK, Rgb(254, 255, 255)}, {0, 0, 21, 2}},
    {"key, rows one pixel longer than a block", 33, 2, 33, 2, 0, 0, 0, 0, 33, 2, BLEND_KEY, 0, WHITE,
     {DESTINATION_MARK}, {WHITE, WHITE, Rgb(1, 255, 255)}, {DESTINATION_MARK, DESTINATION_MARK, Rgb(1, 255, 255)},
     {0, 0, 33, 2}},
    {"key, no byte of the key", 70, 2, 70, 2, 0, 0, 0, 0, 70, 2, BLEND_KEY, 0, BLACK,
     {DESTINATION_MARK}, {Rgb(1, 2, 3)}, {Rgb(1, 2, 3)}, {0, 0, 70, 2}},
    {"key, only the key", 70, 2, 70, 2, 0, 0, 0, 0, 70, 2, BLEND_KEY, 0, Rgb(1, 2, 3),
     {DESTINATION_MARK}, {Rgb(1, 2, 3)}, {DESTINATION_MARK}, {0, 0, 70, 2}},
    {"key needs all three bytes", 190, 1, 190, 1, 0, 0, 0, 0, 190, 1, BLEND_KEY, 0, Rgb(10, 20, 30),
     {DESTINATION_MARK}, {Rgb(10, 20, 30), Rgb(10, 20, 31), Rgb(11, 20, 30), Rgb(10, 21, 30)},
     {DESTINATION_MARK, Rgb(10, 20, 31), Rgb(11, 20, 30), Rgb(10, 21, 30)}, {0, 0, 190, 1}},
    {"alpha 128", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, BLEND_ALPHA, 128, BLACK,
     {Rgb(0, 255, 1)}, {Rgb(255, 0, 0)}, {Rgb(127, 126, 0)}, {0, 0, 21, 2}},
    {"alpha 255 turns 255 into 254", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, BLEND_ALPHA, 255, BLACK,
     {Rgb(0, 0, 0)}, {Rgb(255, 255, 255)}, {Rgb(254, 254, 254)}, {0, 0, 21, 2}},
    {"alpha 0 still darkens", 190, 1, 190, 1, 0, 0, 0, 0, 190, 1, BLEND_ALPHA, 0, BLACK,
     {Rgb(255, 1, 128)}, {Rgb(255, 255, 255)}, {Rgb(254, 0, 127)}, {0, 0, 190, 1}},
    {"alpha outside 0..255 keeps the 32-bit arithmetic", 21, 1, 21, 1, 0, 0, 0, 0, 21, 1, BLEND_ALPHA, 300, BLACK,
     {Rgb(100, 0, 255)}, {Rgb(100, 255, 0)}, {Rgb(99, 42, 211)}, {0, 0, 21, 1}},
    {"alpha key black: any zero byte skips", 70, 2, 70, 2, 0, 0, 0, 0, 70, 2, BLEND_ALPHA_KEY, 255, BLACK,
     {Rgb(100, 100, 100)}, {Rgb(255, 0, 0), Rgb(10, 20, 30), Rgb(0, 5, 5), Rgb(5, 5, 0), Rgb(1, 1, 1)},
     {Rgb(100, 100, 100), Rgb(9, 19, 29), Rgb(100, 100, 100), Rgb(100, 100, 100), Rgb(0, 0, 0)}, {0, 0, 70, 2}},
    {"alpha key, short rows", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, BLEND_ALPHA_KEY, 255, BLACK,
     {Rgb(100, 100, 100)}, {Rgb(255, 0, 0), Rgb(10, 20, 30)}, {Rgb(100, 100, 100), Rgb(9, 19, 29)}, {0, 0, 21, 2}},
    {"alpha key, no byte of the key", 70, 2, 70, 2, 0, 0, 0, 0, 70, 2, BLEND_ALPHA_KEY, 128, BLACK,
     {Rgb(0, 255, 1)}, {Rgb(255, 1, 1)}, {Rgb(127, 127, 0)}, {0, 0, 70, 2}},
    {"alpha key, only the key", 70, 2, 70, 2, 0, 0, 0, 0, 70, 2, BLEND_ALPHA_KEY, 128, Rgb(7, 8, 9),
     {DESTINATION_MARK}, {Rgb(7, 8, 9)}, {DESTINATION_MARK}, {0, 0, 70, 2}},
    {"add 255", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, BLEND_ADD, 255, BLACK,
     {Rgb(200, 10, 255)}, {Rgb(200, 100, 0)}, {Rgb(255, 109, 255)}, {0, 0, 21, 2}},
    {"add 128", 190, 1, 190, 1, 0, 0, 0, 0, 190, 1, BLEND_ADD, 128, BLACK,
     {Rgb(10, 250, 0)}, {Rgb(100, 20, 255)}, {Rgb(60, 255, 127)}, {0, 0, 190, 1}},
    {"add with negative alpha keeps the 32-bit arithmetic", 21, 1, 21, 1, 0, 0, 0, 0, 21, 1, BLEND_ADD, -256,
     BLACK, {Rgb(50, 0, 0)}, {Rgb(100, 0, 1)}, {Rgb(206, 0, 255)}, {0, 0, 21, 1}},
    {"sub 255", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, BLEND_SUB, 255, BLACK,
     {Rgb(100, 50, 0)}, {Rgb(100, 100, 0)}, {Rgb(1, 0, 0)}, {0, 0, 21, 2}},
    {"sub 128", 190, 1, 190, 1, 0, 0, 0, 0, 190, 1, BLEND_SUB, 128, BLACK,
     {Rgb(200, 49, 255)}, {Rgb(100, 100, 255)}, {Rgb(150, 0, 128)}, {0, 0, 190, 1}},
    {"mode 7 writes nothing", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, 7, 255, BLACK, {DESTINATION_MARK}, {WHITE}, {},
     NOTHING},
    {"mode -1 writes nothing", 21, 2, 21, 2, 0, 0, 0, 0, 21, 2, -1, 255, BLACK, {DESTINATION_MARK}, {WHITE}, {},
     NOTHING},
    {"blend inside a clipped block", 21, 3, 190, 3, 4, 1, 100, 0, 30, 30, BLEND_SUB, 255, BLACK,
     {Rgb(100, 50, 0)}, {Rgb(100, 100, 0)}, {Rgb(1, 0, 0)}, {4, 1, 21, 3}},
};

// Each entry gets two new canvases, so no pixels or settings carry over from the one before. The
// first wrong pixel ends the whole test, and the trace names the entry it belongs to.
TEST(CanvasBlit, ModesAndClipping) {
    for (const BlitCase& c : BLIT_CASES) {
        SCOPED_TRACE(c.what);
        Canvas destination, source;
        destination.Create(c.destinationWidth, c.destinationHeight);
        source.Create(c.sourceWidth, c.sourceHeight);
        // Clipping entries leave `source` empty and get marked pixels, which show by their colour
        // the place they came from. Arithmetic entries give their own colours.
        bool marked = c.source.empty();
        // The colours repeat along x and are the same in each row. An entry needs at least one
        // destination colour, or the remainder would divide by zero.
        Fill(destination, [&](int x, int) { return c.destination[x % c.destination.size()]; });
        Fill(source, [&](int x, int y) { return marked ? Mark(x, y) : c.source[x % c.source.size()]; });
        destination.MoveTo(c.x, c.y);
        // Must follow Create, which sets the colour to white. BLEND_KEY skips a pixel only if all
        // three bytes match this colour, while BLEND_ALPHA_KEY skips it if any one byte matches
        // its own channel: with a black key, (255, 0, 0) is skipped.
        destination.SetColor(c.key.r, c.key.g, c.key.b);
        destination.blendMode = c.mode;
        // The expected alpha results fit (source * alpha + destination * (255 - alpha)) >> 8 with
        // the low byte kept. For alpha 128, 255 over 0 gives 32640 >> 8 = 127. For alpha 300, 255
        // over 0 gives 76500 >> 8 = 298, stored as 42. Because the shift divides by 256 and not
        // 255, even alpha 0 turns 255 into 254.
        destination.alpha = c.alpha;

        // Clipping moves both sides together. A 20 x 20 block at (-10, -5) loses 10 columns and 5
        // rows, so the box is 10 x 15 and its first pixel comes from source (10, 5). With source x
        // = -5, source column 0 lands on destination column 5. For BLEND_ADD the table expects
        // destination + (source * alpha >> 8), held at 255: 200 + 199 becomes 255. BLEND_SUB
        // subtracts the same product and stops at 0: 50 - 99 becomes 0.
        destination.Blit(source, c.sourceX, c.sourceY, c.width, c.height);

        for (int y = 0; y < destination.height; y++) {
            for (int x = 0; x < destination.width; x++) {
                bool inside = x >= c.changed.left && x < c.changed.right && y >= c.changed.top && y < c.changed.bottom;
                int sx = x - c.x + c.sourceX, sy = y - c.y + c.sourceY;
                // Expected colours are picked by source column, so they stay in step with the
                // source pattern when the block is shifted. The entries for modes 7 and -1 have no
                // expected colours; their box is empty, so that branch is not reached and nothing
                // is divided by zero.
                Bgr expected = !inside ? c.destination[x % c.destination.size()]
                               : marked ? Mark(sx, sy)
                                        : c.expected[sx % c.expected.size()];
                Bgr got = Get(destination, x, y);
                ASSERT_EQ(got, expected) << "pixel " << x << "," << y << ": expected " << Show(expected) << ", got "
                                         << Show(got);
            }
        }
        // Catches a block loop that writes past the last pixel of a row, which the pixel
        // comparison above can't see.
        ExpectPaddingKept(destination);
        EXPECT_EQ(destination.x, c.x) << "drawing position unchanged";
        EXPECT_EQ(destination.y, c.y);
        EXPECT_EQ(destination.blendMode, c.mode);
        EXPECT_EQ(destination.alpha, c.alpha);
    }
}

// Within one row of one canvas the pixels go left to right, each reading what the one before
// wrote: shifting a row right by one repeats its first pixel.
TEST(CanvasBlit, OverlapWithinARowFollowsThePixelOrder) {
    Canvas c;
    c.Create(40, 2);
    Fill(c, [](int x, int y) { return Mark(x, y); });
    c.MoveTo(1, 0);
    c.blendMode = BLEND_COPY;
    // 39 columns starting at 1 just fill the row of 40, so nothing is clipped. A copy that first
    // saved its source would leave Mark(4, 0) at x = 5; here pixel 1 takes pixel 0, pixel 2 takes
    // the new pixel 1, and so on.
    c.Blit(c, 0, 0, 39, 1);
    for (int x = 0; x < 40; x++) ASSERT_EQ(Get(c, x, 0), Mark(0, 0)) << "pixel " << x;
    // The block is one row high, so row 1 has to stay as filled.
    EXPECT_EQ(Get(c, 5, 1), Mark(5, 1));
}

// Rows go from the top of the block down, each reading what the rows above wrote: shifting a
// canvas down by one row onto itself repeats its top row, in every mode's row loop.
TEST(CanvasBlit, OverlapAcrossRowsFollowsTheRowOrder) {
    for (int mode : {BLEND_COPY, BLEND_KEY, BLEND_ALPHA, BLEND_ADD}) {
        Canvas c;
        c.Create(70, 4);
        Fill(c, [](int x, int y) { return Mark(x, y); });
        c.MoveTo(0, 1);
        c.blendMode = mode;
        c.alpha = 255;
        c.SetColor(1, 1, 1);  // a key no marked pixel has
        // Row 1 takes row 0, row 2 takes the new row 1, and row 3 the new row 2. Working from the
        // bottom up would shift the picture instead of repeating its top row.
        c.Blit(c, 0, 0, 70, 3);
        Canvas expected;
        expected.Create(70, 4);
        Fill(expected, [](int x, int y) { return Mark(x, y); });
        expected.MoveTo(0, 1);
        expected.blendMode = mode;
        expected.alpha = 255;
        expected.SetColor(1, 1, 1);
        for (int row = 0; row < 3; row++) {  // one row at a time: nothing can overlap
            expected.MoveTo(0, row + 1);
            // The same three steps as separate calls, top row first, so each one reads a row that
            // is already finished. This gives the reference for the single call above.
            expected.Blit(expected, 0, row, 70, 1);
        }
        for (int y = 0; y < 4; y++)
            for (int x = 0; x < 70; x++)
                ASSERT_EQ(Get(c, x, y), Get(expected, x, y)) << "mode " << mode << " pixel " << x << "," << y;
        // Copy and key carry the top row down unchanged, so a fixed value can be checked. Alpha
        // and add change the bytes at each step: by the table's arithmetic, alpha 255 takes the
        // blue 9 to 8, 7 and then 6 in row 3. For those modes this repeats the comparison made in
        // the loop.
        EXPECT_EQ(Get(c, 9, 3), mode == BLEND_COPY || mode == BLEND_KEY ? Mark(9, 0) : Get(expected, 9, 3));
    }
}

// `released` still reports 20 x 20 after Release while `never` has size 0, so a test of the size
// alone would not stop a blit with the first. Both are used as source and as destination.
TEST(CanvasBlit, CanvasesWithoutPixelsTakePartInNothing) {
    Canvas live, released, never;
    live.Create(20, 20);
    released.Create(20, 20);
    released.Release();
    Fill(live, [](int x, int y) { return Mark(x, y); });
    // BLEND_GDI is among them because it goes through the platform's block copy and not through
    // the pixel loops.
    for (int mode : {BLEND_GDI, BLEND_COPY, BLEND_ALPHA, BLEND_SUB}) {
        live.blendMode = released.blendMode = never.blendMode = mode;
        live.Blit(released, 0, 0, 20, 20);
        live.Blit(never, 0, 0, 20, 20);
        released.Blit(live, 0, 0, 20, 20);
        never.Blit(live, 0, 0, 20, 20);
    }
    EXPECT_EQ(Get(live, 7, 9), Mark(7, 9));
}

// ---- darkening and pixel addresses --------------------------------------------------------

class CurrentCanvas : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so slot 5 and currentCanvas don't leak into the next
    // test.
    void TearDown() override {
        canvases[5].Release();
        currentCanvas = 0;
    }
    // DarkenRect, DarkenAll and PixelAt take no canvas, so the tests need a slot of the table.
    // Each test has to set currentCanvas to 5 itself.
    Canvas& canvas = canvases[5];
};

// On the 37 x 5 canvas below, red runs through the whole range and wraps once, as 36 * 7 + 4 = 256
// becomes 0. Green stays at 219 or more and blue at 144 or less.
Bgr Varied(int x, int y) { return Rgb(uint8_t(x * 7 + y), uint8_t(255 - x), uint8_t(x * y)); }

// Each channel is subtracted on its own and stops at 0: 200 less 150 is 50, 100 less 150 is 0.
Bgr Darkened(Bgr p, Bgr by) {
    auto sub = [](uint8_t a, uint8_t b) { return uint8_t(a > b ? a - b : 0); };
    return Bgr{sub(p.b, by.b), sub(p.g, by.g), sub(p.r, by.r)};
}

TEST_F(CurrentCanvas, DarkenRectSubtractsTheColourInsideTheRectOnly) {
    struct Case { int left, top, right, bottom; Box darkened; };
    // The rectangle excludes its right and bottom and is cut to the canvas: (20, 3, 100, 100)
    // darkens (20, 3) up to (37, 5). Reversed edges, as in (30, 0, 20, 5), are not swapped and
    // darken nothing.
    const Case cases[] = {
        {-5, -5, 3, 2, {0, 0, 3, 2}},     {10, 10, 10, 20, NOTHING},       {0, 0, 37, 5, {0, 0, 37, 5}},
        {2, 1, 30, 4, {2, 1, 30, 4}},     {20, 3, 100, 100, {20, 3, 37, 5}}, {-100, -100, 100, 100, {0, 0, 37, 5}},
        {30, 0, 20, 5, NOTHING},          {37, 0, 40, 5, NOTHING},          {0, 5, 37, 9, NOTHING},
        {-9, 0, -1, 5, NOTHING},          {INT_MIN, INT_MIN, INT_MAX, INT_MAX, {0, 0, 37, 5}},
        {INT_MAX, INT_MAX, INT_MIN, INT_MIN, NOTHING},
    };
    // Against Varied these amounts cover the three situations: green never reaches 0, blue always
    // does, and red does so in some pixels.
    const Bgr colour = Rgb(150, 60, 200);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top) + "," + std::to_string(c.right) + "," +
                     std::to_string(c.bottom));
        // Each case starts again from a new surface, as the one before has darkened it. SetColor
        // has to come after Create, which puts the colour back to white.
        canvas.Create(37, 5);
        Fill(canvas, Varied);
        canvas.SetColor(colour.r, colour.g, colour.b);
        currentCanvas = 5;
        DarkenRect(c.left, c.top, c.right, c.bottom);
        for (int y = 0; y < 5; y++) {
            for (int x = 0; x < 37; x++) {
                bool inside = x >= c.darkened.left && x < c.darkened.right && y >= c.darkened.top &&
                              y < c.darkened.bottom;
                Bgr expected = inside ? Darkened(Varied(x, y), colour) : Varied(x, y);
                ASSERT_EQ(Get(canvas, x, y), expected) << "pixel " << x << "," << y << ": expected " << Show(expected)
                                                       << ", got " << Show(Get(canvas, x, y));
            }
        }
        ExpectPaddingKept(canvas);
    }
}

TEST_F(CurrentCanvas, DarkenAllCoversTheWholeCanvas) {
    canvas.Create(2000, 3);
    Fill(canvas, [](int, int) { return Rgb(200, 100, 160); });
    canvas.SetColor(150, 150, 150);
    currentCanvas = 5;
    DarkenAll();
    // 200, 100 and 160 less 150 give 50, 0 and 10, so the middle channel also checks the stop at
    // 0.
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 2000; x++) ASSERT_EQ(Get(canvas, x, y), Rgb(50, 0, 10)) << "pixel " << x << "," << y;
    EXPECT_EQ(canvas.red, 150) << "colour unchanged";
}

TEST_F(CurrentCanvas, PixelAtFollowsTheBottomUpLayout) {
    canvas.Create(190, 7);
    currentCanvas = 5;
    // The bottom row, y = 6, is first in memory. Each row above it lies 572 bytes further on: 190
    // * 3 = 570, rounded up to a multiple of 4.
    EXPECT_EQ(PixelAt(0, 6), canvas.bits);
    EXPECT_EQ(PixelAt(0, 5), canvas.bits + 572);
    EXPECT_EQ(PixelAt(3, 0), canvas.bits + 6 * 572 + 9);
    // 640 and 2000 give multiples of 4 as they are, 190 is rounded from 570 to 572, and 1 from 3
    // to 4.
    for (auto [width, rowLength] : {std::pair{640, 1920}, std::pair{2000, 6000}, std::pair{190, 572}, std::pair{1, 4}}) {
        EXPECT_EQ(RowLength(width), rowLength) << width;
    }
}

TEST_F(CurrentCanvas, PixelWorkWithoutPixelMemoryDoesNothing) {
    currentCanvas = 5;  // never created
    EXPECT_EQ(PixelAt(0, 0), nullptr);
    DarkenAll();
    DarkenRect(0, 0, 10, 10);
    canvas.Create(10, 10);
    // A released slot must behave like one that was never created, although it keeps its size of
    // 10 x 10.
    canvas.Release();
    EXPECT_EQ(PixelAt(0, 0), nullptr);
    DarkenAll();
    // One below the first slot and one past the last: the index has to be checked before the table
    // is read.
    for (int outside : {-1, CANVAS_COUNT}) {
        currentCanvas = outside;
        EXPECT_EQ(PixelAt(0, 0), nullptr);
        DarkenAll();
        PrintFormat("%d", 1);
    }
}

}  // namespace

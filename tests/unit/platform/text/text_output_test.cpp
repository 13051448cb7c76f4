// tests/unit/platform/text/text_output_test.cpp -- CreateFontA and TextOutA: cells, coverage, faces, bad bytes
#include "platform/testing.h"
#include "platform/win32.h"
#include "text_surface.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

namespace {

const char* const MINCHO = "ＭＳ 明朝";
const char* const GOTHIC = "ＭＳ ゴシック";

// Cell of a line drawn in OPAQUE mode: the filled background is exactly the cells.
Box OpaqueCells(const char* face, int fontHeight, const char* text) {
    TextSurface s(1200, 200);
    s.FillColor(0, 0, 255);
    SetBkMode(s.dc, OPAQUE);
    std::vector<uint8_t> before = s.Pixels();
    s.Print(face, fontHeight, 20, 30, text, -1, RGB(0, 0, 0));
    return ChangedBox(s, before);
}

struct CellCase {
    const char* text;
    int halfWidth;   // characters one half em wide
    int fullWidth;   // characters one em wide
};

// Every height the game uses and those between: the cell is exactly the font height high, each
// half-width character advances half an em rounded up, and each full-width one two of those
// (at odd heights one pixel more than the em, as GDI spaces these monospaced faces).
TEST(TextCells, HeightsAndAdvancesOfTheFixedPitchFaces) {
    const CellCase lines[] = {
        {"AAAA", 4, 0},
        {"ああああ", 0, 4},
        {"間違いの箇所をLet`s Click !", 13, 7},
        {"プログラム： solvarine", 10, 6},
        {"　 監督 　： solvarine", 12, 5},
    };
    for (const char* face : {MINCHO, GOTHIC}) {
        for (int height : {12, 13, 15, 17, 20, 25, 30, 45, 50, 60, 70}) {
            for (const CellCase& line : lines) {
                SCOPED_TRACE(std::string("height ") + std::to_string(height) + " line " +
                             std::to_string(&line - lines) + (face == MINCHO ? " Mincho" : " Gothic"));
                Box cells = OpaqueCells(face, height, line.text);
                int half = (height + 1) / 2;
                EXPECT_EQ(cells.top, 30);
                EXPECT_EQ(cells.bottom, 30 + height);
                EXPECT_EQ(cells.left, 20);
                EXPECT_EQ(cells.right, 20 + (2 * line.fullWidth + line.halfWidth) * half);
            }
        }
    }
}

// A negative height is the em height; the MS faces have no internal leading, so it is the cell too.
TEST(TextCells, NegativeHeightIsTheEmOfTheSameCell) {
    Box positive = OpaqueCells(GOTHIC, 30, "済み");
    Box negative = OpaqueCells(GOTHIC, -30, "済み");
    EXPECT_EQ(Describe(negative), Describe(positive));
}

// The ink of every line stays inside its cells.
TEST(TextInk, LiesInsideTheCellsAndFillsThem) {
    struct InkCase {
        const char* face;
        int height;
        const char* text;
        int cellWidth;
    } cases[] = {
        {MINCHO, 70, "ヌビラテオ", 350},
        {MINCHO, 50, "ステージ　クリア！", 450},
        {MINCHO, 20, "（似たものが既にあったらごめんなさい。）", 400},
        {MINCHO, 20, "(クリックすると戻ります。)", 260},
        {MINCHO, 30, "～スタッフ～", 180},
        {GOTHIC, 50, "済", 50},
        {GOTHIC, 12, "済", 12},
        {MINCHO, 60, "完", 60},
    };
    for (const InkCase& c : cases) {
        SCOPED_TRACE(std::string("height ") + std::to_string(c.height) + " width " + std::to_string(c.cellWidth));
        TextSurface s(700, 200);
        s.FillPattern();
        std::vector<uint8_t> before = s.Pixels();
        ASSERT_TRUE(s.Print(c.face, c.height, 40, 60, c.text));
        Box ink = ChangedBox(s, before);
        ASSERT_FALSE(ink.Empty());
        EXPECT_GE(ink.left, 40) << Describe(ink);
        EXPECT_LE(ink.right, 40 + c.cellWidth) << Describe(ink);
        EXPECT_GE(ink.top, 60) << Describe(ink);
        EXPECT_LE(ink.bottom, 60 + c.height) << Describe(ink);
    }
    // Kana and kanji fill their cells from top to bottom: the baseline is neither at the top of the
    // cell nor at its bottom.
    for (int height : {12, 20, 30, 50, 70}) {
        TextSurface s(400, 200);
        std::vector<uint8_t> before = s.Pixels();
        s.Print(GOTHIC, height, 10, 20, "プ箇、");
        Box ink = ChangedBox(s, before);
        EXPECT_LE(ink.top, 20 + height / 10) << "height " << height;
        EXPECT_GE(ink.bottom, 20 + height - height / 10) << "height " << height;
    }
}

// Pixels the glyphs cover fully get exactly the text colour, partly covered ones a blend of the
// old pixel and the text colour, and all others keep what was there.
TEST(TextInk, CoverageBlendsTheTextColourOverWhatWasThere) {
    TextSurface s(500, 100);
    s.FillPattern();
    std::vector<uint8_t> before = s.Pixels();
    const uint8_t text[3] = {30, 220, 250};   // blue, green, red
    s.Print(MINCHO, 40, 5, 10, "間違いの箇所", -1, RGB(text[2], text[1], text[0]));
    int exact = 0, blended = 0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* now = s.At(x, y);
            const uint8_t* was = before.data() + (now - s.bits);
            if (std::memcmp(now, was, 3) == 0) continue;
            if (std::memcmp(now, text, 3) == 0) {
                ++exact;
                continue;
            }
            ++blended;
            for (int c = 0; c < 3; ++c) {
                int low = std::min(was[c], text[c]), high = std::max(was[c], text[c]);
                ASSERT_TRUE(now[c] >= low && now[c] <= high)
                    << "pixel (" << x << ", " << y << ") channel " << c << ": expected between " << low
                    << " and " << high << ", got " << int(now[c]);
            }
        }
    }
    EXPECT_GT(exact, 500);     // the strokes of a 40-pixel line have solid cores
    EXPECT_GT(blended, 100);   // and antialiased edges
}

TEST(TextInk, OpaqueFillsTheCellsWhiteTransparentLeavesThem) {
    TextSurface s(300, 60);
    s.FillColor(0, 0, 0);
    SetBkMode(s.dc, OPAQUE);
    s.Print(GOTHIC, 20, 10, 10, "A B", -1, RGB(0, 0, 0));
    const uint8_t* gap = s.At(21, 12);   // inside the space between the letters
    EXPECT_EQ(gap[0] + gap[1] + gap[2], 3 * 255);
    SetBkMode(s.dc, TRANSPARENT);
    s.FillColor(0, 0, 0);
    std::vector<uint8_t> before = s.Pixels();
    s.Print(GOTHIC, 20, 10, 10, "A B", -1, RGB(0, 0, 0));
    EXPECT_EQ(ChangedCount(s, before), 0);
}

// The count is the length: bytes after it are never drawn, and a NUL inside it is no terminator.
TEST(TextOutput, DrawsExactlyCountBytes) {
    TextSurface a(300, 60), b(300, 60);
    a.Print(GOTHIC, 20, 0, 0, "ABCDEF", 3);
    b.Print(GOTHIC, 20, 0, 0, "ABC");
    EXPECT_EQ(a.Pixels(), b.Pixels());
    TextSurface c(300, 60);
    std::vector<uint8_t> blank = c.Pixels();
    EXPECT_TRUE(c.Print(GOTHIC, 20, 0, 0, "AB", 0));
    EXPECT_EQ(ChangedCount(c, blank), 0);
}

TEST(TextOutput, RefusesNullStringNegativeCountAndBadDc) {
    TextSurface s(100, 40);
    HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0x31, GOTHIC);
    SelectObject(s.dc, font);
    EXPECT_FALSE(TextOutA(s.dc, 0, 0, nullptr, 3));
    EXPECT_FALSE(TextOutA(s.dc, 0, 0, "abc", -1));
    EXPECT_FALSE(TextOutA(nullptr, 0, 0, "abc", 3));
    EXPECT_FALSE(TextOutA(reinterpret_cast<HDC>(font), 0, 0, "abc", 3));   // a font is no DC
    SelectObject(s.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// Every HFONT is a GDI object of its own, whatever the layer shares behind it.
TEST(TextFonts, EachCreateFontIsItsOwnObjectUntilDeleted) {
    int before = PlatformLiveGdiObjectCount();
    HFONT fonts[3];
    for (HFONT& font : fonts) font = CreateFontA(30, 0, 0, 0, FW_NORMAL, 0, 0, 0, 1, 0, 0, 2, 0x31, MINCHO);
    EXPECT_NE(fonts[0], fonts[1]);
    EXPECT_NE(fonts[1], fonts[2]);
    EXPECT_EQ(PlatformLiveGdiObjectCount(), before + 3);
    for (HFONT font : fonts) EXPECT_TRUE(DeleteObject(font));
    EXPECT_EQ(PlatformLiveGdiObjectCount(), before);
}

// A face this system does not have still draws: fontconfig's best Japanese font stands in.
TEST(TextFonts, UnknownFacesStillDraw) {
    const char* faces[] = {"No Such Face", "", "ＭＳ 明朝 の 偽物", "\x81", "MS GOTHIC",
                           "A face name far longer than the thirty-one bytes a face may have"};
    for (const char* face : faces) {
        TextSurface s(400, 60);
        std::vector<uint8_t> blank = s.Pixels();
        EXPECT_TRUE(s.Print(face, 30, 5, 5, "残りの間違いは"));
        EXPECT_GT(ChangedCount(s, blank), 200) << "face " << face;
    }
    // The Latin names of the MS faces are the same faces.
    TextSurface latin(400, 60), native(400, 60);
    latin.Print("MS Mincho", 30, 5, 5, "残りの間違いは");
    native.Print(MINCHO, 30, 5, 5, "残りの間違いは");
    EXPECT_EQ(latin.Pixels(), native.Pixels());
}

TEST(TextFonts, BoldIsHeavierItalicLeansAndBothStayInTheirCells) {
    auto ink = [](int weight, DWORD italic, Box* box) {
        TextSurface s(300, 60);
        std::vector<uint8_t> blank = s.Pixels();
        HFONT font = CreateFontA(30, 0, 0, 0, weight, italic, 0, 0, DEFAULT_CHARSET, 0, 0, PROOF_QUALITY, 0x31, GOTHIC);
        HGDIOBJ previous = SelectObject(s.dc, font);
        SetTextColor(s.dc, RGB(255, 255, 255));
        TextOutA(s.dc, 10, 10, "済ヌ", 4);
        SelectObject(s.dc, previous);
        DeleteObject(font);
        *box = ChangedBox(s, blank);
        return ChangedCount(s, blank);
    };
    Box normal, bold, italic;
    int normalInk = ink(FW_NORMAL, FALSE, &normal);
    EXPECT_GT(ink(FW_BOLD, FALSE, &bold), normalInk + normalInk / 10);
    ink(FW_NORMAL, TRUE, &italic);
    EXPECT_GT(italic.right, normal.right);   // the tops of the glyphs lean to the right
    for (const Box& b : {normal, bold, italic}) {
        EXPECT_GE(b.top, 10) << Describe(b);
        EXPECT_LE(b.bottom, 40) << Describe(b);
    }
}

TEST(TextFonts, WithoutAnyFontFileNothingIsDrawn) {
    PlatformSetFontsUnavailable(true);
    TextSurface s(400, 60);
    std::vector<uint8_t> blank = s.Pixels();
    EXPECT_TRUE(s.Print(MINCHO, 30, 5, 5, "ヌビラテオ"));
    EXPECT_TRUE(s.Print("Other", 30, 5, 5, "ヌビラテオ"));
    EXPECT_EQ(ChangedCount(s, blank), 0);
    PlatformSetFontsUnavailable(false);
    EXPECT_TRUE(s.Print(MINCHO, 30, 5, 5, "ヌビラテオ"));
    EXPECT_GT(ChangedCount(s, blank), 200);
}

// Bytes placed at the very end of readable memory, the next page unmapped: reading one byte past
// the count would fault.
class GuardedBytes {
public:
    explicit GuardedBytes(const std::string& bytes) {
        long page = sysconf(_SC_PAGESIZE);
        base_ = static_cast<char*>(mmap(nullptr, size_t(2 * page), PROT_READ | PROT_WRITE,
                                        MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        size_ = size_t(2 * page);
        mprotect(base_ + page, size_t(page), PROT_NONE);
        data_ = base_ + page - bytes.size();
        std::memcpy(data_, bytes.data(), bytes.size());
    }
    ~GuardedBytes() { munmap(base_, size_); }
    const char* data() const { return data_; }

private:
    char* base_ = nullptr;
    size_t size_ = 0;
    char* data_ = nullptr;
};

// Invalid code page 932 bytes draw as the default glyph or nothing; the valid text before them
// draws as it would alone, and nothing past the count is read.
TEST(TextOutput, InvalidCodePageBytesNeverReadPastTheCount) {
    struct BadCase {
        const char* name;
        std::string bytes;
        size_t validPrefix;   // bytes at the start that draw as they would on their own
    } cases[] = {
        {"lone lead byte at the end", "AB\x82", 2},
        {"kanji then a cut kanji", "\x8D\xCF\x82", 2},
        {"0x80", "AB\x80", 2},
        {"0xFD 0xFE 0xFF", "AB\xFD\xFE\xFF", 2},
        {"lead byte then an invalid trail", "AB\x81\x20X", 2},
        {"only a lead byte", "\x81", 0},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        GuardedBytes guarded(c.bytes);
        TextSurface s(400, 60);
        EXPECT_TRUE(TextOutA(s.dc, 0, 0, guarded.data(), 0));
        EXPECT_TRUE(s.Print(GOTHIC, 20, 0, 0, guarded.data(), int(c.bytes.size())));
        if (c.validPrefix == 0) continue;
        TextSurface alone(400, 60);
        alone.Print(GOTHIC, 20, 0, 0, c.bytes.c_str(), int(c.validPrefix));
        // Compare the columns of the valid prefix (20 pixels: two half-width characters).
        for (int y = 0; y < 60; ++y) {
            ASSERT_EQ(std::memcmp(s.At(0, y), alone.At(0, y), 3 * 20), 0) << "row " << y;
        }
    }
}

// Random bytes, heavy in lead bytes, at random places and sizes: never a crash, never a read
// past the count (the bytes end at an unmapped page), and only pixels inside the cells change.
TEST(TextOutput, RandomBytesStayInTheirCells) {
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    const unsigned char interesting[] = {0x81, 0x82, 0x9F, 0xE0, 0xFC, 0x40, 0x7F, 0x80, 0xA0, 0xFD, 0xFF, 0x00};
    for (int round = 0; round < 300; ++round) {
        std::string bytes(next(24), '\0');
        for (char& b : bytes) {
            b = char(next(2) ? interesting[next(sizeof interesting)] : next(256));
        }
        GuardedBytes guarded(bytes);
        TextSurface s(160, 60);
        s.FillPattern();
        std::vector<uint8_t> before = s.Pixels();
        int height = 8 + int(next(40)), x = int(next(200)) - 40, y = int(next(80)) - 20;
        ASSERT_TRUE(s.Print(round % 2 ? MINCHO : GOTHIC, height, x, y, guarded.data(), int(bytes.size())));
        Box ink = ChangedBox(s, before);
        if (ink.Empty()) continue;
        EXPECT_GE(ink.left, std::max(0, x - 2)) << "round " << round;
        EXPECT_GE(ink.top, std::max(0, y)) << "round " << round;
        EXPECT_LE(ink.bottom, y + height) << "round " << round;
        EXPECT_LE(ink.right, x + int(bytes.size()) * height + 2) << "round " << round;
    }
}

// Text half outside the surface draws the part inside exactly as an unclipped drawing would.
TEST(TextOutput, ClipsToTheSurface) {
    TextSurface big(300, 140);   // holds the whole line, drawn at (50, 50)
    big.Print(MINCHO, 50, 50, 50, "済ヌビ");
    const int places[][2] = {{-30, -20}, {-80, 10}, {20, -45}, {-10, 35}, {60, 10}};
    for (const auto& place : places) {
        SCOPED_TRACE("at " + std::to_string(place[0]) + ", " + std::to_string(place[1]));
        TextSurface small(100, 40);
        EXPECT_TRUE(small.Print(MINCHO, 50, place[0], place[1], "済ヌビ"));
        for (int y = 0; y < small.height; ++y) {
            for (int x = 0; x < small.width; ++x) {
                int bx = x - place[0] + 50, by = y - place[1] + 50;
                uint8_t expected[3] = {0, 0, 0};
                if (bx >= 0 && bx < big.width && by >= 0 && by < big.height) std::memcpy(expected, big.At(bx, by), 3);
                ASSERT_EQ(std::memcmp(small.At(x, y), expected, 3), 0) << "pixel " << x << ", " << y;
            }
        }
    }
    // Far outside on every side: nothing drawn, nothing touched.
    TextSurface s(100, 40);
    std::vector<uint8_t> blank = s.Pixels();
    const int far[][2] = {{-100000, 0}, {100000, 0}, {0, -100000}, {0, 100000}, {-2147483000, 5}, {2147483000, 5}};
    for (const auto& at : far) EXPECT_TRUE(s.Print(MINCHO, 50, at[0], at[1], "済ヌビ"));
    EXPECT_EQ(ChangedCount(s, blank), 0);
}

// The glyph cache changes the cost, never the pixels.
TEST(TextCache, DrawingWithoutTheCacheGivesTheSamePixels) {
    TextSurface cached(640, 120), uncached(640, 120);
    cached.FillPattern();
    uncached.FillPattern();
    const char* line = "このヌビラテオゲームは、普通のそれと違い、３枚の絵を";
    cached.Print(MINCHO, 20, 50, 10, line);
    cached.Print(GOTHIC, 50, 50, 40, "済 済");
    PlatformSetGlyphCacheEnabled(false);
    uncached.Print(MINCHO, 20, 50, 10, line);
    uncached.Print(GOTHIC, 50, 50, 40, "済 済");
    PlatformSetGlyphCacheEnabled(true);
    EXPECT_EQ(cached.Pixels(), uncached.Pixels());
}

}  // namespace

int GameFrame() { return 0; }

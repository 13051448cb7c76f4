// tests/windows/text_probe.cpp -- draws the game's texts, and hostile byte strings, as the game
// draws text, and writes each drawing as PPM
//
//     text_probe OUT_DIR
//
// Built twice from this one source: on Linux against our layer and for Windows with MinGW-w64,
// run under Wine, so that tests/windows/probe_crosscheck.sh can compare the two text renderers
// case by case. Each case is one TextOutA call in a font made as Canvas::SetFont makes it, on a
// 24-bit top-down DIB section filled with the case's background, written to OUT_DIR/<name>.ppm.
// Output, one line a case: <name>\t<width>x<height>. Then one line a face name given to CreateFontA
// at the length limit: face-<bytes>-<what>\t<the name the font holds, as UTF-16 units in hex>;
// on a Japanese system the Windows probe also reads the name the system's own CreateFontA keeps,
// and adds it to the line when it is another.
#include "platform/win32.h"
#include "probe_ppm.h"
#ifndef _WIN32
#include "platform/testing.h"
#include "platform/text/codepage.h"
#endif

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int WIDTH = 640;
constexpr int MARGIN = 8;

const char* const MINCHO = "\x82\x6c\x82\x72 \x96\xbe\x92\xa9";        // "ＭＳ 明朝" in code page 932
const char* const GOTHIC = "\x82\x6c\x82\x72 \x83\x53\x83\x56\x83\x62\x83\x4e";   // "ＭＳ ゴシック"

struct Case {
    const char* name;
    const char* face;
    int height;
    COLORREF text;
    COLORREF ground;
    const char* bytes;   // code page 932 (this file is compiled as such)
    int weight = FW_NORMAL;
};

const COLORREF WHITE = RGB(255, 255, 255), BLACK = RGB(0, 0, 0);

const Case CASES[] = {
    // The game's texts, in the faces, sizes and colours it draws them in.
    {"title", MINCHO, 70, WHITE, BLACK, "ヌビラテオ"},
    {"title-shadow", MINCHO, 70, RGB(100, 100, 100), BLACK, "ヌビラテオ"},
    {"start-lit", MINCHO, 30, WHITE, RGB(150, 150, 150), "スタート"},
    {"rules-label", MINCHO, 30, WHITE, BLACK, "ルール"},
    {"rules-heading", MINCHO, 50, WHITE, BLACK, "ルール"},
    {"rules-1", MINCHO, 20, WHITE, BLACK, "このヌビラテオゲームは、普通のそれと違い、３枚の絵を"},
    {"rules-2", MINCHO, 20, WHITE, BLACK, "使用します。その３枚の絵すべてにおいて違う箇所をさがす"},
    {"rules-5", MINCHO, 20, WHITE, BLACK, "とりあえず、一度プレイしてみれば、どんなものか分かると"},
    {"rules-7", MINCHO, 20, WHITE, BLACK, "　　　　　間違いの箇所をLet`s Click !"},
    {"rules-8", MINCHO, 20, WHITE, BLACK, "(クリックすると戻ります。)"},
    {"remaining", MINCHO, 30, WHITE, BLACK, "残りの間違いは　3　つです。"},
    {"heading", MINCHO, 30, WHITE, BLACK, "ステージ１"},
    {"clear", MINCHO, 50, WHITE, BLACK, "ステージ　クリア！"},
    {"ending-1", MINCHO, 30, WHITE, BLACK, "ゲームクリア！！"},
    {"ending-9", MINCHO, 30, WHITE, BLACK, "　 企画 　： solvarine"},
    {"end-mark", MINCHO, 60, WHITE, BLACK, "完"},
    {"mark-15", GOTHIC, 15, BLACK, WHITE, "済済"},
    {"mark-20", GOTHIC, 20, BLACK, WHITE, "済済"},
    {"mark-25", GOTHIC, 25, BLACK, WHITE, "済済"},
    {"mark-30", GOTHIC, 30, BLACK, WHITE, "済済"},
    {"mark-50", GOTHIC, 50, BLACK, WHITE, "済済"},
    // Colour against ground: how coverage mixes two colours channel by channel.
    {"mix-mincho-16", MINCHO, 16, RGB(200, 100, 50), RGB(10, 60, 240), "あ漢字Ag"},
    {"mix-mincho-17", MINCHO, 17, RGB(200, 100, 50), RGB(10, 60, 240), "あ漢字Ag"},
    {"mix-gothic-12", GOTHIC, 12, RGB(30, 220, 120), RGB(250, 128, 5), "あ漢字Ag"},
    {"mix-gothic-30", GOTHIC, 30, RGB(30, 220, 120), RGB(250, 128, 5), "あ漢字Ag"},
    {"mix-mincho-30", MINCHO, 30, RGB(255, 255, 255), RGB(128, 128, 128), "あ漢字Ag"},
    {"mincho-30", MINCHO, 30, WHITE, BLACK, "あ漢字Ag"},
    {"grey-mincho-30", MINCHO, 30, RGB(77, 77, 77), RGB(0, 0, 0), "あ漢字Ag"},
    // Sizes around where the faces' own rendering hints change.
    {"mincho-8", MINCHO, 8, WHITE, BLACK, "あ漢字Ag"},
    {"mincho-12", MINCHO, 12, WHITE, BLACK, "あ漢字Ag"},
    {"mincho-15", MINCHO, 15, WHITE, BLACK, "あ漢字Ag"},
    {"mincho-16", MINCHO, 16, WHITE, BLACK, "あ漢字Ag"},
    {"mincho-17", MINCHO, 17, WHITE, BLACK, "あ漢字Ag"},
    {"mincho-24", MINCHO, 24, WHITE, BLACK, "あ漢字Ag"},
    {"gothic-12", GOTHIC, 12, WHITE, BLACK, "あ漢字Ag"},
    {"gothic-16", GOTHIC, 16, WHITE, BLACK, "あ漢字Ag"},
    {"gothic-17", GOTHIC, 17, WHITE, BLACK, "あ漢字Ag"},
    {"gothic-30", GOTHIC, 30, WHITE, BLACK, "あ漢字Ag"},
    // Byte strings that are not valid code page 932, between ASCII letters.
    {"cut-at-end", GOTHIC, 20, WHITE, BLACK, "AB\x82"},
    {"bad-lead-85", GOTHIC, 20, WHITE, BLACK, "A\x85\x40" "B"},
    {"bad-trail-20", GOTHIC, 20, WHITE, BLACK, "A\x81\x20" "B"},
    {"bad-trail-7f", GOTHIC, 20, WHITE, BLACK, "A\x82\x7f" "B"},
    {"bad-trail-ff", GOTHIC, 20, WHITE, BLACK, "A\x82\xff" "B"},
    {"bad-trail-lead", GOTHIC, 20, WHITE, BLACK, "A\x81\x81\x40" "B"},
    {"byte-80", GOTHIC, 20, WHITE, BLACK, "A\x80" "B"},
    {"byte-a0", GOTHIC, 20, WHITE, BLACK, "A\xa0" "B"},
    {"byte-fd", GOTHIC, 20, WHITE, BLACK, "A\xfd" "B"},
    {"byte-fe", GOTHIC, 20, WHITE, BLACK, "A\xfe" "B"},
    {"byte-ff", GOTHIC, 20, WHITE, BLACK, "A\xff" "B"},
    {"lone-lead", GOTHIC, 20, WHITE, BLACK, "\x88"},
    {"unassigned-pair", GOTHIC, 20, WHITE, BLACK, "A\x85\x9f" "B"},
    {"user-defined", GOTHIC, 20, WHITE, BLACK, "A\xf0\x40" "B"},
    {"half-width-kana", GOTHIC, 20, WHITE, BLACK, "A\xb1\xdf" "B"},
    {"nec-row-13", GOTHIC, 20, WHITE, BLACK, "A\x87\x40\x87\x90" "B"},
    {"ibm-extension", GOTHIC, 20, WHITE, BLACK, "A\xfa\x40\xfc\x4b" "B"},
    // Weights on both sides of where bold is made from the regular face (the faces have no bold
    // of their own): 0 is the default weight.
    {"weight-0", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 0},
    {"weight-500", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 500},
    {"weight-550", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 550},
    {"weight-551", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 551},
    {"weight-599", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 599},
    {"weight-600", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 600},
    {"weight-601", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 601},
    {"weight-700", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 700},
    {"weight-1000", MINCHO, 30, WHITE, BLACK, "あ漢字Ag", 1000},
    {"weight-gothic-599", GOTHIC, 20, BLACK, WHITE, "済済Ag", 599},
    {"weight-gothic-600", GOTHIC, 20, BLACK, WHITE, "済済Ag", 600},
    // What they may come out as, in valid bytes.
    {"ref-a-dot-b", GOTHIC, 20, WHITE, BLACK, "A・B"},
    {"ref-ab-dot", GOTHIC, 20, WHITE, BLACK, "AB・"},
    {"ref-a-b", GOTHIC, 20, WHITE, BLACK, "AB"},
    {"ref-a-dot-dot-b", GOTHIC, 20, WHITE, BLACK, "A・・B"},
    {"ref-a-dot-space-b", GOTHIC, 20, WHITE, BLACK, "A・ B"},
    {"ref-a-dot-at-b", GOTHIC, 20, WHITE, BLACK, "A・@B"},
    {"ref-dot", GOTHIC, 20, WHITE, BLACK, "・"},
};

bool Probe(const std::string& outDir, const Case& c) {
    int height = c.height + 2 * MARGIN;
    int stride = (WIDTH * 3 + 3) & ~3;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = WIDTH;
    info.bmiHeader.biHeight = -height;   // top-down: rows in the PPM's order
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    if (!bitmap || !pixels) {
        fprintf(stderr, "text_probe: %s: no DIB section\n", c.name);
        return false;
    }
    BYTE* bits = static_cast<BYTE*>(pixels);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            BYTE* p = bits + size_t(y) * stride + 3 * x;
            p[0] = GetBValue(c.ground), p[1] = GetGValue(c.ground), p[2] = GetRValue(c.ground);
        }
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = CreateFontA(c.height, 0, 0, 0, c.weight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, c.face);
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, c.text);
    BOOL drawn = TextOutA(dc, MARGIN, MARGIN, c.bytes, int(strlen(c.bytes)));
    GdiFlush();   // the text must be in the bits before they are read
    bool written = drawn && WritePpm(outDir + "/" + c.name + ".ppm", bits, WIDTH, height, stride);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteDC(dc);
    DeleteObject(bitmap);
    if (!written) {
        fprintf(stderr, "text_probe: %s: %s\n", c.name, drawn ? "cannot write the PPM" : "TextOutA failed");
        return false;
    }
    printf("%s\t%dx%d\n", c.name, WIDTH, height);
    return true;
}

HFONT SystemCreateFontA(const char* face);

// The face name a font holds, as UTF-16 units in hex.
std::string HeldFace(HFONT font) {
    std::string hex;
    char unit[8];
#ifdef _WIN32
    LOGFONTW logFont = {};
    GetObjectW(font, sizeof logFont, &logFont);
    for (int i = 0; i < LF_FACESIZE && logFont.lfFaceName[i]; ++i) {
        snprintf(unit, sizeof unit, "%s%04x", hex.empty() ? "" : " ", unsigned(logFont.lfFaceName[i]));
        hex += unit;
    }
#else
    std::string bytes = PlatformFontFaceName(font);
    std::u32string points(bytes.size(), U'\0');
    points.resize(platform::DecodeCp932(bytes.data(), bytes.size(), points.data(), points.size()));
    for (char32_t c : points) {
        snprintf(unit, sizeof unit, "%s%04x", hex.empty() ? "" : " ", unsigned(c));
        hex += unit;
    }
#endif
    return hex.empty() ? "-" : hex;
}

std::string Repeat(const char* piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// Face names of 31, 32 and 33 bytes, and double-byte characters ("ゴ") up to, across and past the
// limit of LF_FACESIZE - 1 bytes.
void ProbeFaceNames() {
    const struct {
        const char* what;
        std::string name;
    } names[] = {
        {"ascii", Repeat("a", 31)},
        {"ascii", Repeat("a", 32)},
        {"ascii", Repeat("a", 33)},
        {"double-at-end", Repeat("a", 29) + "ゴ"},
        {"double-across", Repeat("a", 30) + "ゴ"},
        {"double-past", Repeat("a", 31) + "ゴ"},
        {"doubles-and-byte", Repeat("ゴ", 15) + "a"},
        {"doubles", Repeat("ゴ", 16)},
        {"doubles", Repeat("ゴ", 17)},
    };
    for (const auto& n : names) {
        HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, n.name.c_str());
        std::string held = HeldFace(font);
        DeleteObject(font);
        printf("face-%zu-%s\t%s", n.name.size(), n.what, held.c_str());
        if (HFONT system = SystemCreateFontA(n.name.c_str())) {
            std::string systemHeld = HeldFace(system);
            DeleteObject(system);
            if (systemHeld != held) printf("\tthe system's CreateFontA: %s", systemHeld.c_str());
        }
        printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: text_probe OUT_DIR\n");
        return 2;
    }
    bool ok = true;
    for (const Case& c : CASES) ok = Probe(argv[1], c) && ok;
    // Grey text on grey ground, every pair of six levels: how coverage mixes the two.
    const int levels[] = {0, 50, 100, 150, 200, 255};
    std::string names[36];
    int n = 0;
    for (int text : levels)
        for (int ground : levels) {
            if (text == ground) continue;
            names[n] = "grey-" + std::to_string(text) + "-on-" + std::to_string(ground);
            Case c = {names[n].c_str(), MINCHO, 30, RGB(text, text, text), RGB(ground, ground, ground), "あ漢字Ag"};
            ok = Probe(argv[1], c) && ok;
            ++n;
        }
    ProbeFaceNames();
    fflush(stdout);
    return ok ? 0 : 1;
}

// The system's own CreateFontA on a Japanese Windows (code page 932), past the game's call that
// cp932_calls.h puts in its place; none elsewhere, nor on our layer, which has only the one.
namespace {
#ifdef _WIN32
#undef CreateFontA
HFONT SystemCreateFontA(const char* face) {
    if (GetACP() != 932) return nullptr;
    return CreateFontA(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, face);
}
#else
HFONT SystemCreateFontA(const char*) { return nullptr; }
#endif
}  // namespace

// tests/unit/platform/text/font_edges_test.cpp -- CreateFontA at its edges: the weights around where
// bold is made from a regular face, and face names at LF_FACESIZE, in code page 932
//
// What is pinned here is what the system's CreateFontA does under Wine on a Japanese system
// (tests/windows/text_probe.cpp draws the weights and reads the names back there, against ours).
#include "platform/testing.h"
#include "platform/text/codepage.h"
#include "platform/win32.h"
#include "text_surface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const char* const MINCHO = "ＭＳ 明朝";

std::vector<uint8_t> Drawn(int weight) {
    TextSurface s(240, 50);
    HFONT font = CreateFontA(30, 0, 0, 0, weight, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             PROOF_QUALITY, FF_MODERN | FIXED_PITCH, MINCHO);
    HGDIOBJ previous = SelectObject(s.dc, font);
    SetTextColor(s.dc, RGB(255, 255, 255));
    TextOutA(s.dc, 5, 5, "あ漢字Ag", 8);
    SelectObject(s.dc, previous);
    DeleteObject(font);
    return s.Pixels();
}

// GDI takes the weight to its nearest hundred: up to 550 the face's regular, from 551 bold.
TEST(FontEdges, BoldFromTheWeightNearestSemibold) {
    const std::vector<uint8_t> regular = Drawn(FW_NORMAL), bold = Drawn(FW_BOLD);
    ASSERT_NE(regular, bold);
    const struct {
        int weight;
        bool bold;
    } cases[] = {{0, false},   {1, false},   {100, false}, {500, false}, {549, false}, {550, false}, {551, true},
                 {599, true},  {600, true},  {601, true},  {900, true},  {1000, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE("weight " + std::to_string(c.weight));
        EXPECT_EQ(Drawn(c.weight), c.bold ? bold : regular);
    }
}

// What CreateFontA keeps of a face name, read back as characters.
std::string KeptName(const std::string& bytes) {
    HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, bytes.c_str());
    std::string kept = PlatformFontFaceName(font);
    DeleteObject(font);
    return platform::Cp932ToUtf8(kept.data(), kept.size());
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

// LF_FACESIZE is 32 bytes with the NUL: 31 bytes are kept, byte for byte. A double-byte character
// cut by the limit leaves its lead byte, which reads as "・" as any lead byte at a string's end.
TEST(FontEdges, FaceNamesKeepTheirFirst31Bytes) {
    // The literals are code page 932 bytes (the build's execution character set); both sides
    // are compared as the characters they read as.
    const std::string go = "ゴ", a = "a";   // two bytes and one
    const struct {
        const char* what;
        std::string name, kept;
    } cases[] = {
        {"31 bytes", Repeat(a, 31), Repeat(a, 31)},
        {"32 bytes", Repeat(a, 32), Repeat(a, 31)},
        {"33 bytes", Repeat(a, 33), Repeat(a, 31)},
        {"a double-byte character ending at byte 31", Repeat(a, 29) + go, Repeat(a, 29) + go},
        {"a double-byte character across the limit", Repeat(a, 30) + go, Repeat(a, 30) + "・"},
        {"a double-byte character just past it", Repeat(a, 31) + go, Repeat(a, 31)},
        {"15 double-byte characters and a byte", Repeat(go, 15) + a, Repeat(go, 15) + a},
        {"16 double-byte characters", Repeat(go, 16), Repeat(go, 15) + "・"},
        {"17 double-byte characters", Repeat(go, 17), Repeat(go, 15) + "・"},
        {"the game's face", MINCHO, MINCHO},
        {"empty", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(KeptName(c.name), platform::Cp932ToUtf8(c.kept.data(), c.kept.size()));
    }
}

}  // namespace

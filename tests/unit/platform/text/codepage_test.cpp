// tests/unit/platform/text/codepage_test.cpp -- code page 932 decoding: valid text, and bytes that are not
// Shift-JIS, as Windows converts them (and as the Windows build draws them under Wine)
#include "platform/text/codepage.h"
#include "platform/win32.h"
#include "text_surface.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::u32string Decode(const std::string& bytes) {
    // A byte gives at most one character, so the spare slot lets a decoder that gives one too many
    // show it instead of being stopped by the capacity.
    std::u32string out(bytes.size() + 1, U'\0');
    out.resize(platform::DecodeCp932(bytes.data(), bytes.size(), out.data(), out.size()));
    return out;
}

struct DecodeCase {
    const char* what;
    // A std::string rather than a pointer, since two cases hold a NUL byte and need their length
    // given.
    std::string bytes;
    std::u32string expected;
};

// Every byte string here was drawn by the Windows build under Wine next to its expected text.
TEST(CodePage932, DecodesAsWindowsDoes) {
    // Some literals are split before the B because a hex escape takes in all the hex digits that
    // follow, and B is one. In 81 81 40 the first two bytes pair up, which leaves 40 to be read as
    // @.
    const DecodeCase cases[] = {
        {"ASCII, backslash and tilde stay", "A\\~z", U"A\\~z"},
        {"kana and kanji", "ヌビラテオ済", U"ヌビラテオ済"},
        {"full-width space and digits", "　３", U"　３"},
        {"half-width katakana", "\xB1\xDF", U"\uFF71\uFF9F"},
        {"NEC row 13", "\x87\x40\x87\x90", U"\u2460\u2252"},
        {"IBM extension", "\xFA\x40\xFC\x4B", U"\u2170\u9ED1"},
        {"user-defined area", "\xF0\x40", U"\uE000"},
        {"lead byte cut off at the end", "AB\x82", U"AB・"},
        {"only a lead byte", "\x88", U"・"},
        {"unassigned pair", "A\x85\x40" "B", U"A・B"},
        {"unassigned pair in an assigned row", "A\x81\xAD" "B", U"A・B"},
        {"lead byte before a space takes the space", "A\x81\x20" "B", U"A・B"},
        {"lead byte before 0x7F", "A\x82\x7F" "B", U"A・B"},
        {"lead byte before 0xFF", "A\x82\xFF" "B", U"A・B"},
        {"lead byte before a lead byte pairs with it", "A\x81\x81\x40" "B", U"A＝@B"},
        {"lead byte before NUL leaves the NUL", std::string("A\x82\0B", 4), std::u32string(U"A・\0B", 4)},
        {"NUL on its own stays", std::string("A\0B", 3), std::u32string(U"A\0B", 3)},
        {"0x80 and 0xA0", "\x80\xA0", U"\u0080\uF8F0"},
        {"0xFD to 0xFF", "\xFD\xFE\xFF", U"\uF8F1\uF8F2\uF8F3"},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Decode(c.bytes), c.expected);
    }
}

TEST(CodePage932, NeverWritesPastTheCapacity) {
    // The '#' stands just past the capacity of 2 and must survive.
    char32_t out[3] = {0, 0, U'#'};
    EXPECT_EQ(platform::DecodeCp932("ABCD", 4, out, 2), 2u);
    EXPECT_EQ(out[0], U'A');
    EXPECT_EQ(out[1], U'B');
    EXPECT_EQ(out[2], U'#');
    EXPECT_EQ(platform::DecodeCp932("\x82\xA0", 2, out, 0), 0u);
}

TEST(CodePage932, Utf8OfBadBytesCarriesTheDefaultCharacter) {
    // The 5 leaves out the closing NUL. Bytes 85 40 form one bad pair and the final 82 is a lead
    // byte alone, so each becomes one "・". The u8 literal is UTF-8 whatever character set plain
    // literals have.
    EXPECT_EQ(platform::Cp932ToUtf8("A\x85\x40" "B\x82", 5), std::string(reinterpret_cast<const char*>(u8"A・B・")));
}

// What TextOutA draws for bad bytes is exactly what it draws for their decoded text.
TEST(CodePage932, BadBytesDrawAsTheDefaultCharacter) {
    const char* const GOTHIC = "ＭＳ ゴシック";
    const struct {
        const char* bad;
        const char* same;
    } cases[] = {
        {"AB\x82", "AB・"},
        {"A\x85\x40" "B", "A・B"},
        {"A\x81\x20" "B", "A・B"},
        {"\x88\x9F\x88", "亜・"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.same);
        // Size, place and font are the same on both surfaces, so the text alone can make the
        // pixels differ. In the last case 88 first leads a valid pair and then stands alone at the
        // end.
        TextSurface bad(200, 40), same(200, 40);
        bad.Print(GOTHIC, 20, 5, 5, c.bad);
        same.Print(GOTHIC, 20, 5, 5, c.same);
        EXPECT_EQ(bad.Pixels(), same.Pixels());
    }
}

}  // namespace

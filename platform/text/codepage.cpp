// platform/text/codepage.cpp -- code page 932 decoding as Windows converts it, on iconv's table
//
// Windows reads code page 932 one character at a time: a lead byte (0x81-0x9F, 0xE0-0xFC) and
// whatever byte follows it form one character, any other byte is a character of its own. A
// pair that the code page does not assign, a lead byte with a byte after it that cannot be a
// trail byte, and a lead byte with nothing after it each become the code page's default
// character, U+30FB "・", once. The single bytes 0x80, 0xA0 and 0xFD-0xFF, which Shift-JIS
// leaves out, Windows' table maps to U+0080 and U+F8F0-U+F8F3. iconv supplies the table of
// the pairs; the reading rules are ours, since iconv's reading of bad bytes is not Windows'.
#include "platform/text/codepage.h"

#include <iconv.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {

constexpr char32_t DEFAULT_CHARACTER = 0x30FB;   // "・"

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// One converter for the whole run: opening one costs far more than a line of text. One that
// could not be opened (short of memory, say) is tried again at the next use.
iconv_t Converter() {
    static iconv_t converter = iconv_t(-1);
    if (converter == iconv_t(-1)) converter = iconv_open("UTF-32LE", "CP932");
    return converter;
}

// The code point of one character of one or two bytes, or 0 when the table has none for it.
char32_t ConvertOne(const unsigned char* bytes, size_t length) {
    iconv_t cd = Converter();
    if (cd == iconv_t(-1)) return 0;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char in[2] = {char(bytes[0]), char(length > 1 ? bytes[1] : 0)};
    unsigned char out[8];
    char* inPtr = in;
    char* outPtr = reinterpret_cast<char*>(out);
    size_t inLeft = length, outLeft = sizeof out;
    if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1) || inLeft != 0 || outLeft != 4) return 0;
    return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
}

// The pairs of one lead byte, converted on its first use: 256 trail bytes, 0 for unassigned.
struct PairTable {
    char32_t rows[256][256];
    bool filled[256] = {};
};

// 256 KB, made on first use and kept while the program runs; null while there is no memory for
// it (then each pair is converted as it comes, and the table is tried for again next time).
PairTable* Pairs() {
    static PairTable* table = nullptr;
    if (!table) table = new (std::nothrow) PairTable;
    return table;
}

bool IsTrailByte(int b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// The code point of a pair, 0 when the code page has none.
char32_t ConvertPair(unsigned char lead, unsigned char trail) {
    const unsigned char pair[2] = {lead, trail};
    return IsTrailByte(trail) ? ConvertOne(pair, 2) : 0;
}

// A lead byte's row is filled only with a converter at hand, so that a converter that could
// not be opened yet leaves no row of default characters behind.
char32_t DecodePair(unsigned char lead, unsigned char trail) {
    PairTable* table = Pairs();
    char32_t c;
    if (table && table->filled[lead]) {
        c = table->rows[lead][trail];
    } else if (table && Converter() != iconv_t(-1)) {
        for (int t = 0; t < 256; ++t) table->rows[lead][t] = ConvertPair(lead, static_cast<unsigned char>(t));
        table->filled[lead] = true;
        c = table->rows[lead][trail];
    } else {
        c = ConvertPair(lead, trail);
    }
    return c ? c : DEFAULT_CHARACTER;
}

char32_t DecodeSingle(unsigned char b) {
    if (b < 0x80) return b;
    if (b == 0x80) return 0x0080;
    if (b == 0xA0) return 0xF8F0;
    if (b >= 0xFD) return 0xF8F1 + (b - 0xFD);
    // Half-width katakana, 0xA1-0xDF, converted once each.
    static char32_t kana[0x40] = {};
    char32_t& c = kana[b - 0xA0];
    if (!c) c = ConvertOne(&b, 1);   // kept only once converted: every one of them is assigned
    return c ? c : DEFAULT_CHARACTER;
}

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

}  // namespace

// Called by TextOutA, SetWindowTextA and for file and face names, on the one GUI thread (the
// pair table fills as it goes); never reads past `count`.
size_t DecodeCp932(const char* bytes, size_t count, char32_t* out, size_t capacity) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    size_t stored = 0;
    for (size_t i = 0; i < count && stored < capacity;) {
        if (IsLeadByte(b[i])) {
            out[stored++] = i + 1 < count ? DecodePair(b[i], b[i + 1]) : DEFAULT_CHARACTER;
            i += 2;
        } else {
            out[stored++] = DecodeSingle(b[i]);
            i += 1;
        }
    }
    return stored;
}

std::string Cp932ToUtf8(const char* bytes, size_t count) {
    std::string utf8;
    std::u32string points(count, U'\0');   // never more code points than bytes
    size_t n = DecodeCp932(bytes, count, points.data(), count);
    for (size_t i = 0; i < n; ++i) AppendUtf8(utf8, points[i]);
    return utf8;
}

}  // namespace platform

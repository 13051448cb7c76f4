// platform/text/codepage.cpp -- code page 932 decoding as Windows converts it, on iconv's table
//
// The reading rules (which bytes form a character, what a bad byte becomes) are those of
// cp932_reading.h, shared with the Windows build; iconv supplies only the table of the
// characters, since iconv's reading of bad bytes is not Windows'.
#include "platform/text/codepage.h"

#include "platform/text/cp932_reading.h"
#include "platform/win32.h"

#include <iconv.h>

#include <cstdint>
#include <new>

namespace platform {

namespace {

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

// The code point of one pair of a lead and a trail byte, 0 when unassigned.
char32_t ConvertPair(unsigned char lead, unsigned char trail) {
    const unsigned char pair[2] = {lead, trail};
    return IsCp932TrailByte(trail) ? ConvertOne(pair, 2) : 0;
}

// A lead byte's row is filled only with a converter at hand, so that a converter that could
// not be opened yet leaves no row of unassigned pairs behind.
char32_t LookUpPair(unsigned char lead, unsigned char trail) {
    PairTable* table = Pairs();
    if (table && table->filled[lead]) return table->rows[lead][trail];
    if (!table || Converter() == iconv_t(-1)) return ConvertPair(lead, trail);
    for (int t = 0; t < 256; ++t) table->rows[lead][t] = ConvertPair(lead, static_cast<unsigned char>(t));
    table->filled[lead] = true;
    return table->rows[lead][trail];
}

// Half-width katakana, 0xA1-0xDF, converted once each (every one of them is assigned, so a 0
// means not converted yet, as when the converter could not be opened).
char32_t LookUpKana(unsigned char b) {
    static char32_t kana[0x40] = {};
    char32_t& c = kana[b - 0xA0];
    if (!c) c = ConvertOne(&b, 1);
    return c;
}

char32_t LookUp(const unsigned char* bytes, size_t length) {
    return length == 2 ? LookUpPair(bytes[0], bytes[1]) : LookUpKana(bytes[0]);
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
    return ReadCp932(bytes, count, out, capacity, LookUp);
}

std::string Cp932ToUtf8(const char* bytes, size_t count) {
    std::string utf8;
    std::u32string points(count, U'\0');   // never more code points than bytes
    size_t n = DecodeCp932(bytes, count, points.data(), count);
    for (size_t i = 0; i < n; ++i) AppendUtf8(utf8, points[i]);
    return utf8;
}

}  // namespace platform

// Called by the canvas's text lines, so that a line is cut between characters: the code page's
// lead bytes, as the program's texts are code page 932 on every build.
extern "C" BOOL WINAPI IsDBCSLeadByteEx(UINT codePage, BYTE testChar) {
    return codePage == 932 && platform::IsCp932LeadByte(testChar) ? TRUE : FALSE;
}

// tests/web/texts_probe.cpp -- prints every text of the game as stored bytes and as decoded code points
//
// Built natively (GCC, -fexec-charset=CP932, glibc iconv) and for the web (clang with the
// literals converted beforehand, the web's iconv): the two outputs must be the same, line for
// line. Beside the game's own texts, byte sequences no text should hold check that errors are
// decoded alike.
#include <cstdio>
#include <cstring>

#include "platform/text/codepage.h"

namespace {

const char* const TEXTS[] = {
#include "game_literals.inc"
    // A lead byte alone, before a space, before an invalid second byte; bytes that are never
    // valid; unassigned pairs; the NEC and IBM rows; a lead byte at the very end.
    "\x81", "\x81\x20", "\x81\x7f", "\x80", "\xa0", "\xfd", "\xfe\xff", "\x85\x40", "\xeb\x40",
    "\xf0\x40", "\x87\x40\x87\x9c", "\xed\x40\xfa\x40\xfc\x4b", "a\x82", "\x82\xa0\x82",
};

}  // namespace

int main() {
    for (const char* text : TEXTS) {
        size_t length = std::strlen(text);
        for (size_t i = 0; i < length; ++i) std::printf("%02X", static_cast<unsigned char>(text[i]));
        char32_t points[256];
        size_t count = platform::DecodeCp932(text, length, points, 256);
        std::printf(" ->");
        for (size_t i = 0; i < count; ++i) std::printf(" U+%04X", static_cast<unsigned>(points[i]));
        std::printf("\n");
    }
    return 0;
}

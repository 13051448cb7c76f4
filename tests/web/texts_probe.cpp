// tests/web/texts_probe.cpp -- prints every text of the game as stored bytes and as decoded code points
//
// Built natively (GCC, -fexec-charset=CP932, glibc iconv) and for the web (clang with the
// literals converted beforehand, the web's iconv): the two outputs must be the same, line for
// line. Beside the game's own texts, byte sequences no text should hold check that errors are
// decoded alike, and then every single byte and byte pair, one hash a first byte (the native
// build's are pinned to Windows' reading by tests/unit/platform/text/cp932_windows.txt).
#include <cstdint>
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
    for (int first = 0; first < 256; ++first) {
        uint64_t hash = 0xCBF29CE484222325ull;
        for (int length = 1; length <= 2; ++length) {
            for (int second = 0; second < (length == 1 ? 1 : 256); ++second) {
                const char bytes[2] = {char(first), char(second)};
                char32_t points[2];
                size_t count = platform::DecodeCp932(bytes, size_t(length), points, 2);
                for (size_t i = 0; i < count; ++i) {
                    for (int shift = 0; shift < 32; shift += 8) hash = (hash ^ ((points[i] >> shift) & 0xFF)) * 0x100000001B3ull;
                }
                hash = (hash ^ 0xFF) * 0x100000001B3ull;
            }
        }
        std::printf("%02X and every byte after it -> %016llX\n", first, static_cast<unsigned long long>(hash));
    }
    return 0;
}

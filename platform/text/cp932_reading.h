// platform/text/cp932_reading.h -- how code page 932 bytes split into characters, and what a bad
// byte becomes; the table of pairs is the caller's (iconv on Linux and the web, the system's on Windows)
//
// Windows reads code page 932 one character at a time: a lead byte (0x81-0x9F, 0xE0-0xFC) and
// whatever byte follows it form one character, unless that byte is NUL; any other byte is a
// character of its own. A pair that the code page does not assign, a lead byte with a byte after
// it that cannot be a trail byte, and a lead byte with nothing or NUL after it each become the
// code page's default character, U+30FB "・", once; the NUL after it stays a NUL, so a lead byte
// never swallows a string's end (tests/unit/platform/text/cp932_windows.txt pins all of it). The single bytes 0x80, 0xA0 and 0xFD-0xFF, which Shift-JIS
// leaves out, Windows' table maps to U+0080 and U+F8F0-U+F8F3. Every build reads by these rules,
// so that a bad string draws the same on every system, whatever its own converter makes of it.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr char32_t CP932_DEFAULT_CHARACTER = 0x30FB;   // "・"

inline bool IsCp932LeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

inline bool IsCp932TrailByte(unsigned char b) { return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC); }

// Reads exactly `count` bytes into at most `capacity` code points; returns how many it stored.
// `table(bytes, length)` gives the code point the code page assigns to one half-width katakana
// (length 1, 0xA1-0xDF) or one pair of a lead and a trail byte (length 2), or 0 when it
// assigns none. Never reads past `count`.
template <class Table>
size_t ReadCp932(const char* bytes, size_t count, char32_t* out, size_t capacity, Table&& table) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    // What the table gives, or the default character when it has nothing.
    auto lookUp = [&table](const unsigned char* at, size_t length) {
        char32_t c = table(at, length);
        return c ? c : CP932_DEFAULT_CHARACTER;
    };
    size_t stored = 0;
    for (size_t i = 0; i < count && stored < capacity;) {
        unsigned char lead = b[i];
        if (IsCp932LeadByte(lead)) {
            bool followed = i + 1 < count && b[i + 1] != 0;
            bool paired = followed && IsCp932TrailByte(b[i + 1]);
            out[stored++] = paired ? lookUp(b + i, 2) : CP932_DEFAULT_CHARACTER;
            i += followed ? 2 : 1;   // any byte but NUL after a lead byte is taken, as Windows takes it
            continue;
        }
        if (lead < 0x80) {
            out[stored++] = lead;
        } else if (lead == 0x80) {
            out[stored++] = 0x0080;
        } else if (lead == 0xA0) {
            out[stored++] = 0xF8F0;
        } else if (lead >= 0xFD) {
            out[stored++] = 0xF8F1 + (lead - 0xFD);
        } else {
            out[stored++] = lookUp(b + i, 1);   // half-width katakana, 0xA1-0xDF
        }
        ++i;
    }
    return stored;
}

}  // namespace platform

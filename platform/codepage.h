// platform/codepage.h -- code page 932 (Shift-JIS) to Unicode, for window titles and text output
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Decodes exactly `count` bytes of code page 932 into code points, at most `capacity` of them.
// An invalid byte becomes U+FFFD and decoding goes on after it; a double-byte character cut
// off by the end of the bytes becomes one U+FFFD. Never reads past `count`.
// Returns the number of code points stored.
size_t DecodeCp932(const char* bytes, size_t count, char32_t* out, size_t capacity);

// The same decoding, as UTF-8 (for SDL's window title).
std::string Cp932ToUtf8(const char* bytes, size_t count);

}  // namespace platform

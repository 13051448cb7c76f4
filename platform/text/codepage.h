// platform/text/codepage.h -- code page 932 (Shift-JIS) to Unicode, for window titles and text output
#pragma once

#include <cstddef>
#include <string>

namespace platform {

// Decodes exactly `count` bytes of code page 932 into code points, at most `capacity` of them,
// as Windows does: a lead byte takes the byte after it, whatever it is but NUL, and a pair the
// code page does not assign becomes the default character U+30FB "・"; so does a lead byte at
// the very end or before a NUL. Never reads past `count`, never allocates beyond a table it can
// do without. Returns the number of code points stored.
size_t DecodeCp932(const char* bytes, size_t count, char32_t* out, size_t capacity);

// The same decoding, as UTF-8 (for SDL's window title, file and face names). Throws
// std::bad_alloc when there is no memory for the result; the layer's calls turn that into
// their own failure.
std::string Cp932ToUtf8(const char* bytes, size_t count);

}  // namespace platform

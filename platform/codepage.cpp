// platform/codepage.cpp -- code page 932 decoding on iconv
#include "codepage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

constexpr char32_t REPLACEMENT = 0xFFFD;

// One converter for the whole run: opening one costs far more than a line of text.
iconv_t Converter() {
    static iconv_t converter = iconv_open("UTF-32LE", "CP932");
    return converter;
}

char32_t ReadUtf32Le(const unsigned char* p) {
    return char32_t(p[0]) | char32_t(p[1]) << 8 | char32_t(p[2]) << 16 | char32_t(p[3]) << 24;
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

// Called by TextOutA and SetWindowTextA; converts in chunks so no heap is touched per call.
size_t DecodeCp932(const char* bytes, size_t count, char32_t* out, size_t capacity) {
    iconv_t cd = Converter();
    size_t stored = 0;
    if (cd == iconv_t(-1)) {
        // No converter at all: keep ASCII, replace everything else.
        for (size_t i = 0; i < count && stored < capacity; ++i) {
            unsigned char b = static_cast<unsigned char>(bytes[i]);
            out[stored++] = b < 0x80 ? char32_t(b) : REPLACEMENT;
        }
        return stored;
    }
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes);
    size_t inLeft = count;
    while (inLeft > 0 && stored < capacity) {
        unsigned char buffer[256];
        char* outPtr = reinterpret_cast<char*>(buffer);
        size_t room = capacity - stored;
        size_t outLeft = (room < sizeof buffer / 4 ? room : sizeof buffer / 4) * 4;
        size_t result = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        int error = result == size_t(-1) ? errno : 0;
        size_t produced = (reinterpret_cast<unsigned char*>(outPtr) - buffer) / 4;
        for (size_t i = 0; i < produced; ++i) out[stored++] = ReadUtf32Le(buffer + 4 * i);
        if (error == EILSEQ) {
            if (stored < capacity) out[stored++] = REPLACEMENT;
            ++in;
            --inLeft;
        } else if (error == EINVAL) {
            if (stored < capacity) out[stored++] = REPLACEMENT;
            break;
        } else if (error != E2BIG && error != 0) {
            break;
        }
    }
    return stored;
}

std::string Cp932ToUtf8(const char* bytes, size_t count) {
    std::string utf8;
    size_t capacity = count;  // never more code points than bytes
    std::u32string points(capacity, U'\0');
    size_t n = DecodeCp932(bytes, count, points.data(), capacity);
    for (size_t i = 0; i < n; ++i) AppendUtf8(utf8, points[i]);
    return utf8;
}

}  // namespace platform

// platform/ports/web/iconv_cp932.cpp -- iconv for the page: code page 932 to UTF-32LE from a glibc-made table
//
// The page's C library cannot open "CP932". codepage.cpp is the same on every build and calls
// iconv; this file gives it, on the web only, an iconv that does that one conversion exactly as
// glibc does: the table (cp932_table.inc) is written at build time by cp932_table_gen from the
// build machine's glibc, and errors are reported the same way (EILSEQ with the input left at the
// sequence that cannot be decoded, EINVAL for a lead byte at the end, E2BIG when the output is
// full).
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>

namespace {

const uint32_t CP932_LEAD = 0xFFFFFFFEu;
const uint32_t CP932_INVALID = 0xFFFFFFFFu;

#include "cp932_table.inc"

// The one converter this iconv can open; its address is the handle.
char theConverter;

bool NameIs(const char* name, const char* expected) {
    for (;; ++name, ++expected) {
        char a = *name, b = *expected;
        if (a >= 'a' && a <= 'z') a = a - 'a' + 'A';
        if (a != b) return false;
        if (a == 0) return true;
    }
}

bool IsCp932(const char* name) {
    return NameIs(name, "CP932") || NameIs(name, "WINDOWS-31J") || NameIs(name, "MS932") ||
           NameIs(name, "IBM-943");
}

void PutUtf32Le(char*& out, uint32_t c) {
    out[0] = char(c & 0xFF);
    out[1] = char(c >> 8 & 0xFF);
    out[2] = char(c >> 16 & 0xFF);
    out[3] = char(c >> 24 & 0xFF);
    out += 4;
}

}  // namespace

extern "C" {

// Called by codepage.cpp once. Only code page 932 to UTF-32LE is known; anything else fails
// with EINVAL, as glibc does for a conversion it lacks.
iconv_t iconv_open(const char* to, const char* from) {
    if (to && from && NameIs(to, "UTF-32LE") && IsCp932(from)) return reinterpret_cast<iconv_t>(&theConverter);
    errno = EINVAL;
    return reinterpret_cast<iconv_t>(-1);
}

// Decodes as much as fits; returns 0 (nothing is converted irreversibly) or -1 with errno.
size_t iconv(iconv_t cd, char** in, size_t* inLeft, char** out, size_t* outLeft) {
    if (cd != reinterpret_cast<iconv_t>(&theConverter)) {
        errno = EBADF;
        return size_t(-1);
    }
    if (in == nullptr || *in == nullptr) return 0;  // reset: the conversion has no shift state
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*in);
    size_t left = *inLeft;
    size_t result = 0;
    int error = 0;
    while (left > 0) {
        uint32_t c = CP932_SINGLE[p[0]];
        size_t length = 1;
        if (c == CP932_LEAD) {
            if (left < 2) {
                error = EINVAL;
                break;
            }
            uint16_t pair = CP932_PAIR[CP932_LEAD_ROW[p[0]]][p[1]];
            c = pair == 0 ? CP932_INVALID : pair;
            length = 2;
        }
        if (c == CP932_INVALID) {
            error = EILSEQ;
            break;
        }
        if (out == nullptr || *out == nullptr || *outLeft < 4) {
            error = E2BIG;
            break;
        }
        PutUtf32Le(*out, c);
        *outLeft -= 4;
        p += length;
        left -= length;
    }
    *in = reinterpret_cast<char*>(const_cast<unsigned char*>(p));
    *inLeft = left;
    if (error != 0) {
        errno = error;
        result = size_t(-1);
    }
    return result;
}

int iconv_close(iconv_t cd) {
    if (cd != reinterpret_cast<iconv_t>(&theConverter)) {
        errno = EBADF;
        return -1;
    }
    return 0;
}

}  // extern "C"

// platform/system/directory.cpp -- GetCurrentDirectoryA: the working directory in code page 932

#include "platform/win32.h"

#include <iconv.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <new>
#include <string>

namespace {

// Converts what is left of the input onto the end of `out`; what has no code page 932 form
// (or is not UTF-8) becomes '?'.
void AppendConverted(iconv_t converter, char*& in, size_t& inLeft, std::string& out) {
    char buffer[256];
    while (inLeft > 0) {
        char* next = buffer;
        size_t room = sizeof buffer;
        size_t done = iconv(converter, &in, &inLeft, &next, &room);
        out.append(buffer, static_cast<size_t>(next - buffer));
        if (done != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // A character without a form here, or a byte that starts none: skip the whole character.
        out += '?';
        do {
            ++in;
            --inLeft;
        } while (inLeft > 0 && (static_cast<unsigned char>(*in) & 0xC0) == 0x80);
    }
}

// The UTF-8 path in code page 932; what has no code page 932 form (or is not UTF-8) becomes
// '?', as Windows shows such characters through its ANSI calls.
std::string Utf8ToCp932(const std::string& utf8) {
    iconv_t converter = iconv_open("CP932", "UTF-8");
    if (converter == reinterpret_cast<iconv_t>(-1)) return utf8;
    std::string out;
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    try {
        AppendConverted(converter, in, inLeft, out);
    } catch (const std::bad_alloc&) {
        iconv_close(converter);
        throw;
    }
    iconv_close(converter);
    return out;
}

}  // namespace

extern "C" {

// Called by the game to name the folder it looked for its pictures in. Returns the length
// written without the terminating zero, or, when the buffer is too small, the size needed
// with it (and writes nothing); 0 when the directory cannot be found out or there is no memory
// to find it out with.
DWORD WINAPI GetCurrentDirectoryA(DWORD bufferLength, LPSTR buffer) try {
    std::string path(256, '\0');
    while (getcwd(path.data(), path.size()) == nullptr) {
        if (errno != ERANGE || path.size() > (1u << 20)) return 0;
        path.resize(path.size() * 2);
    }
    path.resize(std::strlen(path.c_str()));
    std::string ansi = Utf8ToCp932(path);
    if (buffer == nullptr || ansi.size() + 1 > bufferLength) return static_cast<DWORD>(ansi.size() + 1);
    std::memcpy(buffer, ansi.c_str(), ansi.size() + 1);
    return static_cast<DWORD>(ansi.size());
} catch (const std::bad_alloc&) {
    return 0;
}

}  // extern "C"

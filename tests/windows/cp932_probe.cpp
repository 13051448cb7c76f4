// tests/windows/cp932_probe.cpp -- every one- and two-byte string read through the system's own
// MultiByteToWideChar(932), for pinning how Windows reads code page 932
//
//     cp932_probe OUT_FILE
//
// Built by the Windows build and run under Wine by cp932_table.sh. The reading rules our three
// builds share (platform/text/cp932_reading.h) are not used for the first part: the system alone
// reads each string, with no flags (bad bytes become what the system makes of them, as the ANSI
// calls do).
// One line a string: the bytes in hex, a colon, then the UTF-16 units it gave ("-" for none),
//     "81 40: 3000"      "81 20: 30fb"      "82: 30fb"
// every single byte first, then every pair in order. Then, after a line "game", the same strings
// but those holding a NUL as the game's own text calls read them (cp932_calls.h, the reading
// rules and the system's table, as every Windows build has them): given to CreateFontA as a face
// name and read back from the font.
#include "platform/ports/windows/cp932_calls.h"

#include <cstdio>

namespace {

void Write(FILE* out, const unsigned char* bytes, int length) {
    wchar_t wide[8];
    int n = MultiByteToWideChar(932, 0, reinterpret_cast<const char*>(bytes), length, wide, 8);
    for (int i = 0; i < length; ++i) std::fprintf(out, i ? " %02x" : "%02x", bytes[i]);
    std::fputc(':', out);
    if (n <= 0) std::fputs(" -", out);
    for (int i = 0; i < n; ++i) std::fprintf(out, " %04x", unsigned(wide[i]));
    std::fputc('\n', out);
}

// The same string as the game's CreateFontA reads it.
void WriteGame(FILE* out, const unsigned char* bytes, int length) {
    char face[3] = {};
    for (int i = 0; i < length; ++i) face[i] = char(bytes[i]);
    HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                             CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face);
    LOGFONTW logFont = {};
    GetObjectW(font, sizeof logFont, &logFont);
    DeleteObject(font);
    for (int i = 0; i < length; ++i) std::fprintf(out, i ? " %02x" : "%02x", bytes[i]);
    std::fputc(':', out);
    if (!logFont.lfFaceName[0]) std::fputs(" -", out);
    for (int i = 0; i < LF_FACESIZE && logFont.lfFaceName[i]; ++i) std::fprintf(out, " %04x", unsigned(logFont.lfFaceName[i]));
    std::fputc('\n', out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: cp932_probe OUT_FILE\n");
        return 2;
    }
    FILE* out = std::fopen(argv[1], "w");
    if (!out) {
        std::fprintf(stderr, "cp932_probe: cannot write %s\n", argv[1]);
        return 1;
    }
    unsigned char bytes[2];
    for (int b = 0; b < 256; ++b) {
        bytes[0] = static_cast<unsigned char>(b);
        Write(out, bytes, 1);
    }
    for (int lead = 0; lead < 256; ++lead) {
        for (int trail = 0; trail < 256; ++trail) {
            bytes[0] = static_cast<unsigned char>(lead);
            bytes[1] = static_cast<unsigned char>(trail);
            Write(out, bytes, 2);
        }
    }
    std::fputs("game\n", out);
    for (int b = 1; b < 256; ++b) {
        bytes[0] = static_cast<unsigned char>(b);
        WriteGame(out, bytes, 1);
    }
    for (int lead = 1; lead < 256; ++lead) {
        for (int trail = 1; trail < 256; ++trail) {
            bytes[0] = static_cast<unsigned char>(lead);
            bytes[1] = static_cast<unsigned char>(trail);
            WriteGame(out, bytes, 2);
        }
    }
    return std::fclose(out) == 0 ? 0 : 1;
}

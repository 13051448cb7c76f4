// tests/windows/face_probe.cpp -- which face the Windows build draws for each face name the game asks
// for, and whether the build's own copies were loaded
//
//     face_probe
//
// Built as the game is (nubirateo_windows_program), so CreateFontA is the game's binding. For
// "ＭＳ 明朝" and "ＭＳ ゴシック" it creates the font as the canvas does, selects it into a memory
// DC and prints one line, in UTF-8:
//
//     <face asked for> <TAB> <face selected (GetTextFaceW), or "copy"> <TAB> <copy loaded: yes or no>
//
// "copy" is the build's own face standing in for it; "copy loaded" says whether this process
// knows that face.
#include <cstdio>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

struct Case {
    const char* asked;          // code page 932, as the game's literals
    const wchar_t* copy;        // the build's face for it
};

const Case CASES[] = {
    {"ＭＳ 明朝", NUBIRATEO_MINCHO_FAMILY},
    {"ＭＳ ゴシック", NUBIRATEO_GOTHIC_FAMILY},
};

std::string Utf8(const wchar_t* text, int length) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
    std::string out(size_t(size > 0 ? size : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), size, nullptr, nullptr);
    return out;
}

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) {
    *reinterpret_cast<bool*>(seen) = true;
    return 0;
}

bool Known(HDC dc, const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(wanted.lfFaceName, family, LF_FACESIZE);
    bool seen = false;
    EnumFontFamiliesExW(dc, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&seen), 0);
    return seen;
}

}  // namespace

int main() {
    HDC dc = CreateCompatibleDC(nullptr);
    for (const Case& c : CASES) {
        HFONT font = CreateFontA(24, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, c.asked);
        HGDIOBJ old = SelectObject(dc, font);
        wchar_t face[LF_FACESIZE] = L"";
        GetTextFaceW(dc, LF_FACESIZE, face);
        wchar_t asked[LF_FACESIZE] = L"";
        int askedLength = MultiByteToWideChar(932, 0, c.asked, -1, asked, LF_FACESIZE) - 1;
        std::string selected = lstrcmpW(face, c.copy) == 0 ? "copy" : Utf8(face, lstrlenW(face));
        std::printf("%s\t%s\t%s\n", Utf8(asked, askedLength).c_str(), selected.c_str(), Known(dc, c.copy) ? "yes" : "no");
        SelectObject(dc, old);
        DeleteObject(font);
    }
    DeleteDC(dc);
    return 0;
}

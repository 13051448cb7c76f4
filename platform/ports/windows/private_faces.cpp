// platform/ports/windows/private_faces.cpp -- the build's own copies of the two faces, loaded for this
// process alone where the system has no face of the name the game asks for
#include "platform/ports/windows/private_faces.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cwchar>

// The build's faces: their family names, their files and the folder beside the exe that holds
// them (cmake/platforms/windows.cmake states them once, for the fonts' build and for this file).
#if !defined(NUBIRATEO_MINCHO_FAMILY) || !defined(NUBIRATEO_GOTHIC_FAMILY) || !defined(NUBIRATEO_FONT_DIR)
#error "the build's faces are named by cmake/platforms/windows.cmake"
#endif

namespace {

struct Stand {
    const wchar_t* asked;       // as the game names it
    const wchar_t* english;     // the same face's name on a system in another language
    const wchar_t* family;      // the build's copy
    const wchar_t* file;
    bool decided;
    std::wstring face;          // what is drawn, once decided
};

Stand stands[] = {
    {L"ＭＳ 明朝", L"MS Mincho", NUBIRATEO_MINCHO_FAMILY, NUBIRATEO_MINCHO_FILE, false, {}},
    {L"ＭＳ ゴシック", L"MS Gothic", NUBIRATEO_GOTHIC_FAMILY, NUBIRATEO_GOTHIC_FILE, false, {}},
};

int CALLBACK NoteFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM seen) {
    *reinterpret_cast<bool*>(seen) = true;
    return 0;   // one is enough
}

// Whether the system has a face of this family name, in any character set.
bool SystemHas(const wchar_t* family) {
    LOGFONTW wanted{};
    wanted.lfCharSet = DEFAULT_CHARSET;
    std::wcsncpy(wanted.lfFaceName, family, LF_FACESIZE - 1);
    HDC screen = GetDC(nullptr);
    bool seen = false;
    EnumFontFamiliesExW(screen, &wanted, NoteFamily, reinterpret_cast<LPARAM>(&seen), 0);
    ReleaseDC(nullptr, screen);
    return seen;
}

// The folder of the fonts beside this executable, with its trailing backslash; empty when the
// exe's path cannot be had.
std::wstring FontFolder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        DWORD length = GetModuleFileNameW(nullptr, path.data(), DWORD(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);   // a long path: truncated, try again larger
    }
    size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return {};
    return path.substr(0, slash + 1) + NUBIRATEO_FONT_DIR + L"\\";
}

std::wstring Decide(const Stand& stand) {
    if (SystemHas(stand.asked)) return stand.asked;
    if (SystemHas(stand.english)) return stand.english;
    std::wstring folder = FontFolder();
    // FR_PRIVATE: only this process sees the face, and it goes when the process ends.
    if (!folder.empty() && AddFontResourceExW((folder + stand.file).c_str(), FR_PRIVATE, nullptr) > 0)
        return stand.family;
    return stand.asked;   // no copy: the system's own fallback, as before
}

}  // namespace

std::wstring FaceToDraw(const std::wstring& asked) {
    for (Stand& stand : stands) {
        if (asked != stand.asked) continue;
        if (!stand.decided) {
            stand.face = Decide(stand);
            stand.decided = true;
        }
        return stand.face;
    }
    return asked;
}

// platform/ports/windows/cp932_calls.cpp -- SetWindowTextA, CreateFontA and TextOutA for code page 932
// bytes on any Windows: converted to UTF-16 and handed to the wide calls
#include "platform/ports/windows/cp932_calls.h"

#include "platform/text/cp932_reading.h"

#include <cstring>
#include <string>

namespace {

// The system's code page 932 table, one character at a time: the reading rules are ours, so
// that bad bytes read the same on every Windows version and under Wine as on the other builds.
char32_t LookUp(const unsigned char* bytes, size_t length) {
    wchar_t wide[2];
    int n = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, reinterpret_cast<const char*>(bytes), int(length), wide,
                                2);
    return n == 1 ? char32_t(wide[0]) : 0;   // every character of the code page is one UTF-16 unit
}

// Exactly `count` bytes of code page 932 as UTF-16.
std::wstring Widen(const char* bytes, size_t count) {
    std::u32string points(count, U'\0');   // never more characters than bytes
    points.resize(platform::ReadCp932(bytes, count, points.data(), points.size(), LookUp));
    return std::wstring(points.begin(), points.end());
}

}  // namespace

// SetWindowTextW on a window whose procedure is ANSI (the game's class is registered with
// RegisterClassExA) hands WM_SETTEXT to that procedure converted back to the system's code page,
// which turns every character it lacks into "?". The game's procedure leaves WM_SETTEXT to the
// default one, so the text goes straight to DefWindowProcW, which stores and shows it.
BOOL WINAPI SetWindowTextCp932(HWND window, LPCSTR text) {
    std::wstring wide = text ? Widen(text, std::strlen(text)) : std::wstring();
    const wchar_t* title = text ? wide.c_str() : nullptr;
    if (IsWindowUnicode(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return SetWindowTextW(window, title);
    return BOOL(DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title)));
}

HFONT WINAPI CreateFontCp932(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    // The bytes CreateFontA keeps, LF_FACESIZE - 1 at most, whatever characters they make.
    std::wstring wideFace = face ? Widen(face, strnlen(face, LF_FACESIZE - 1)) : std::wstring();
    return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, face ? wideFace.c_str() : nullptr);
}

// A negative count or no text is the system's to refuse, as TextOutA refuses it.
BOOL WINAPI TextOutCp932(HDC dc, int x, int y, LPCSTR text, int count) {
    if (!text || count <= 0) return TextOutW(dc, x, y, nullptr, count);
    std::wstring wide = Widen(text, size_t(count));
    return TextOutW(dc, x, y, wide.data(), int(wide.size()));
}

// platform/ports/windows/cp932_calls.cpp -- SetWindowTextA, CreateFontA, TextOutA and the window class
// for code page 932 bytes on any Windows: converted to UTF-16 and handed to the wide calls
#include "platform/ports/windows/cp932_calls.h"

#include "platform/ports/windows/private_faces.h"
#include "platform/text/cp932_reading.h"

#include <cstring>
#include <string>

// Here the system's own ANSI default processing is meant, for windows of other classes.
#undef DefWindowProcA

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

// A name that may be an atom or a resource number (MAKEINTATOM, MAKEINTRESOURCE) rather than text,
// or none: handed on as it is.
struct Name {
    std::wstring text;
    const wchar_t* get;
    explicit Name(const char* name)
        : text(IS_INTRESOURCE(name) ? std::wstring() : Widen(name, std::strlen(name))),
          get(IS_INTRESOURCE(name) ? reinterpret_cast<const wchar_t*>(name) : text.c_str()) {}
};

}  // namespace

// SetWindowTextW on a window whose procedure is ANSI (a class registered with RegisterClassExA
// itself, not through ours) hands WM_SETTEXT to that procedure converted back to the system's code
// page, which turns every character it lacks into "?". The game's procedure leaves WM_SETTEXT to
// the default one, so for such a window the text goes straight to DefWindowProcW, which stores and
// shows it.
BOOL WINAPI SetWindowTextCp932(HWND window, LPCSTR text) {
    std::wstring wide = text ? Widen(text, std::strlen(text)) : std::wstring();
    const wchar_t* title = text ? wide.c_str() : nullptr;
    if (IsWindowUnicode(window) || GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
        return SetWindowTextW(window, title);
    return BOOL(DefWindowProcW(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title)));
}

// The face name is read as code page 932 too; a face the system lacks is drawn with the build's
// own copy (private_faces.h).
HFONT WINAPI CreateFontCp932(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face) {
    // The bytes CreateFontA keeps, LF_FACESIZE - 1 at most, whatever characters they make.
    std::wstring wideFace = face ? FaceToDraw(Widen(face, strnlen(face, LF_FACESIZE - 1))) : std::wstring();
    return CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                       outPrecision, clipPrecision, quality, pitchAndFamily, face ? wideFace.c_str() : nullptr);
}

// A negative count or no text is the system's to refuse, as TextOutA refuses it.
BOOL WINAPI TextOutCp932(HDC dc, int x, int y, LPCSTR text, int count) {
    if (!text || count <= 0) return TextOutW(dc, x, y, nullptr, count);
    std::wstring wide = Widen(text, size_t(count));
    return TextOutW(dc, x, y, wide.data(), int(wide.size()));
}

// The class as RegisterClassExW has it: its procedure then gets the wide forms of the messages,
// and the names are read as code page 932.
ATOM WINAPI RegisterClassExCp932(const WNDCLASSEXA* windowClass) {
    if (!windowClass) return RegisterClassExW(nullptr);
    Name className(windowClass->lpszClassName), menuName(windowClass->lpszMenuName);
    WNDCLASSEXW wide;
    wide.cbSize = sizeof wide;
    wide.style = windowClass->style;
    wide.lpfnWndProc = windowClass->lpfnWndProc;
    wide.cbClsExtra = windowClass->cbClsExtra;
    wide.cbWndExtra = windowClass->cbWndExtra;
    wide.hInstance = windowClass->hInstance;
    wide.hIcon = windowClass->hIcon;
    wide.hCursor = windowClass->hCursor;
    wide.hbrBackground = windowClass->hbrBackground;
    wide.lpszMenuName = menuName.get;
    wide.lpszClassName = className.get;
    wide.hIconSm = windowClass->hIconSm;
    // A wrong size is the system's to refuse, as RegisterClassExA refuses it.
    if (windowClass->cbSize != sizeof *windowClass) wide.cbSize = 0;
    return RegisterClassExW(&wide);
}

HWND WINAPI CreateWindowExCp932(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    Name wideClass(className), wideName(windowName);
    return CreateWindowExW(exStyle, wideClass.get, wideName.get, style, x, y, width, height, parent, menu, instance,
                           param);
}

// The default processing of the procedure's own kind: wide for the windows of our classes, ANSI
// for any other.
LRESULT WINAPI DefWindowProcCp932(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (IsWindowUnicode(window)) return DefWindowProcW(window, message, wParam, lParam);
    return DefWindowProcA(window, message, wParam, lParam);
}

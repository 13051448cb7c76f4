// tests/windows/caption_probe.cpp -- the game window's title as the system asks the window for it
// when it paints the caption itself: WM_GETTEXT sent to the window's procedure
//
//     caption_probe SECONDS
//
// Waits up to SECONDS for a visible captioned window with a non-empty title (the game's: it sets
// the title on its first frame; it is the only such window in the prefix), then prints that title
// in UTF-8 and exits 0; exits 1 when none came. A
// caption painted by Wine's virtual desktop, or any program reading the title by message, gets
// exactly this text, whereas GetWindowTextW on another process's window reads the stored title.
#include <cstdio>
#include <cstdlib>
#include <string>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

// The title the window's procedure answers WM_GETTEXT with; empty when it gives none.
std::wstring AskedTitle(HWND window) {
    wchar_t title[256] = L"";
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(title), SMTO_ABORTIFHUNG, 2000,
                             &copied))
        return {};
    return std::wstring(title, copied < 256 ? copied : 255);
}

BOOL CALLBACK Look(HWND window, LPARAM found) {
    LONG style = GetWindowLongW(window, GWL_STYLE);
    if (!IsWindowVisible(window) || (style & WS_CAPTION) != WS_CAPTION) return TRUE;
    std::wstring title = AskedTitle(window);
    if (title.empty()) return TRUE;
    *reinterpret_cast<std::wstring*>(found) = title;
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    int seconds = argc > 1 ? std::atoi(argv[1]) : 30;
    DWORD start = GetTickCount();
    while (GetTickCount() - start < DWORD(seconds) * 1000) {
        std::wstring title;
        EnumWindows(Look, reinterpret_cast<LPARAM>(&title));
        if (!title.empty()) {
            char utf8[1024];
            int length = WideCharToMultiByte(CP_UTF8, 0, title.data(), int(title.size()), utf8, sizeof utf8, nullptr,
                                             nullptr);
            std::fwrite(utf8, 1, size_t(length > 0 ? length : 0), stdout);
            std::fputc('\n', stdout);
            return 0;
        }
        Sleep(50);   // polling for the window: the condition, not a fixed wait
    }
    std::fprintf(stderr, "caption_probe: no titled window within %d s\n", seconds);
    return 1;
}

// tests/e2e/text_window.cpp -- a window showing the game's kinds of text, for the screenshot test
//
// Not the game: a program of its own on the SDL backend that opens a 640 x 480 window titled
// "ヌビラテオ", draws a few lines as the game's screens do (the 70-pixel Mincho title with its
// shadow, a Gothic line, "済" marks on a white picture, a rules line) into a canvas, copies it
// into the window, writes one more line straight onto the window's paint DC, and stays open.
#include "canvas/canvas.h"
#include "platform/win32.h"

#include <cstring>

namespace {

const char* const MINCHO = "ＭＳ 明朝";
const char* const GOTHIC = "ＭＳ ゴシック";

void Line(Canvas& c, int x, int y, uint8_t grey, const char* face, int height, const char* text) {
    c.MoveTo(x, y);
    c.UseColor(grey, grey, grey);
    c.SetFont(face, height);
    c.Print(text);
}

void DrawScene(Canvas& c) {
    Line(c, 150, 40, 100, MINCHO, 70, "ヌビラテオ");
    Line(c, 140, 30, 255, MINCHO, 70, "ヌビラテオ");
    Line(c, 40, 140, 255, GOTHIC, 30, "ゴシック：済み 123 ABC");
    c.UseColor(255, 255, 255);
    Rectangle(c.dc, 40, 200, 300, 280);
    Line(c, 60, 215, 0, GOTHIC, 50, "済");
    Line(c, 200, 215, 0, GOTHIC, 50, "済");
    Line(c, 330, 230, 255, MINCHO, 20, "残りの間違いは　3　つです。");
    Line(c, 50, 320, 255, MINCHO, 20, "このヌビラテオゲームは、普通のそれと違い、３枚の絵を");
    Line(c, 50, 350, 255, MINCHO, 20, "　　　　　間違いの箇所をLet`s Click !");
    Line(c, 130, 380, 255, GOTHIC, 30, "プログラム： solvarine");
}

LRESULT CALLBACK TextWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        canvases[BACK_BUFFER].Create(640, 480);
        DrawScene(canvases[BACK_BUFFER]);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        BitBlt(dc, 0, 0, 640, 480, canvases[BACK_BUFFER].dc, 0, 0, SRCCOPY);
        // The window's own buffer is stored top-down: text drawn on it must land the right way up.
        HFONT font = CreateFontA(20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, MINCHO);
        HGDIOBJ previous = SelectObject(dc, font);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(200, 200, 200));
        const char* text = "(クリックすると戻ります。)";
        TextOutA(dc, 190, 430, text, int(std::strlen(text)));
        SelectObject(dc, previous);
        DeleteObject(font);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int showCommand) {
    WNDCLASSEX windowClass{};
    windowClass.cbSize = sizeof(WNDCLASSEX);
    windowClass.lpfnWndProc = TextWindowProc;
    windowClass.hInstance = instance;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "text window";
    if (!RegisterClassEx(&windowClass)) return 0;
    const DWORD style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    RECT frame;
    SetRect(&frame, 0, 0, 640, 480);
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    HWND window = CreateWindowEx(0, "text window", "", style, CW_USEDEFAULT, CW_USEDEFAULT,
                                 frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                 nullptr);
    if (!window) return 0;
    SetWindowText(window, "ヌビラテオ");   // as the game titles its window, after creation
    ShowWindow(window, showCommand);
    UpdateWindow(window);
    MSG message;
    while (GetMessage(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessage(&message);
    }
    canvases[BACK_BUFFER].Release();
    return 0;
}

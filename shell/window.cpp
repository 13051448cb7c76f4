// shell/window.cpp -- the game's window class, its window and the window procedure

#include "shell.h"

#include "../canvas/canvas.h"

#include <cstdio>

HWND mainWindow = nullptr;
int32_t clientWidth = 0;
int32_t clientHeight = 0;
const char* const GAME_CLASS_NAME = "win game module";
const char* windowFailure = nullptr;

namespace {

// Caption, system menu with close box and minimize box: no sizing border, no maximize box, so
// the client area stays 640 x 480. Not visible at creation; ShowWindow shows it.
constexpr DWORD GAME_WINDOW_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

}  // namespace

// Called once by WinMain. Returns the class atom, 0 when registration failed.
ATOM RegisterGameClass(HINSTANCE instance) {
    WNDCLASSEX windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEX);
    windowClass.style = 0;
    windowClass.lpfnWndProc = GameWndProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = instance;
    windowClass.hIcon = static_cast<HICON>(
        LoadImage(nullptr, MAKEINTRESOURCE(32512), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    windowClass.hCursor = static_cast<HCURSOR>(
        LoadImage(nullptr, MAKEINTRESOURCE(32512), IMAGE_CURSOR, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = GAME_CLASS_NAME;
    windowClass.hIconSm = static_cast<HICON>(
        LoadImage(nullptr, MAKEINTRESOURCE(32512), IMAGE_ICON, 0, 0, LR_SHARED | LR_DEFAULTSIZE));
    return RegisterClassEx(&windowClass);
}

// Called once by WinMain. Creates the window with a 640 x 480 client area (the back buffer is
// made inside, on WM_CREATE), shows it and paints it once. False when creation failed.
bool CreateGameWindow(HINSTANCE instance, int showCommand) {
    RECT frame;
    SetRect(&frame, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    AdjustWindowRectEx(&frame, GAME_WINDOW_STYLE, FALSE, 0);
    windowFailure = nullptr;
    mainWindow = CreateWindowEx(0, GAME_CLASS_NAME, "", GAME_WINDOW_STYLE, CW_USEDEFAULT, CW_USEDEFAULT,
                                frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr, instance,
                                nullptr);
    if (mainWindow == nullptr) return false;
    ShowWindow(mainWindow, showCommand);
    UpdateWindow(mainWindow);
    return true;
}

// Called on WM_CREATE, inside CreateWindowEx: the back buffer exists before the first paint.
// False when it cannot be had; the window is then not made, and windowFailure says why.
bool OnCreate(HWND window, int32_t width, int32_t height) {
    mainWindow = window;
    clientWidth = width;
    clientHeight = height;
    if (canvases[BACK_BUFFER].Create(width, height)) return true;
    static char reason[80];
    std::snprintf(reason, sizeof reason, "cannot make the %d x %d back buffer (not enough memory?)", int(width),
                  int(height));
    windowFailure = reason;
    return false;
}

// The window procedure. Every message passes TrackMouse first; the procedure itself creates the
// back buffer, copies it to the window on WM_PAINT, closes on Escape, swallows characters and
// posts the quit message on WM_DESTROY. Everything else gets default processing.
LRESULT CALLBACK GameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    TrackMouse(message, wParam, lParam);
    switch (message) {
    case WM_CREATE:
        return OnCreate(window, SCREEN_WIDTH, SCREEN_HEIGHT) ? 0 : -1;
    case WM_PAINT: {
        // Always the whole client size from the top-left of the back buffer, whatever the
        // update rectangle: only the left 640 x 480 of the buffer ever reaches the window.
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        BitBlt(dc, 0, 0, clientWidth, clientHeight, canvases[BACK_BUFFER].dc, 0, 0, SRCCOPY);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_ESCAPE) PostMessage(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CHAR:
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProc(window, message, wParam, lParam);
    }
}

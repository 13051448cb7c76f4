// platform/win32.h -- the Win32 subset the program calls: types, constants and functions
//
// On Windows this takes the system headers. Everywhere else it declares our own layer,
// written from the public Win32 documentation: the same names, values and signatures, the
// ANSI forms, and the unsuffixed names mapped to them as the system headers do without
// UNICODE. Shell, canvas and game code include this header and nothing platform-specific.
#pragma once

#ifdef _WIN32

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <mmsystem.h>

#else  // our layer

#include <cstddef>
#include <cstdint>

// ---- basic types --------------------------------------------------------------------------

#define WINAPI
#define CALLBACK
#define APIENTRY

// An int, not a bool, so it can carry more than two answers: GetMessage returns -1 on failure, and
// the frame loop tests for 0 and for negative values separately.
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
// Must stay exactly 32 bits. A 64-bit unsigned long here would stop the clock arithmetic in the
// frame loop from wrapping at 2^32 ms, and would break the bitmap header layout below.
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef unsigned int UINT;
typedef int INT;
typedef char CHAR;
typedef int16_t SHORT;
typedef WORD ATOM;
typedef DWORD COLORREF;
typedef UINT MMRESULT;
// The pointer-wide integers follow the build's address size, so a WPARAM, LPARAM or LRESULT can
// carry a pointer without losing bits on a 64-bit system.
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;

// Handles are opaque, distinct pointer types (as with STRICT), so that a pen cannot be
// passed where a window is expected. They are never dereferenced: the layer looks them up.
typedef void* HANDLE;
// An untyped pointer, so an HPEN, HBRUSH, HFONT or HBITMAP converts to it without a cast in
// SelectObject and DeleteObject. What SelectObject returns needs a cast back to its real type in
// C++.
typedef void* HGDIOBJ;
// Each use declares a struct that is never defined and a pointer to it: HPEN becomes struct
// HPEN__*. Unrelated struct pointers do not convert to each other, which is what makes the
// compiler reject a mixed-up handle.
#define PLATFORM_DECLARE_HANDLE(name) struct name##__; typedef struct name##__* name
PLATFORM_DECLARE_HANDLE(HINSTANCE);
PLATFORM_DECLARE_HANDLE(HWND);
PLATFORM_DECLARE_HANDLE(HDC);
PLATFORM_DECLARE_HANDLE(HBITMAP);
PLATFORM_DECLARE_HANDLE(HFONT);
PLATFORM_DECLARE_HANDLE(HPEN);
PLATFORM_DECLARE_HANDLE(HBRUSH);
PLATFORM_DECLARE_HANDLE(HICON);
PLATFORM_DECLARE_HANDLE(HMENU);
#undef PLATFORM_DECLARE_HANDLE
typedef HINSTANCE HMODULE;
// The same type as HICON, so the compiler cannot tell a cursor passed as an icon.
typedef HICON HCURSOR;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

typedef LRESULT(CALLBACK* WNDPROC)(HWND, UINT, WPARAM, LPARAM);

// ---- structures -----------------------------------------------------------------------------

typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT, *LPPOINT;

// The right and bottom edges lie just outside the area, so width is right - left and height is
// bottom - top, with no 1 to add.
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT, *LPRECT;
typedef const RECT* LPCRECT;

// What wParam and lParam hold depends on message. For WM_QUIT, wParam is the exit code, which
// WinMain returns to its caller.
typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagWNDCLASSEXA {
    UINT cbSize;
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
    HICON hIconSm;
} WNDCLASSEXA;
typedef WNDCLASSEXA WNDCLASSEX;

// BeginPaint fills this in, and the same structure must go back to EndPaint once drawing is done.
typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;

typedef struct tagBITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
} BITMAP;

// The order and widths of the fields are those of the header in a BMP file: 16 bytes up to
// biBitCount, then six 4-byte fields, 40 in all with no padding. Changing a type or the order
// would misread such data.
typedef struct tagBITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    // The sign gives the row order: positive means the bottom row comes first in memory, negative
    // the top row.
    LONG biHeight;
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
} BITMAPINFOHEADER;

// Blue comes first in memory, the reverse of a COLORREF, whose lowest byte is red. Copying one to
// the other as a whole number swaps red and blue.
typedef struct tagRGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    // Stands for a colour table of any length; the caller allocates the rest. With 256 colours the
    // whole takes 40 + 256 * 4 = 1064 bytes, while sizeof(BITMAPINFO) counts one entry only.
    RGBQUAD bmiColors[1];
} BITMAPINFO;

// ---- constants ------------------------------------------------------------------------------

// messages
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_SETTEXT 0x000C
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_SYSKEYDOWN 0x0104
#define WM_SYSKEYUP 0x0105
#define WM_SYSCHAR 0x0106
#define WM_SYSCOMMAND 0x0112
#define WM_MOUSEMOVE 0x0200
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_RBUTTONDOWN 0x0204
#define WM_RBUTTONUP 0x0205
#define WM_MBUTTONDOWN 0x0207
#define WM_MBUTTONUP 0x0208
#define WM_MOUSEWHEEL 0x020A

#define SC_CLOSE 0xF060
#define SC_MINIMIZE 0xF020

// The frame loop peeks with this so that the message stays queued for the GetMessage call that
// follows; removing it at the peek would lose it.
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001

#define WHEEL_DELTA 120

// mouse-message key flags (wParam)
#define MK_LBUTTON 0x0001
#define MK_RBUTTON 0x0002
#define MK_SHIFT 0x0004
#define MK_CONTROL 0x0008
#define MK_MBUTTON 0x0010

// virtual keys; letters and digits are their upper-case ASCII codes
#define VK_LBUTTON 0x01
#define VK_RBUTTON 0x02
#define VK_MBUTTON 0x04
#define VK_BACK 0x08
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_SHIFT 0x10
#define VK_CONTROL 0x11
#define VK_MENU 0x12
#define VK_PAUSE 0x13
#define VK_CAPITAL 0x14
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20
#define VK_PRIOR 0x21
#define VK_NEXT 0x22
#define VK_END 0x23
#define VK_HOME 0x24
#define VK_LEFT 0x25
#define VK_UP 0x26
#define VK_RIGHT 0x27
#define VK_DOWN 0x28
#define VK_INSERT 0x2D
#define VK_DELETE 0x2E
// The other keypad digits follow in order, so digit n is VK_NUMPAD0 + n, up to 0x69 for 9.
#define VK_NUMPAD0 0x60
#define VK_MULTIPLY 0x6A
#define VK_ADD 0x6B
#define VK_SUBTRACT 0x6D
#define VK_DECIMAL 0x6E
#define VK_DIVIDE 0x6F
// Function key n is VK_F1 + n - 1, so F5 is 0x74, and F12 comes out as the 0x7B below.
#define VK_F1 0x70
#define VK_F12 0x7B
#define VK_NUMLOCK 0x90
#define VK_SCROLL 0x91
#define VK_LSHIFT 0xA0
#define VK_RSHIFT 0xA1
#define VK_LCONTROL 0xA2
#define VK_RCONTROL 0xA3
#define VK_LMENU 0xA4
#define VK_RMENU 0xA5
#define VK_OEM_1 0xBA
#define VK_OEM_PLUS 0xBB
#define VK_OEM_COMMA 0xBC
#define VK_OEM_MINUS 0xBD
#define VK_OEM_PERIOD 0xBE
#define VK_OEM_2 0xBF
#define VK_OEM_3 0xC0
#define VK_OEM_4 0xDB
#define VK_OEM_5 0xDC
#define VK_OEM_6 0xDD
#define VK_OEM_7 0xDE

// window styles
#define WS_OVERLAPPED 0x00000000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_THICKFRAME 0x00040000L
#define WS_SYSMENU 0x00080000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
// Both WS_BORDER and WS_DLGFRAME. A test for a caption must compare the masked style with the
// whole value, as either bit alone also gives a nonzero result.
#define WS_CAPTION 0x00C00000L
#define WS_VISIBLE 0x10000000L

// The cast turns the unsigned constant into the lowest int. It is a special position or size, not
// a flag to combine with others.
#define CW_USEDEFAULT ((int)0x80000000)

// ShowWindow commands
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9
#define SW_SHOWDEFAULT 10

// LoadImage
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2
#define LR_DEFAULTCOLOR 0x00000000
#define LR_LOADFROMFILE 0x00000010
#define LR_DEFAULTSIZE 0x00000040
#define LR_CREATEDIBSECTION 0x00002000
#define LR_SHARED 0x00008000
// Carries a 16-bit number in a pointer parameter. The WORD cast drops higher bits, so 65537 would
// become 1. The result points at nothing and must not be read as a string.
#define MAKEINTRESOURCEA(i) ((LPSTR)((ULONG_PTR)((WORD)(i))))
#define MAKEINTRESOURCE MAKEINTRESOURCEA
// Tells such a number from a real string by its upper bits: 32512 >> 16 is 0. Code that takes
// either form has to ask this before it reads through the pointer.
#define IS_INTRESOURCE(p) ((((ULONG_PTR)(p)) >> 16) == 0)
#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
// The same number as IDI_APPLICATION; only the kind of image asked for, icon or cursor, tells them
// apart.
#define IDC_ARROW MAKEINTRESOURCEA(32512)

// stock objects
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// bitmaps
#define BI_RGB 0L
#define BI_RLE8 1L
#define BI_RLE4 2L
#define BI_BITFIELDS 3L
#define DIB_RGB_COLORS 0
#define SRCCOPY ((DWORD)0x00CC0020)

// drawing modes
#define TRANSPARENT 1
#define OPAQUE 2
// The fill modes reuse the values 1 and 2 of the background modes above, so passing one to the
// other's function compiles without complaint.
#define ALTERNATE 1
#define WINDING 2
#define PS_SOLID 0
#define PS_NULL 5
// No colour made by RGB can equal this, since RGB leaves the top byte zero.
#define CLR_INVALID 0xFFFFFFFF
#define GDI_ERROR 0xFFFFFFFFL
// Going through LONG_PTR widens -1 to the full pointer size, so all bits are set on 64-bit systems
// too.
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// fonts
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SHIFTJIS_CHARSET 128
#define OUT_DEFAULT_PRECIS 0
#define CLIP_DEFAULT_PRECIS 0
#define DEFAULT_QUALITY 0
#define DRAFT_QUALITY 1
#define PROOF_QUALITY 2
#define NONANTIALIASED_QUALITY 3
#define ANTIALIASED_QUALITY 4
#define DEFAULT_PITCH 0
// The pitch sits in the low bits and the FF_ family in the high ones, to be combined in one
// CreateFont argument: FIXED_PITCH | FF_MODERN is 0x31.
#define FIXED_PITCH 1
#define VARIABLE_PITCH 2
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
// Counts bytes with the closing zero, so a face name has 31 usable bytes, or 15 two-byte
// characters in code page 932.
#define LF_FACESIZE 32

#define TIMERR_NOERROR 0
#define TIMERR_NOCANDO 97

// GetLastError codes
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_OUTOFMEMORY 14L

// ---- macros -------------------------------------------------------------------------------

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
// The cast keeps the lowest byte, which is red: RGB(0x12, 0x34, 0x56) is 0x00563412, and this
// gives 0x12.
#define GetRValue(rgb) ((BYTE)(rgb))
#define GetGValue(rgb) ((BYTE)(((WORD)(rgb)) >> 8))
#define GetBValue(rgb) ((BYTE)((rgb) >> 16))
#define LOWORD(l) ((WORD)(((uintptr_t)(l)) & 0xffff))
// Unsigned, and blind to anything above bit 31. A value that may be negative, such as a mouse
// coordinate, needs a cast to short after LOWORD or HIWORD.
#define HIWORD(l) ((WORD)((((uintptr_t)(l)) >> 16) & 0xffff))
// The shift binds tighter than the OR, so only b moves up: MAKELONG(2, 1) is 0x00010002. Widening
// b to DWORD first keeps a set top bit from overflowing a signed int.
#define MAKELONG(a, b) ((LONG)(((WORD)(((uintptr_t)(a)) & 0xffff)) | ((DWORD)((WORD)(((uintptr_t)(b)) & 0xffff))) << 16))
// The DWORD step stops a negative LONG from filling the upper half of a 64-bit LPARAM with ones:
// MAKELPARAM(0, 0xFFFF) stays 0xFFFF0000.
#define MAKELPARAM(l, h) ((LPARAM)(DWORD)MAKELONG(l, h))
#define MAKEWPARAM(l, h) ((WPARAM)(DWORD)MAKELONG(l, h))
// The cast to short restores the sign: a high word of 0xFF88 is -120, one notch back towards the
// user.
#define GET_WHEEL_DELTA_WPARAM(wParam) ((short)HIWORD(wParam))

// ---- functions ----------------------------------------------------------------------------
// Each group names the folder of platform/ that implements it on our layer: a new call goes into
// its group here and into that folder's file for the service (and its list in cmake/sources.cmake
// when the file is new).

extern "C" {

// entry point, supplied by the program; the layer's main calls it (platform/ports/linux/entry.cpp,
// platform/ports/web/entry.cpp)
int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nShowCmd);

// the calling thread's last error: platform/system/last_error.cpp
DWORD WINAPI GetLastError(void);
// WinMain sets this to 0 before it creates the window, so that WhyNoWindow does not report an
// error left over from an earlier call.
void WINAPI SetLastError(DWORD dwErrCode);

// windows: platform/user/window.cpp
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* lpwcx);
BOOL WINAPI AdjustWindowRectEx(LPRECT lpRect, DWORD dwStyle, BOOL bMenu, DWORD dwExStyle);
HWND WINAPI CreateWindowExA(DWORD dwExStyle, LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                            int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                            HINSTANCE hInstance, LPVOID lpParam);
BOOL WINAPI ShowWindow(HWND hWnd, int nCmdShow);
BOOL WINAPI UpdateWindow(HWND hWnd);
BOOL WINAPI DestroyWindow(HWND hWnd);
BOOL WINAPI IsWindow(HWND hWnd);
LRESULT WINAPI DefWindowProcA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI SetWindowTextA(HWND hWnd, LPCSTR lpString);
BOOL WINAPI SetRect(LPRECT lprc, int xLeft, int yTop, int xRight, int yBottom);
BOOL WINAPI GetClientRect(HWND hWnd, LPRECT lpRect);

// messages and input state: platform/user/messages.cpp
BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg);
// Returns 0 for WM_QUIT and -1 on failure, so a plain truth test would take a failure for a
// message.
BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL WINAPI TranslateMessage(const MSG* lpMsg);
LRESULT WINAPI DispatchMessageA(const MSG* lpMsg);
LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam);
// The exit code travels in the wParam of WM_QUIT and ends up as WinMain's return value.
void WINAPI PostQuitMessage(int nExitCode);
SHORT WINAPI GetKeyState(int nVirtKey);

// painting: platform/user/window.cpp
HDC WINAPI BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
BOOL WINAPI EndPaint(HWND hWnd, const PAINTSTRUCT* lpPaint);
BOOL WINAPI InvalidateRect(HWND hWnd, const RECT* lpRect, BOOL bErase);

// resources and picture files: platform/image/
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad);

// GDI (device contexts, bitmaps, pens, brushes, drawing): platform/gdi/
HDC WINAPI CreateCompatibleDC(HDC hdc);
BOOL WINAPI DeleteDC(HDC hdc);
// The pixel memory returned through ppvBits belongs to the bitmap and goes away with it in
// DeleteObject; the caller must not free it.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                DWORD offset);
// Returns the object it replaces. Callers keep that and select it back before deleting their own,
// since an object should not be deleted while selected.
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h);
BOOL WINAPI DeleteObject(HGDIOBJ ho);
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv);
HGDIOBJ WINAPI GetStockObject(int i);
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop);
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom);
BOOL WINAPI GdiFlush(void);
HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color);
HBRUSH WINAPI CreateSolidBrush(COLORREF color);
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color);
int WINAPI SetBkMode(HDC hdc, int mode);
int WINAPI SetPolyFillMode(HDC hdc, int mode);
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt);

// text (fonts, glyphs, code page 932): platform/text/
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int cEscapement, int cOrientation, int cWeight, DWORD bItalic,
                         DWORD bUnderline, DWORD bStrikeOut, DWORD iCharSet, DWORD iOutPrecision,
                         DWORD iClipPrecision, DWORD iQuality, DWORD iPitchAndFamily, LPCSTR pszFaceName);
// The length c counts bytes, not characters: two full-width characters in code page 932 make 4.
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c);
// Our layer reads code page 932 only: any other page answers FALSE.
BOOL WINAPI IsDBCSLeadByteEx(UINT CodePage, BYTE TestChar);

// files: platform/system/directory.cpp
DWORD WINAPI GetCurrentDirectoryA(DWORD nBufferLength, LPSTR lpBuffer);

// multimedia timer: platform/system/timer.cpp
DWORD WINAPI timeGetTime(void);
// Each call needs a timeEndPeriod with the same value, which is why WinMain makes one on every way
// out after this call.
MMRESULT WINAPI timeBeginPeriod(UINT uPeriod);
MMRESULT WINAPI timeEndPeriod(UINT uPeriod);

}  // extern "C"

// the unsuffixed names, as the system headers map them without UNICODE
#define RegisterClassEx RegisterClassExA
// Plain macros, so they rename every later use of the word: a class method called SendMessage or
// GetObject gets the suffix too, in each file that includes this header.
#define CreateWindowEx CreateWindowExA
#define DefWindowProc DefWindowProcA
#define SetWindowText SetWindowTextA
#define PeekMessage PeekMessageA
#define GetMessage GetMessageA
#define DispatchMessage DispatchMessageA
#define SendMessage SendMessageA
#define PostMessage PostMessageA
#define LoadImage LoadImageA
#define GetObject GetObjectA
#define CreateFont CreateFontA
#define TextOut TextOutA
#define GetCurrentDirectory GetCurrentDirectoryA

#endif  // _WIN32

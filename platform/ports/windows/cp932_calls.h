// platform/ports/windows/cp932_calls.h -- the Windows build's text calls and its window class, bound
// to ours: they read the program's bytes as code page 932 whatever the system's code page is
//
// Force-included (-include) into every source of the Windows build, ahead of its own includes.
// The program's strings are code page 932 bytes, but Windows reads the ANSI calls in the
// system's code page, so on a Western system every text came out as mojibake. These macros
// send SetWindowTextA (and SetWindowText), CreateFontA (its face name) and TextOutA to
// functions that convert with code page 932, by the same rules as the other builds, and call
// the wide forms. On a Japanese system the result is what the ANSI calls give.
//
// The window class is registered as Unicode (RegisterClassEx, CreateWindowEx and DefWindowProc
// bound to ours, which call the wide forms): a caption the system draws itself asks the window
// procedure for its text (WM_GETTEXT), and an ANSI procedure can give it only in the system's
// code page, which turns every Japanese character into "?" on a Western system.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

BOOL WINAPI SetWindowTextCp932(HWND window, LPCSTR text);
HFONT WINAPI CreateFontCp932(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                             DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision,
                             DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily, LPCSTR face);
BOOL WINAPI TextOutCp932(HDC dc, int x, int y, LPCSTR text, int count);
ATOM WINAPI RegisterClassExCp932(const WNDCLASSEXA* windowClass);
HWND WINAPI CreateWindowExCp932(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                                int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
LRESULT WINAPI DefWindowProcCp932(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

#undef SetWindowText
#define SetWindowText SetWindowTextCp932
#define SetWindowTextA SetWindowTextCp932
#undef CreateFont
#define CreateFont CreateFontCp932
#define CreateFontA CreateFontCp932
#undef TextOut
#define TextOut TextOutCp932
#define TextOutA TextOutCp932
#undef RegisterClassEx
#define RegisterClassEx RegisterClassExCp932
#define RegisterClassExA RegisterClassExCp932
#undef CreateWindowEx
#define CreateWindowEx CreateWindowExCp932
#define CreateWindowExA CreateWindowExCp932
#undef DefWindowProc
#define DefWindowProc DefWindowProcCp932
#define DefWindowProcA DefWindowProcCp932

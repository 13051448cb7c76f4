// platform/ports/windows/cp932_calls.h -- the Windows build's three text calls, bound to ours: they
// read the program's bytes as code page 932 whatever the system's code page is
//
// Force-included (-include) into every source of the Windows build, ahead of its own includes.
// The program's strings are code page 932 bytes, but Windows reads the ANSI calls in the
// system's code page, so on a Western system every text came out as mojibake. These macros
// send SetWindowTextA (and SetWindowText), CreateFontA (its face name) and TextOutA to
// functions that convert with code page 932, by the same rules as the other builds, and call
// the wide forms. On a Japanese system the result is what the ANSI calls give.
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

#undef SetWindowText
#define SetWindowText SetWindowTextCp932
#define SetWindowTextA SetWindowTextCp932
#undef CreateFont
#define CreateFont CreateFontCp932
#define CreateFontA CreateFontCp932
#undef TextOut
#define TextOut TextOutCp932
#define TextOutA TextOutCp932

// platform/ports/windows/checked_load_image.h -- the Windows build's LoadImageA, bound to ours: a
// picture file is checked against its header before the system reads it
//
// Force-included (-include) into every source of the Windows build. The system's loader trusts
// a bitmap file's header: a picture cut short (54, 1,000 or 54,000 bytes of one) ends the game
// with a page fault inside LoadImageA. Ours first applies our decoder's header check
// (platform/image/bmp_header.h: sizes, offsets, the pixel data's length against the file's), so
// that such a file is unreadable, as on the other builds: the game shows its slot black, says so
// in its one line and goes on.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

HANDLE WINAPI LoadImageChecked(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags);

#undef LoadImage
#define LoadImage LoadImageChecked
#define LoadImageA LoadImageChecked

// platform/gdi/gdi_draw.cpp -- BitBlt and Rectangle on 24-bit surfaces (DIB sections, the window buffer)
#include "platform/gdi/gdi_objects.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

struct Box {  // pixels left <= x < right, top <= y < bottom
    int64_t left, top, right, bottom;
    bool Empty() const { return left >= right || top >= bottom; }
};

Box ClipToSurface(Box box, const Surface& surface) {
    return Box{std::max<int64_t>(box.left, 0), std::max<int64_t>(box.top, 0),
               std::min<int64_t>(box.right, surface.width), std::min<int64_t>(box.bottom, surface.height)};
}

// Paints the box, clipped to the surface, in one colour: the first row pixel by pixel, the
// others copied from it.
void FillBox(const Surface& surface, Box box, COLORREF color) {
    box = ClipToSurface(box, surface);
    if (box.Empty()) return;
    const uint8_t pixel[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
    size_t bytes = size_t(box.right - box.left) * 3;
    uint8_t* first = SurfaceRow(surface, int(box.top)) + box.left * 3;
    for (size_t i = 0; i < bytes; i++) first[i] = pixel[i % 3];
    for (int64_t y = box.top + 1; y < box.bottom; y++) {
        std::memcpy(SurfaceRow(surface, int(y)) + box.left * 3, first, bytes);
    }
}

// Whether two rows of `bytes` bytes are equal. The web build's C library compares byte by byte,
// which in WebAssembly takes 0.6 ms for a 640 x 480 frame; 32 bytes at a time, their differences
// gathered into one word before the one test, take an eighth of that. Natively the C library's
// own memcmp is the faster.
bool RowsEqual(const uint8_t* a, const uint8_t* b, size_t bytes) {
#ifdef __EMSCRIPTEN__
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        uint64_t x[4], y[4];
        std::memcpy(x, a + i, 32);
        std::memcpy(y, b + i, 32);
        if (((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2]) | (x[3] ^ y[3])) != 0) return false;
    }
    for (; i < bytes; ++i) {
        if (a[i] != b[i]) return false;
    }
    return true;
#else
    return std::memcmp(a, b, bytes) == 0;
#endif
}

// Copies a row between two surfaces. The web build's C library hands every copy of 512 bytes and
// more to JavaScript, a call out of the program for each row; 32 bytes at a time it stays inside.
void CopyRow(uint8_t* to, const uint8_t* from, size_t bytes) {
#ifdef __EMSCRIPTEN__
    size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
        uint64_t x[4];
        std::memcpy(x, from + i, 32);
        std::memcpy(to + i, x, 32);
    }
    for (; i < bytes; ++i) to[i] = from[i];
#else
    std::memcpy(to, from, bytes);
#endif
}

// Called by BitBlt with a block of positive size: copies the part of it that lies inside both
// surfaces. Into a window buffer each row is compared as it is copied, in the same pass, and
// only rows that differ are written and noted as changed: a still frame writes nothing, and the
// backend needs no copy of its own to find what changed. Always succeeds.
BOOL CopyBlock(Surface& destination, int64_t x, int64_t y, int64_t cx, int64_t cy, const Surface& source,
               int64_t x1, int64_t y1) {
    // Offsets (i, j) into the block that land inside both surfaces.
    int64_t i0 = std::max<int64_t>({0, -x, -x1});
    int64_t j0 = std::max<int64_t>({0, -y, -y1});
    int64_t iEnd = std::min<int64_t>({cx, int64_t(destination.width) - x, int64_t(source.width) - x1});
    int64_t jEnd = std::min<int64_t>({cy, int64_t(destination.height) - y, int64_t(source.height) - y1});
    if (i0 >= iEnd || j0 >= jEnd) return TRUE;

    size_t bytes = size_t(iEnd - i0) * 3;
    int64_t destinationX = (x + i0) * 3, sourceX = (x1 + i0) * 3;
    bool same = &destination == &source;
    // Within one surface, copying downwards must start at the bottom so no source row is
    // overwritten before it is read; memmove takes care of overlap inside a row.
    bool bottomFirst = same && y > y1;
    for (int64_t step = 0; step < jEnd - j0; step++) {
        int64_t j = bottomFirst ? jEnd - 1 - step : j0 + step;
        uint8_t* to = SurfaceRow(destination, int(y + j)) + destinationX;
        const uint8_t* from = SurfaceRow(source, int(y1 + j)) + sourceX;
        if (destination.tracksChanges) {
            if (RowsEqual(to, from, bytes)) continue;
            destination.changed.Add(int(y + j), int(y + j) + 1);
        }
        if (same) {
            std::memmove(to, from, bytes);
        } else {
            CopyRow(to, from, bytes);
        }
    }
    return TRUE;
}

}  // namespace
}  // namespace platform

using namespace platform;

// Called by Canvas::Blit, picture loading and WM_PAINT. SRCCOPY only. A negative width or height
// names the block from the other corner: (x, cx) = (14, -10) is the columns 5 to 14, and the
// source block moves with it, unmirrored, as Windows does. The block is cut to the part that
// lies inside both the source and the destination surface; copies between bottom-up and
// top-down surfaces, and overlapping copies within one surface, come out right.
BOOL WINAPI BitBlt(HDC hdc, int x, int y, int cx, int cy, HDC hdcSrc, int x1, int y1, DWORD rop) {
    if (rop != SRCCOPY) return FALSE;
    if (!GdiLookup(hdc, GdiKind::DC) || !GdiLookup(hdcSrc, GdiKind::DC)) return FALSE;
    Surface* destination = GdiDcSurface(hdc);
    Surface* source = GdiDcSurface(hdcSrc);
    if (!destination || !source || cx == 0 || cy == 0) return TRUE;  // nothing to copy
    // Worked out in 64 bits: the corners of an extreme block do not fit an int.
    int64_t left = x, top = y, sourceLeft = x1, sourceTop = y1, width = cx, height = cy;
    if (width < 0) {
        left += width + 1;
        sourceLeft += width + 1;
        width = -width;
    }
    if (height < 0) {
        top += height + 1;
        sourceTop += height + 1;
        height = -height;
    }
    return CopyBlock(*destination, left, top, width, height, *source, sourceLeft, sourceTop);
}


// Called by the game for filled boxes. Outlines [left, right) x [top, bottom) with the DC's pen,
// one pixel wide, and fills the inside with its brush; the right and bottom edges are not drawn.
// With a PS_NULL pen there is no outline and the filled box is one pixel smaller each way.
// Swapped corners are put in order; the current position is neither used nor changed. A 1 x 1
// box with a pen paints nothing, as on Windows (a 1 x 2 one paints both pixels).
BOOL WINAPI Rectangle(HDC hdc, int left, int top, int right, int bottom) {
    GdiObject* dc = GdiLookup(hdc, GdiKind::DC);
    if (!dc) return FALSE;
    GdiObject* pen = GdiLookup(dc->dc.pen, GdiKind::Pen);
    GdiObject* brush = GdiLookup(dc->dc.brush, GdiKind::Brush);
    Surface* surface = GdiDcSurfaceForDrawing(hdc);
    if (!surface || !pen || !brush) return TRUE;
    Box box{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
    if (box.Empty()) return TRUE;

    if (pen->pen.style != PS_NULL && box.right - box.left == 1 && box.bottom - box.top == 1) return TRUE;
    if (pen->pen.style == PS_NULL) {
        if (!brush->brush.hollow) {
            FillBox(*surface, Box{box.left, box.top, box.right - 1, box.bottom - 1}, brush->brush.color);
        }
        return TRUE;
    }
    if (!brush->brush.hollow) {
        FillBox(*surface, Box{box.left + 1, box.top + 1, box.right - 1, box.bottom - 1}, brush->brush.color);
    }
    COLORREF ink = pen->pen.color;
    FillBox(*surface, Box{box.left, box.top, box.right, box.top + 1}, ink);
    FillBox(*surface, Box{box.left, box.bottom - 1, box.right, box.bottom}, ink);
    FillBox(*surface, Box{box.left, box.top, box.left + 1, box.bottom}, ink);
    FillBox(*surface, Box{box.right - 1, box.top, box.right, box.bottom}, ink);
    return TRUE;
}

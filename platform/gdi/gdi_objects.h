// platform/gdi/gdi_objects.h -- the layer's own GDI object table: DCs, bitmaps, fonts, pens, brushes
//
// Internal to platform/. Every GDI handle the layer hands out is an index into one table with
// a generation count, so a wrong, deleted or stale handle is recognised and refused instead
// of being dereferenced. Pixel memory is described by a Surface, which both DIB sections and
// the window's paint buffer use, so BitBlt and text output have one code path for both.
#pragma once

#include "platform/win32.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// A block of 24-bit pixels, three bytes a pixel in the order blue, green, red.
// DIB sections are bottom-up with rows padded to four bytes; the window buffer is top-down.
struct Surface {
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;         // bytes from one row to the next in memory
    bool bottomUp = true;   // first row in memory is the bottom row of the picture
};

// First byte of row y (0 = top row); the caller keeps 0 <= y < height.
inline uint8_t* SurfaceRow(const Surface& s, int y) {
    int memoryRow = s.bottomUp ? s.height - 1 - y : y;
    return s.bits + static_cast<ptrdiff_t>(memoryRow) * s.stride;
}

// Row length of a 24-bit DIB: width x 3 bytes rounded up to a multiple of 4.
inline int64_t DibRowLength(int64_t width) { return (width * 3 + 3) & ~int64_t(3); }

enum class GdiKind : uint8_t { None, DC, Bitmap, Font, Pen, Brush };

struct BitmapData {
    Surface surface;             // bits == nullptr for the stock 1 x 1 default bitmap
    void* allocation = nullptr;  // owned pixel memory, released when the bitmap dies:
    size_t mappedBytes = 0;      // munmap of this many bytes when nonzero, else free (calloc)
};

struct PenData {
    int style = PS_SOLID;
    int width = 1;
    COLORREF color = 0;
};

struct BrushData {
    COLORREF color = 0;
    bool hollow = false;      // NULL_BRUSH: fills nothing
};

struct FontData {
    int height = 0;           // as given to CreateFontA: > 0 cell height, < 0 em height, 0 default
    int width = 0;
    int weight = FW_NORMAL;
    bool italic = false;
    DWORD charSet = DEFAULT_CHARSET;
    DWORD pitchAndFamily = 0;
    char face[LF_FACESIZE] = {};  // code page 932 bytes, NUL-terminated: the first LF_FACESIZE - 1 given
    void* rendering = nullptr;    // text.cpp's resolved face at this size; owned by text.cpp's cache
};

struct DcData {
    HBITMAP bitmap = nullptr;     // selected objects; never null on a live DC (defaults are stock)
    HFONT font = nullptr;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    COLORREF textColor = 0;       // default black
    int bkMode = OPAQUE;
    int polyFillMode = ALTERNATE;
    POINT position = {0, 0};      // MoveToEx
    Surface* target = nullptr;    // set for a window's paint DC: draws into the window buffer
    HWND window = nullptr;        // the window of a paint DC
};

struct GdiObject {
    GdiKind kind = GdiKind::None;
    uint32_t generation = 0;
    bool stock = false;
    int selectedInto = 0;         // how many DCs hold it selected
    bool deletePending = false;   // DeleteObject while selected: freed once deselected
    BitmapData bitmap;
    PenData pen;
    BrushData brush;
    FontData font;
    DcData dc;
};

// Creates an object of the given kind and returns its handle; null when the table is full.
HGDIOBJ GdiCreate(GdiKind kind, GdiObject** created = nullptr);

// The live object behind a handle, or null when the handle is null, stale or of another kind
// (GdiKind::None accepts any kind). An object deleted while still selected into a DC is found
// (deletePending set) until the last DC lets go of it. Pointers stay valid until the object is
// freed: the table never moves an object.
GdiObject* GdiLookup(HGDIOBJ handle, GdiKind kind = GdiKind::None);

// The surface a DC draws into (its selected bitmap or its window buffer); null when it has none.
Surface* GdiDcSurface(HDC dc);

// Wraps existing zeroed pixel memory, allocated with calloc, as a DIB section bitmap.
// Takes ownership of the memory: it is freed when the bitmap is deleted, or at once on failure.
HBITMAP GdiAdoptDibSection(void* callocMemory, int width, int height);

// Paint DCs of windows: BeginPaint makes one drawing into the window's buffer, EndPaint frees it.
HDC GdiCreateWindowDc(HWND window, Surface* windowBuffer);
void GdiDeleteWindowDc(HDC dc);

}  // namespace platform

// platform/gdi/gdi.cpp -- the GDI object table, stock objects, DCs, DIB sections, pens and brushes
//
// Every handle is an index into one table plus a generation count and a tag, so a deleted,
// stale or foreign handle is recognised and refused rather than dereferenced. Objects that
// are deleted while a DC still holds them selected are freed when the last DC lets go.
// Drawing (BitBlt, Rectangle) is in gdi_draw.cpp; fonts and text in text.cpp.
#include "platform/gdi/gdi_objects.h"
#include "platform/testing.h"

#include <sys/mman.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <new>
#include <vector>

namespace platform {
namespace {

// Handle layout: low 16 bits the table index, then the generation, top 8 bits a tag that no
// heap or stack address carries, so a pointer passed by mistake never decodes as one of ours.
constexpr unsigned HANDLE_BITS = sizeof(uintptr_t) * 8;
constexpr unsigned INDEX_BITS = 16;
constexpr unsigned TAG_SHIFT = HANDLE_BITS - 8;
constexpr uintptr_t TAG = uintptr_t(0x6D) << TAG_SHIFT;
constexpr uintptr_t INDEX_MASK = (uintptr_t(1) << INDEX_BITS) - 1;
constexpr uintptr_t GENERATION_MASK = (uintptr_t(1) << (TAG_SHIFT - INDEX_BITS)) - 1;
constexpr size_t TABLE_CAPACITY = size_t(1) << INDEX_BITS;

// Largest pixel block a DIB section may have; anything bigger is a corrupt header, not a picture.
constexpr int64_t MAX_DIB_BYTES = int64_t(1) << 28;
constexpr int64_t MAX_DIB_DIMENSION = 65535;

struct Table {
    std::deque<GdiObject> objects;  // a deque: growing it never moves an existing object
    std::vector<uint32_t> freeSlots;
    int liveCount = 0;              // non-stock objects not yet freed
    bool stockReady = false;
    HGDIOBJ stock[DEFAULT_GUI_FONT + 1] = {};
    HBITMAP defaultBitmap = nullptr;  // the 1 x 1 monochrome bitmap of a fresh memory DC
};

// Never destroyed: canvases in static storage release their objects after main returns,
// possibly after this file's statics would have been torn down.
Table& TheTable() {
    static Table* table = new Table;
    return *table;
}

HGDIOBJ MakeHandle(uint32_t index, uint32_t generation) {
    return reinterpret_cast<HGDIOBJ>(TAG | ((uintptr_t(generation) & GENERATION_MASK) << INDEX_BITS) | index);
}

GdiObject* Decode(HGDIOBJ handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    if ((value & ~(uintptr_t(-1) >> 8)) != TAG) return nullptr;
    Table& table = TheTable();
    size_t index = value & INDEX_MASK;
    if (index >= table.objects.size()) return nullptr;
    GdiObject& object = table.objects[index];
    if (object.kind == GdiKind::None) return nullptr;
    if ((uintptr_t(object.generation) & GENERATION_MASK) != ((value >> INDEX_BITS) & GENERATION_MASK)) return nullptr;
    return &object;
}

uint32_t IndexOf(HGDIOBJ handle) { return uint32_t(reinterpret_cast<uintptr_t>(handle) & INDEX_MASK); }

// Null when the table is full or has no memory left to grow.
HGDIOBJ Allocate(GdiKind kind, bool stock, GdiObject** created) {
    Table& table = TheTable();
    uint32_t index;
    if (!table.freeSlots.empty()) {
        index = table.freeSlots.back();
        table.freeSlots.pop_back();
    } else {
        if (table.objects.size() >= TABLE_CAPACITY) return nullptr;
        index = uint32_t(table.objects.size());
        try {
            table.objects.emplace_back();
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }
    GdiObject& object = table.objects[index];
    uint32_t generation = object.generation;
    object = GdiObject{};
    object.generation = generation;
    object.kind = kind;
    object.stock = stock;
    if (!stock) table.liveCount++;
    if (created) *created = &object;
    return MakeHandle(index, generation);
}

// Frees the object's memory and retires its handle: the slot's next use gets a new generation.
void ReleasePixels(void* memory, size_t mappedBytes) {
    if (mappedBytes) {
        munmap(memory, mappedBytes);
    } else {
        std::free(memory);
    }
}

void Free(GdiObject& object, uint32_t index) {
    Table& table = TheTable();
    ReleasePixels(object.bitmap.allocation, object.bitmap.mappedBytes);
    uint32_t generation = object.generation + 1;
    object = GdiObject{};
    object.generation = generation;
    table.liveCount--;
    try {
        table.freeSlots.push_back(index);
    } catch (const std::bad_alloc&) {
        // The slot is not used again; its handle stays refused all the same.
    }
}

// A DC let go of `handle` (replaced by SelectObject or the DC deleted).
void Deselect(HGDIOBJ handle) {
    GdiObject* object = Decode(handle);
    if (!object) return;
    if (object->selectedInto > 0) object->selectedInto--;
    if (object->selectedInto == 0 && object->deletePending) Free(*object, IndexOf(handle));
}

// Makes the stock objects on first use. Where the table has no memory for one, that one is made
// at a later call instead; false until all exist.
bool MakeStockObjects() {
    Table& table = TheTable();
    if (table.stockReady) return true;
    bool complete = true;
    GdiObject* object = nullptr;
    // Allocates a stock object into `slot` unless it holds one already; false when it did, or
    // when there is no memory for it.
    auto fresh = [&](HGDIOBJ& slot, GdiKind kind) {
        if (slot) return false;
        slot = Allocate(kind, true, &object);
        complete = complete && slot;
        return slot != nullptr;
    };
    auto brush = [&](int index, COLORREF color, bool hollow) {
        if (!fresh(table.stock[index], GdiKind::Brush)) return;
        object->brush.color = color;
        object->brush.hollow = hollow;
    };
    auto pen = [&](int index, int style, COLORREF color) {
        if (!fresh(table.stock[index], GdiKind::Pen)) return;
        object->pen.style = style;
        object->pen.color = color;
    };
    auto font = [&](int index, const char* face, int height) {
        if (!fresh(table.stock[index], GdiKind::Font)) return;
        object->font.height = height;
        object->font.weight = FW_NORMAL;
        std::strncpy(object->font.face, face, LF_FACESIZE - 1);
    };
    brush(WHITE_BRUSH, RGB(255, 255, 255), false);
    brush(LTGRAY_BRUSH, RGB(192, 192, 192), false);
    brush(GRAY_BRUSH, RGB(128, 128, 128), false);
    brush(DKGRAY_BRUSH, RGB(64, 64, 64), false);
    brush(BLACK_BRUSH, RGB(0, 0, 0), false);
    brush(NULL_BRUSH, 0, true);
    pen(WHITE_PEN, PS_SOLID, RGB(255, 255, 255));
    pen(BLACK_PEN, PS_SOLID, RGB(0, 0, 0));
    pen(NULL_PEN, PS_NULL, 0);
    font(SYSTEM_FONT, "System", 16);
    font(DEFAULT_GUI_FONT, "MS Shell Dlg", -11);
    HGDIOBJ defaultBitmap = table.defaultBitmap;
    if (fresh(defaultBitmap, GdiKind::Bitmap)) {
        object->bitmap.surface.width = 1;
        object->bitmap.surface.height = 1;
        object->bitmap.surface.stride = 2;  // monochrome rows are word-aligned
    }
    table.defaultBitmap = static_cast<HBITMAP>(defaultBitmap);
    table.stockReady = complete;
    return complete;
}

// A new DC holding the documented defaults: stock bitmap, system font, black pen, white brush.
// Null when the table has no room or no memory left.
HDC NewDc(GdiObject** created) {
    if (!MakeStockObjects()) return nullptr;
    Table& table = TheTable();
    GdiObject* dc = nullptr;
    HDC handle = static_cast<HDC>(Allocate(GdiKind::DC, false, &dc));
    if (!handle) return nullptr;
    dc->dc.bitmap = table.defaultBitmap;
    dc->dc.font = static_cast<HFONT>(table.stock[SYSTEM_FONT]);
    dc->dc.pen = static_cast<HPEN>(table.stock[BLACK_PEN]);
    dc->dc.brush = static_cast<HBRUSH>(table.stock[WHITE_BRUSH]);
    for (HGDIOBJ selected : {HGDIOBJ(dc->dc.bitmap), HGDIOBJ(dc->dc.font), HGDIOBJ(dc->dc.pen),
                             HGDIOBJ(dc->dc.brush)}) {
        Decode(selected)->selectedInto++;
    }
    if (created) *created = dc;
    return handle;
}

void FreeDc(GdiObject& dc, HDC handle) {
    HGDIOBJ selected[] = {dc.dc.bitmap, dc.dc.font, dc.dc.pen, dc.dc.brush};
    Free(dc, IndexOf(handle));
    for (HGDIOBJ object : selected) Deselect(object);
}

GdiObject* LookupDc(HDC hdc) {
    GdiObject* object = Decode(hdc);
    return object && object->kind == GdiKind::DC ? object : nullptr;
}

}  // namespace

HGDIOBJ GdiCreate(GdiKind kind, GdiObject** created) {
    if (kind == GdiKind::None) return nullptr;
    MakeStockObjects();
    return Allocate(kind, false, created);
}

GdiObject* GdiLookup(HGDIOBJ handle, GdiKind kind) {
    GdiObject* object = Decode(handle);
    if (!object || (kind != GdiKind::None && object->kind != kind)) return nullptr;
    return object;
}

Surface* GdiDcSurface(HDC hdc) {
    GdiObject* dc = LookupDc(hdc);
    if (!dc) return nullptr;
    if (dc->dc.target) return dc->dc.target->bits ? dc->dc.target : nullptr;
    GdiObject* bitmap = GdiLookup(dc->dc.bitmap, GdiKind::Bitmap);
    if (!bitmap || !bitmap->bitmap.surface.bits) return nullptr;
    return &bitmap->bitmap.surface;
}

Surface* GdiDcSurfaceForDrawing(HDC hdc) {
    Surface* surface = GdiDcSurface(hdc);
    if (surface) MarkAllChanged(*surface);
    return surface;
}

namespace {

// Wraps zeroed pixel memory as a 24-bit DIB section; the memory is released on failure.
HBITMAP AdoptPixels(void* memory, size_t mappedBytes, int width, int height) {
    if (!memory || width <= 0 || height == 0 || width > MAX_DIB_DIMENSION || height > MAX_DIB_DIMENSION ||
        height < -MAX_DIB_DIMENSION) {
        if (memory) ReleasePixels(memory, mappedBytes);
        return nullptr;
    }
    GdiObject* object = nullptr;
    HBITMAP handle = static_cast<HBITMAP>(GdiCreate(GdiKind::Bitmap, &object));
    if (!handle) {
        ReleasePixels(memory, mappedBytes);
        return nullptr;
    }
    object->bitmap.allocation = memory;
    object->bitmap.mappedBytes = mappedBytes;
    object->bitmap.surface.bits = static_cast<uint8_t*>(memory);
    object->bitmap.surface.width = width;
    object->bitmap.surface.height = height < 0 ? -height : height;
    object->bitmap.surface.stride = int(DibRowLength(width));
    object->bitmap.surface.bottomUp = height > 0;
    return handle;
}

}  // namespace

HBITMAP GdiAdoptDibSection(void* callocMemory, int width, int height) {
    return AdoptPixels(callocMemory, 0, width, height);
}

HDC GdiCreateWindowDc(HWND window, Surface* windowBuffer) {
    GdiObject* dc = nullptr;
    HDC handle = NewDc(&dc);
    if (!handle) return nullptr;
    dc->dc.target = windowBuffer;
    dc->dc.window = window;
    return handle;
}

void GdiDeleteWindowDc(HDC hdc) {
    GdiObject* dc = LookupDc(hdc);
    if (dc && dc->dc.target) FreeDc(*dc, hdc);
}

}  // namespace platform

using namespace platform;

#if NUBIRATEO_TEST_HOOKS  // the tests' build of the layer only (platform/testing.h)
int PlatformLiveGdiObjectCount() { return TheTable().liveCount; }
#endif  // NUBIRATEO_TEST_HOOKS

namespace {
int dibSectionsLeft = -1;   // test hook: DIB sections that may still be made; negative: no limit
}  // namespace

#if NUBIRATEO_TEST_HOOKS  // the tests' build of the layer only (platform/testing.h)
void PlatformFailDibSectionsAfter(int successes) { dibSectionsLeft = successes; }
#endif  // NUBIRATEO_TEST_HOOKS

// Called by Canvas::Create and picture loading. A null or valid reference DC gives a memory DC
// with the default objects selected; any other handle fails.
HDC WINAPI CreateCompatibleDC(HDC hdc) {
    if (hdc && !LookupDc(hdc)) return nullptr;
    return NewDc(nullptr);
}

// Frees a memory DC and lets go of everything selected into it (objects deleted meanwhile are
// freed now). Paint DCs belong to EndPaint and are refused.
BOOL WINAPI DeleteDC(HDC hdc) {
    GdiObject* dc = LookupDc(hdc);
    if (!dc || dc->dc.target) return FALSE;
    FreeDc(*dc, hdc);
    return TRUE;
}

// Called by Canvas::Create. 24-bit BI_RGB only, bottom-up (biHeight > 0) or top-down; pixels
// are zero, and pages nobody draws on cost no memory. Absurd headers fail without allocating.
HBITMAP WINAPI CreateDIBSection(HDC hdc, const BITMAPINFO* pbmi, UINT usage, void** ppvBits, HANDLE hSection,
                                DWORD /*offset*/) {
    if (ppvBits) *ppvBits = nullptr;
    if (hdc && !LookupDc(hdc)) return nullptr;
    if (!pbmi || hSection || usage > 1) return nullptr;
    const BITMAPINFOHEADER& header = pbmi->bmiHeader;
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biPlanes != 1 || header.biBitCount != 24 ||
        header.biCompression != BI_RGB) {
        return nullptr;
    }
    int64_t width = header.biWidth;
    int64_t height = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
    if (width <= 0 || height == 0 || width > MAX_DIB_DIMENSION || height > MAX_DIB_DIMENSION) return nullptr;
    int64_t bytes = DibRowLength(width) * height;
    if (bytes > MAX_DIB_BYTES) return nullptr;
    if (dibSectionsLeft == 0) return nullptr;
    if (dibSectionsLeft > 0) --dibSectionsLeft;
    // Fresh anonymous pages rather than calloc: those read as zero and take no memory until
    // drawn on, however much was allocated and freed before (calloc may reuse and clear heap
    // memory once the allocator has raised its threshold for mapping).
    void* memory = mmap(nullptr, size_t(bytes), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return nullptr;
    HBITMAP bitmap = AdoptPixels(memory, size_t(bytes), int(width), int(header.biHeight));
    if (bitmap && ppvBits) *ppvBits = memory;
    return bitmap;
}

// Puts a bitmap, font, pen or brush into the DC and returns the object of that kind it replaces;
// NULL when either handle is wrong, the object was deleted, or the bitmap is already in another DC
// (or the DC draws into a window, which takes no bitmap).
HGDIOBJ WINAPI SelectObject(HDC hdc, HGDIOBJ h) {
    GdiObject* dc = LookupDc(hdc);
    GdiObject* object = GdiLookup(h);
    if (!dc || !object || object->deletePending) return nullptr;
    HGDIOBJ* slot = nullptr;
    switch (object->kind) {
    case GdiKind::Bitmap:
        if (dc->dc.target) return nullptr;
        if (h == dc->dc.bitmap) return h;
        if (object->selectedInto > 0 && !object->stock) return nullptr;
        slot = reinterpret_cast<HGDIOBJ*>(&dc->dc.bitmap);
        break;
    case GdiKind::Font: slot = reinterpret_cast<HGDIOBJ*>(&dc->dc.font); break;
    case GdiKind::Pen: slot = reinterpret_cast<HGDIOBJ*>(&dc->dc.pen); break;
    case GdiKind::Brush: slot = reinterpret_cast<HGDIOBJ*>(&dc->dc.brush); break;
    default: return nullptr;
    }
    HGDIOBJ previous = *slot;
    if (previous == h) return previous;
    object->selectedInto++;
    *slot = h;
    Deselect(previous);
    return previous;
}

// Frees a bitmap, font, pen or brush. Stock objects stay (TRUE, no effect). An object still
// selected into a DC is retired at once (its handle refused from now on) and freed when deselected.
BOOL WINAPI DeleteObject(HGDIOBJ ho) {
    GdiObject* object = GdiLookup(ho);
    if (!object || object->kind == GdiKind::DC || object->deletePending) return FALSE;
    if (object->stock) return TRUE;
    if (object->selectedInto > 0) {
        object->deletePending = true;
        return TRUE;
    }
    Free(*object, IndexOf(ho));
    return TRUE;
}

// Bitmaps only: fills a BITMAP (bmBits set for DIB sections, bmWidthBytes the row length) and
// returns the bytes written; with pv null, the size a BITMAP needs. 0 for anything else.
int WINAPI GetObjectA(HANDLE h, int c, LPVOID pv) {
    GdiObject* object = GdiLookup(h, GdiKind::Bitmap);
    if (!object || object->deletePending) return 0;
    if (!pv) return int(sizeof(BITMAP));
    if (c < int(sizeof(BITMAP))) return 0;
    const Surface& surface = object->bitmap.surface;
    BITMAP description = {};
    description.bmType = 0;
    description.bmWidth = surface.width;
    description.bmHeight = surface.height;
    description.bmWidthBytes = surface.stride;
    description.bmPlanes = 1;
    description.bmBitsPixel = surface.bits ? 24 : 1;
    description.bmBits = surface.bits;
    std::memcpy(pv, &description, sizeof description);
    return int(sizeof(BITMAP));
}

// The shared stock brushes, pens and fonts; NULL for an index the layer does not know.
HGDIOBJ WINAPI GetStockObject(int i) {
    MakeStockObjects();
    if (i < 0 || i > DEFAULT_GUI_FONT) return nullptr;
    return TheTable().stock[i];
}

// Called by Canvas::UpdatePen. PS_SOLID (drawn 1 pixel wide) and PS_NULL; other styles fail.
HPEN WINAPI CreatePen(int iStyle, int cWidth, COLORREF color) {
    if (iStyle != PS_SOLID && iStyle != PS_NULL) return nullptr;
    GdiObject* object = nullptr;
    HPEN pen = static_cast<HPEN>(GdiCreate(GdiKind::Pen, &object));
    if (!pen) return nullptr;
    object->pen.style = iStyle;
    object->pen.width = cWidth < 1 ? 1 : cWidth;
    object->pen.color = color & 0x00FFFFFF;
    return pen;
}

// Called by Canvas::UpdateBrush.
HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
    GdiObject* object = nullptr;
    HBRUSH brush = static_cast<HBRUSH>(GdiCreate(GdiKind::Brush, &object));
    if (!brush) return nullptr;
    object->brush.color = color & 0x00FFFFFF;
    return brush;
}

// Returns the previous text colour, CLR_INVALID for a wrong DC.
COLORREF WINAPI SetTextColor(HDC hdc, COLORREF color) {
    GdiObject* dc = LookupDc(hdc);
    if (!dc) return CLR_INVALID;
    COLORREF previous = dc->dc.textColor;
    dc->dc.textColor = color & 0x00FFFFFF;
    return previous;
}

// Returns the previous mode; 0 for a wrong DC or a mode other than TRANSPARENT and OPAQUE.
int WINAPI SetBkMode(HDC hdc, int mode) {
    GdiObject* dc = LookupDc(hdc);
    if (!dc || (mode != TRANSPARENT && mode != OPAQUE)) return 0;
    int previous = dc->dc.bkMode;
    dc->dc.bkMode = mode;
    return previous;
}

// Returns the previous mode; 0 for a wrong DC or a mode other than ALTERNATE and WINDING.
int WINAPI SetPolyFillMode(HDC hdc, int mode) {
    GdiObject* dc = LookupDc(hdc);
    if (!dc || (mode != ALTERNATE && mode != WINDING)) return 0;
    int previous = dc->dc.polyFillMode;
    dc->dc.polyFillMode = mode;
    return previous;
}

// Called by Canvas::MoveTo; the previous position goes to lppt when given.
BOOL WINAPI MoveToEx(HDC hdc, int x, int y, LPPOINT lppt) {
    GdiObject* dc = LookupDc(hdc);
    if (!dc) return FALSE;
    if (lppt) *lppt = dc->dc.position;
    dc->dc.position = POINT{x, y};
    return TRUE;
}

// Called by the canvas before it reads or writes DIB section memory itself. Every call of this
// layer draws at once, so there is no batch to finish; it always succeeds.
BOOL WINAPI GdiFlush(void) { return TRUE; }

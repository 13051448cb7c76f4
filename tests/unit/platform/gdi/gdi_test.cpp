// tests/unit/platform/gdi/gdi_test.cpp -- the GDI layer: DIB layout, Rectangle, BitBlt clipping, handle life cycle
#include "platform/gdi/gdi_objects.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

// Exercises the GDI layer through its Win32 calls and judges it by return values, by the live
// object count and by the raw bytes of the surfaces. Most tests build a DibDc, draw or copy
// through its DC, then read pixels back with Get, which goes straight to memory and so does not
// depend on the code under test. Copy tests fill the source with Mark colours, so a pixel taken
// from the wrong place shows up as a wrong colour. Lifetime tests take PlatformLiveGdiObjectCount
// before creating anything and compare against that baseline later, so objects must be created
// after the baseline and let go before the final check.
int GameFrame() { return 0; }

namespace {

// The members follow the byte order of a 24-bit DIB pixel, blue first, while the RGB macro takes
// red first. A pen made with RGB(255, 0, 0) therefore reads back as Bgr{0, 0, 255}.
struct Bgr {
    uint8_t b, g, r;
    bool operator==(const Bgr&) const = default;
};

std::string Show(Bgr p) { return "(r" + std::to_string(p.r) + " g" + std::to_string(p.g) + " b" + std::to_string(p.b) + ")"; }

// Builds a header that is valid for ordinary sizes, so a test of bad headers can spoil one field
// and know that this field caused the refusal. A positive height means rows stored bottom-up, a
// negative one top-down. The fields not set here stay 0, including biSizeImage, which BI_RGB
// permits.
BITMAPINFO DibHeader(LONG width, LONG height, WORD bitCount = 24) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = bitCount;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A memory DC with a 24-bit DIB section selected: the shape every canvas has.
struct DibDc {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    int width, height;  // height < 0: top-down
    int stride;

    // The stride comes from the layer's own row length, so At agrees with the padded rows: 2
    // pixels take 6 bytes but a stride of 8. Creation is not checked here; a test that depends on
    // it asserts on bitmap and bits itself. The default bitmap that SelectObject returns is
    // dropped, because the destructor deletes the DC instead of restoring it.
    DibDc(int w, int h) : width(w), height(h), stride(int(platform::DibRowLength(w))) {
        dc = CreateCompatibleDC(nullptr);
        BITMAPINFO info = DibHeader(w, h);
        void* pixels = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<uint8_t*>(pixels);
        SelectObject(dc, bitmap);
    }
    // The DC goes first so that it lets go of the bitmap, and DeleteObject can then free it at
    // once. A test that deletes the DC itself must set dc to nullptr or give it a new DC; null
    // handles are simply refused by both calls.
    ~DibDc() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    int Rows() const { return height < 0 ? -height : height; }
    // Maps a picture row counted from the top to its row in memory and returns the address of the
    // blue byte. With height 4, y 0 is memory row 3; with height -4 it is memory row 0. There is
    // no range check, so x and y must lie inside the picture.
    uint8_t* At(int x, int y) const {
        int memoryRow = height > 0 ? height - 1 - y : y;
        return bits + memoryRow * stride + 3 * x;
    }
    Bgr Get(int x, int y) const { return Bgr{At(x, y)[0], At(x, y)[1], At(x, y)[2]}; }
    void Set(int x, int y, Bgr p) { At(x, y)[0] = p.b, At(x, y)[1] = p.g, At(x, y)[2] = p.r; }
};

// Distinct colour for every pixel of a small picture.
Bgr Mark(int x, int y) { return Bgr{uint8_t(x + 1), uint8_t(y + 1), 0x77}; }

// ---- DIB sections -------------------------------------------------------------------------

TEST(DibSection, LayoutZeroedPixelsAndRowLength) {
    // rowLength is three bytes a pixel rounded up to a multiple of 4: width 1 gives 3 and so 4,
    // width 190 gives 570 and so 572, while 640 gives 1920, which needs no padding. The case with
    // height -2 shows that the description reports a positive row count, 2, for a top-down bitmap.
    struct Case { int width, height, rowLength; };
    for (Case c : {Case{1, 3, 4}, Case{190, 5, 572}, Case{640, 480, 1920}, Case{2000, 480, 6000}, Case{3, -2, 12}}) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        DibDc s(c.width, c.height);
        ASSERT_NE(s.bitmap, nullptr);
        ASSERT_NE(s.bits, nullptr);
        BITMAP description = {};
        // A null buffer asks for the size needed. With a buffer, the call fills it and returns
        // that same size, or returns 0 when the buffer is even one byte short, as checked at the
        // end of the loop.
        EXPECT_EQ(GetObjectA(s.bitmap, 0, nullptr), int(sizeof(BITMAP)));
        ASSERT_EQ(GetObjectA(s.bitmap, sizeof description, &description), int(sizeof(BITMAP)));
        EXPECT_EQ(description.bmWidth, c.width);
        EXPECT_EQ(description.bmHeight, s.Rows());
        EXPECT_EQ(description.bmWidthBytes, c.rowLength);
        EXPECT_EQ(description.bmBitsPixel, 24);
        EXPECT_EQ(description.bmPlanes, 1);
        EXPECT_EQ(description.bmBits, s.bits);
        std::vector<uint8_t> zero(size_t(c.rowLength) * s.Rows(), 0);
        EXPECT_EQ(std::memcmp(s.bits, zero.data(), zero.size()), 0) << "a new surface is all black";
        EXPECT_EQ(GetObjectA(s.bitmap, sizeof description - 1, &description), 0) << "buffer too small";
    }
}

TEST(DibSection, RowsBottomUpUnlessHeightIsNegative) {
    for (int height : {4, -4}) {
        DibDc s(2, height);
        HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
        // SelectObject returns the brush it replaces, here the stock white one, and deleting a
        // stock object has no effect. The same pattern at the end of the loop does real work: it
        // swaps the red brush out and deletes it once no DC holds it.
        DeleteObject(SelectObject(s.dc, red));
        SelectObject(s.dc, GetStockObject(NULL_PEN));
        // Without a pen the rectangle loses one more column and row at the right and bottom, so 0,
        // 0, 3, 2 covers columns 0 and 1 of row 0.
        Rectangle(s.dc, 0, 0, 3, 2);  // with no pen: fills the top row, both pixels
        // The address is worked out here and not through At, so that a mistake in At's row flip
        // cannot hide one in the drawing. For height 4 the top row is the last in memory, 3 * 8 =
        // 24 bytes in. Byte 2 of the pixel is red and byte 0 is blue.
        uint8_t* topRowInMemory = height > 0 ? s.bits + 3 * s.stride : s.bits;
        EXPECT_EQ(topRowInMemory[2], 255) << "height " << height;
        EXPECT_EQ(topRowInMemory[0], 0);
        EXPECT_EQ(s.Get(0, 1), (Bgr{0, 0, 0}));
        DeleteObject(SelectObject(s.dc, GetStockObject(WHITE_BRUSH)));
    }
}

// Bytes of [memory, memory + bytes) that are resident.
size_t ResidentBytes(const void* memory, size_t bytes) {
    size_t page = size_t(sysconf(_SC_PAGESIZE));
    // mincore accepts only a page-aligned start, so the start is rounded down and the length grows
    // by the same amount. With 4096-byte pages, 100 bytes at address 4112 become 116 bytes from
    // 4096, which is one page.
    uintptr_t start = reinterpret_cast<uintptr_t>(memory) & ~(page - 1);
    size_t length = reinterpret_cast<uintptr_t>(memory) + bytes - start;
    std::vector<unsigned char> pages((length + page - 1) / page);
    if (mincore(reinterpret_cast<void*>(start), length, pages.data()) != 0) return SIZE_MAX;
    size_t resident = 0;
    // The lowest bit of each entry says whether the page is resident. Whole pages are counted, so
    // the result can exceed the size asked about, and memory that shares the first or last page
    // counts too.
    for (unsigned char flags : pages) resident += (flags & 1) ? page : 0;
    return resident;
}

// The game makes 32 surfaces of 2000 x 480 and draws on few: the others must cost nothing,
// also after surfaces of that size were made and freed before.
TEST(DibSection, PixelsNobodyDrewOnTakeNoMemory) {
    BITMAPINFO info = DibHeader(2000, 480);
    // The later rounds are there for address ranges that the allocator may hand out again after
    // the deletes below. Nothing may be written through pixels before the measurement, since
    // writing would itself make pages resident.
    for (int round = 0; round < 3; round++) {
        std::vector<HBITMAP> bitmaps;
        size_t resident = 0;
        for (int i = 0; i < 32; i++) {
            void* pixels = nullptr;
            bitmaps.push_back(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0));
            ASSERT_NE(pixels, nullptr);
            resident += ResidentBytes(pixels, 6000 * 480);
        }
        // The limit of 1 MiB over 32 surfaces leaves 32 KiB for each, against 2,880,000 bytes of
        // pixels in one surface. That allows for a few touched pages but not for a surface that
        // was cleared by writing to it.
        EXPECT_LT(resident, size_t(1) << 20) << "round " << round << ": of " << 32 * 6000 * 480 << " bytes";
        for (HBITMAP bitmap : bitmaps) DeleteObject(bitmap);
    }
}

TEST(DibSection, AbsurdHeadersFailWithoutAllocating) {
    // The cases probe separate limits. 65536 fails on one side alone although the picture would be
    // small, and 20000 x 20000 has acceptable sides but needs 60000 * 20000 = 1.2 billion bytes,
    // well over 2^28. INT_MIN has no positive counterpart in an int, so a height check that simply
    // negates it would overflow.
    struct Case { const char* what; BITMAPINFO info; };
    Case cases[] = {
        {"zero width", DibHeader(0, 10)},
        {"negative width", DibHeader(-5, 10)},
        {"zero height", DibHeader(10, 0)},
        {"width 65536", DibHeader(65536, 1)},
        {"height 65536", DibHeader(1, 65536)},
        {"height -65536", DibHeader(1, -65536)},
        {"over 2^28 bytes", DibHeader(20000, 20000)},
        {"INT_MAX square", DibHeader(INT_MAX, INT_MAX)},
        {"INT_MIN height", DibHeader(10, INT_MIN)},
        {"32 bits a pixel", DibHeader(10, 10, 32)},
        {"8 bits a pixel", DibHeader(10, 10, 8)},
    };
    BITMAPINFO rle = DibHeader(10, 10);
    rle.bmiHeader.biCompression = BI_RLE8;
    BITMAPINFO planes = DibHeader(10, 10);
    planes.bmiHeader.biPlanes = 2;
    BITMAPINFO shortHeader = DibHeader(10, 10);
    shortHeader.bmiHeader.biSize = 12;
    int before = PlatformLiveGdiObjectCount();
    auto expectFailure = [&](const char* what, const BITMAPINFO* info, HANDLE section) {
        // The pointer starts as a non-null value so the check can tell that a failed call really
        // writes null to it and does not just leave it alone.
        void* pixels = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &pixels, section, 0), nullptr) << what;
        EXPECT_EQ(pixels, nullptr) << what;
    };
    for (const Case& c : cases) expectFailure(c.what, &c.info, nullptr);
    expectFailure("RLE compression", &rle, nullptr);
    expectFailure("two planes", &planes, nullptr);
    expectFailure("short header", &shortHeader, nullptr);
    expectFailure("no header", nullptr, nullptr);
    BITMAPINFO good = DibHeader(10, 10);
    // The address of a local serves as a non-null section handle. The header passed with it is
    // valid, so the handle is what causes the refusal.
    int fakeSection = 0;
    expectFailure("file mapping", &good, &fakeSection);
    EXPECT_EQ(PlatformLiveGdiObjectCount(), before);
}

// ---- default objects and SelectObject ------------------------------------------------------

TEST(MemoryDc, HoldsTheDocumentedDefaults) {
    // A DC's defaults are read by replacing them, because these setters return the previous value.
    // Each replacement differs from the default, and repeating a call with another value shows
    // that the first one was stored.
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(SelectObject(dc, GetStockObject(WHITE_PEN)), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(dc, GetStockObject(BLACK_BRUSH)), GetStockObject(WHITE_BRUSH));
    EXPECT_EQ(SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT)), GetStockObject(SYSTEM_FONT));
    EXPECT_EQ(SetTextColor(dc, RGB(1, 2, 3)), RGB(0, 0, 0));
    EXPECT_EQ(SetTextColor(dc, RGB(4, 5, 6)), RGB(1, 2, 3));
    EXPECT_EQ(SetBkMode(dc, TRANSPARENT), OPAQUE);
    EXPECT_EQ(SetBkMode(dc, OPAQUE), TRANSPARENT);
    EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
    // Starts at (-1, -1) so that the zeros expected below must have been written by MoveToEx.
    POINT previous = {-1, -1};
    EXPECT_TRUE(MoveToEx(dc, 7, 8, &previous));
    EXPECT_EQ(previous.x, 0);
    EXPECT_EQ(previous.y, 0);
    MoveToEx(dc, 1, 1, &previous);
    EXPECT_EQ(previous.x, 7);
    EXPECT_EQ(previous.y, 8);

    DibDc other(4, 4);
    // A bitmap can be selected into one DC at a time. The refusal leaves dc as it was, which is
    // why the next successful selection still returns the default bitmap, one pixel of one bit
    // with no pixel memory.
    HGDIOBJ defaultBitmap = SelectObject(dc, other.bitmap);
    EXPECT_EQ(defaultBitmap, nullptr) << "the bitmap is already selected into another DC";
    BITMAPINFO info = DibHeader(4, 4);
    // A null pixel pointer is accepted when the caller does not need the address of the bits.
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, nullptr, nullptr, 0);
    defaultBitmap = SelectObject(dc, bitmap);
    BITMAP description = {};
    ASSERT_EQ(GetObjectA(defaultBitmap, sizeof description, &description), int(sizeof(BITMAP)));
    EXPECT_EQ(description.bmWidth, 1);
    EXPECT_EQ(description.bmHeight, 1);
    EXPECT_EQ(description.bmBitsPixel, 1);
    EXPECT_EQ(description.bmBits, nullptr);
    EXPECT_EQ(SelectObject(dc, bitmap), bitmap) << "selecting the selected bitmap again";

    platform::GdiObject* systemFont = platform::GdiLookup(GetStockObject(SYSTEM_FONT), platform::GdiKind::Font);
    ASSERT_NE(systemFont, nullptr);
    EXPECT_STREQ(systemFont->font.face, "System");
    EXPECT_EQ(systemFont->font.height, 16);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(MemoryDc, WrongHandlesAndValuesAreRefused) {
    DibDc s(4, 4);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 1, 1));
    int local = 0;
    // These handles are wrong in different ways: null, an address that is no GDI object, the error
    // value, and live objects of another kind. The pen and bitmap show that a handle must match
    // the expected kind and not merely exist. Each call has its own failure value: null,
    // CLR_INVALID, 0 or FALSE.
    HDC wrongDcs[] = {nullptr, reinterpret_cast<HDC>(&local), reinterpret_cast<HDC>(HGDI_ERROR),
                      reinterpret_cast<HDC>(pen), reinterpret_cast<HDC>(s.bitmap)};
    for (HDC wrong : wrongDcs) {
        EXPECT_EQ(SelectObject(wrong, pen), nullptr);
        EXPECT_EQ(SetTextColor(wrong, 0), CLR_INVALID);
        EXPECT_EQ(SetBkMode(wrong, OPAQUE), 0);
        EXPECT_EQ(SetPolyFillMode(wrong, ALTERNATE), 0);
        EXPECT_FALSE(MoveToEx(wrong, 0, 0, nullptr));
        EXPECT_FALSE(Rectangle(wrong, 0, 0, 2, 2));
        EXPECT_FALSE(BitBlt(wrong, 0, 0, 2, 2, s.dc, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(s.dc, 0, 0, 2, 2, wrong, 0, 0, SRCCOPY));
        EXPECT_FALSE(DeleteDC(wrong));
        // Null is left out because CreateCompatibleDC accepts it, as DibDc does when it creates
        // its own DC.
        if (wrong) {
            EXPECT_EQ(CreateCompatibleDC(wrong), nullptr);
        }
    }
    for (HGDIOBJ wrongObject : {HGDIOBJ(nullptr), HGDIOBJ(&local), HGDIOBJ(HGDI_ERROR), HGDIOBJ(s.dc)}) {
        EXPECT_EQ(SelectObject(s.dc, wrongObject), nullptr);
        EXPECT_FALSE(DeleteObject(wrongObject));
        EXPECT_EQ(GetObjectA(wrongObject, 0, nullptr), 0);
    }
    EXPECT_EQ(GetObjectA(pen, 0, nullptr), 0) << "only bitmaps are described";
    EXPECT_EQ(SetBkMode(s.dc, 7), 0);
    EXPECT_EQ(SetPolyFillMode(s.dc, 0), 0);
    EXPECT_EQ(CreatePen(3, 1, 0), nullptr) << "styles other than solid and null";
    EXPECT_FALSE(BitBlt(s.dc, 0, 0, 2, 2, s.dc, 0, 0, 0x00EE0086)) << "raster operations other than SRCCOPY";
    for (int unknown : {-1, 9, 14, 18, 1000}) EXPECT_EQ(GetStockObject(unknown), nullptr) << unknown;
    DeleteObject(pen);
}

// ---- handle life cycle ---------------------------------------------------------------------

TEST(HandleLifeCycle, DeletedHandlesStayDeadWhenTheirSlotIsReused) {
    // The second pen takes the slot the first one had, so a handle that named just the slot would
    // let the dead first handle reach the second pen. Selecting first must fail while second still
    // works.
    HPEN first = CreatePen(PS_SOLID, 1, RGB(1, 0, 0));
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_FALSE(DeleteObject(first)) << "second delete";
    HPEN second = CreatePen(PS_SOLID, 1, RGB(2, 0, 0));  // takes the freed slot
    DibDc s(2, 2);
    EXPECT_EQ(SelectObject(s.dc, first), nullptr);
    EXPECT_EQ(SelectObject(s.dc, second), GetStockObject(BLACK_PEN));
    EXPECT_EQ(SelectObject(s.dc, GetStockObject(BLACK_PEN)), second);
    EXPECT_TRUE(DeleteObject(second));

    HDC dc = CreateCompatibleDC(nullptr);
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_FALSE(DeleteDC(dc));
    EXPECT_EQ(SetTextColor(dc, 0), CLR_INVALID);
    EXPECT_FALSE(DeleteObject(dc)) << "a DC is not deleted by DeleteObject";
}

TEST(HandleLifeCycle, ObjectsDeletedWhileSelectedAreFreedWhenLetGo) {
    int baseline = PlatformLiveGdiObjectCount();
    {
        // The expected counts follow from two DibDc objects with a DC and a bitmap each, plus the
        // pen: 5. Deleting the selected pen makes its handle useless for new selections, but the
        // object lives until the DC swaps it out, which leaves 4. The bitmap behaves the same way,
        // except that deleting the DC is what releases it; that removes two objects at once and
        // leaves 2.
        DibDc s(6, 6);
        DibDc other(6, 6);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 255, 0));
        SelectObject(s.dc, pen);
        SelectObject(s.dc, GetStockObject(NULL_BRUSH));
        EXPECT_TRUE(DeleteObject(pen));
        EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 5) << "kept while selected";
        EXPECT_EQ(SelectObject(other.dc, pen), nullptr) << "a deleted object is not selected anew";
        EXPECT_TRUE(Rectangle(s.dc, 0, 0, 6, 6)) << "the DC still draws with it";
        EXPECT_EQ(s.Get(0, 0), (Bgr{0, 255, 0}));
        EXPECT_EQ(SelectObject(s.dc, GetStockObject(BLACK_PEN)), pen);
        EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 4) << "freed once deselected";

        // A bitmap deleted while selected keeps its pixels until its DC goes.
        EXPECT_TRUE(DeleteObject(s.bitmap));
        EXPECT_EQ(GetObjectA(s.bitmap, 0, nullptr), 0);
        EXPECT_TRUE(BitBlt(other.dc, 0, 0, 6, 6, s.dc, 0, 0, SRCCOPY));
        EXPECT_EQ(other.Get(5, 0), (Bgr{0, 255, 0}));
        EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 4);
        EXPECT_TRUE(DeleteDC(s.dc));
        EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 2) << "the DC and its deleted bitmap";
        // Cleared because both handles are already gone when the destructor runs. The inner scope
        // ends before the final count so that the destructors have freed the remaining objects by
        // then.
        s.dc = nullptr;
        s.bitmap = nullptr;
    }
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
}

TEST(HandleLifeCycle, StockObjectsSurviveDeletion) {
    int baseline = PlatformLiveGdiObjectCount();
    // Deleting a stock object reports success but changes nothing: the same handle comes back from
    // GetStockObject and can still be selected.
    for (int i : {WHITE_BRUSH, BLACK_BRUSH, NULL_BRUSH, WHITE_PEN, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT}) {
        HGDIOBJ stock = GetStockObject(i);
        ASSERT_NE(stock, nullptr) << i;
        EXPECT_TRUE(DeleteObject(stock)) << i;
        EXPECT_EQ(GetStockObject(i), stock) << i;
        DibDc s(1, 1);
        EXPECT_NE(SelectObject(s.dc, stock), nullptr) << i;
    }
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline) << "stock objects are not counted";
}

TEST(HandleLifeCycle, CountReturnsToBaselineAfterManyCanvasLikeCycles) {
    int baseline = PlatformLiveGdiObjectCount();
    for (int i = 0; i < 2000; i++) {
        DibDc s(16, 16);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(i, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(0, i, 0));
        DeleteObject(SelectObject(s.dc, pen));
        DeleteObject(SelectObject(s.dc, brush));
        // The DC is deleted while it still holds the pen, the brush and the bitmap, so it has to
        // release all three. If it kept one of them, the deletes that follow would leave that
        // object alive, and 2000 rounds would push the count far above the baseline.
        DeleteDC(s.dc);
        DeleteObject(pen);
        DeleteObject(brush);
        s.dc = CreateCompatibleDC(nullptr);  // the fixture deletes this one and the bitmap
    }
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
}

// ---- Rectangle -----------------------------------------------------------------------------

// Rows of the picture: '.' untouched, 'P' pen colour, 'B' brush colour.
std::vector<std::string> Picture(const DibDc& s) {
    // Builds one string for each row from the top, which makes a failed comparison readable as a
    // picture. The colours are in blue, green, red order, so 'P' is the red pen and 'B' the blue
    // brush; a colour that is none of the three becomes '?' and cannot match an expected row.
    std::vector<std::string> rows;
    for (int y = 0; y < s.Rows(); y++) {
        std::string row;
        for (int x = 0; x < s.width; x++) {
            Bgr p = s.Get(x, y);
            row += p == Bgr{0, 0, 255} ? 'P' : p == Bgr{255, 0, 0} ? 'B' : p == Bgr{0, 0, 0} ? '.' : '?';
        }
        rows.push_back(row);
    }
    return rows;
}

TEST(RectangleDrawing, OutlineWithPenFillWithBrushRightAndBottomExclusive) {
    struct Case {
        const char* what;
        int pen;    // -1: a solid red pen, else a stock pen
        int brush;  // -1: a solid blue brush, else a stock brush
        // The right and bottom edges are exclusive: 1, 1, 6, 5 covers columns 1 to 5 and rows 1 to
        // 4, and with a null pen columns 1 to 4 and rows 1 to 3. For the case cut by the edges,
        // -2, 0, 3, 9 puts the left outline at column -2 and the bottom one at row 8, both off the
        // surface, so just the top row and column 2 show the pen.
        int left, top, right, bottom;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"pen and brush", -1, -1, 1, 1, 6, 5,
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"swapped corners", -1, -1, 6, 5, 1, 1,
         {"........", ".PPPPP..", ".PBBBP..", ".PBBBP..", ".PPPPP..", "........"}},
        {"null pen: one pixel smaller", NULL_PEN, -1, 1, 1, 6, 5,
         {"........", ".BBBB...", ".BBBB...", ".BBBB...", "........", "........"}},
        {"null brush: outline only", -1, NULL_BRUSH, 1, 1, 6, 5,
         {"........", ".PPPPP..", ".P...P..", ".P...P..", ".PPPPP..", "........"}},
        {"one pixel wide", -1, -1, 2, 1, 3, 4,
         {"........", "..P.....", "..P.....", "..P.....", "........", "........"}},
        {"one pixel high", -1, -1, 1, 2, 5, 3,
         {"........", "........", ".PPPP...", "........", "........", "........"}},
        {"one by one with a pen: nothing, as on Windows", -1, -1, 2, 2, 3, 3,
         {"........", "........", "........", "........", "........", "........"}},
        {"one by one with a null pen: nothing", NULL_PEN, -1, 2, 2, 3, 3,
         {"........", "........", "........", "........", "........", "........"}},
        {"two by two: the outline only", -1, -1, 2, 2, 4, 4,
         {"........", "........", "..PP....", "..PP....", "........", "........"}},
        {"three by three: one brush pixel", -1, -1, 2, 1, 5, 4,
         {"........", "..PPP...", "..PBP...", "..PPP...", "........", "........"}},
        {"empty", -1, -1, 3, 1, 3, 4,
         {"........", "........", "........", "........", "........", "........"}},
        {"cut by the edges", -1, -1, -2, 0, 3, 9,
         {"PPP.....", "BBP.....", "BBP.....", "BBP.....", "BBP.....", "BBP....."}},
        {"wholly outside", -1, -1, 20, 20, 30, 30,
         {"........", "........", "........", "........", "........", "........"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DibDc s(8, 6);
        HPEN pen = c.pen < 0 ? CreatePen(PS_SOLID, 1, RGB(255, 0, 0)) : static_cast<HPEN>(GetStockObject(c.pen));
        HBRUSH brush = c.brush < 0 ? CreateSolidBrush(RGB(0, 0, 255)) : static_cast<HBRUSH>(GetStockObject(c.brush));
        SelectObject(s.dc, pen);
        SelectObject(s.dc, brush);
        POINT position = {};
        // Sets a position that the drawing must leave alone. MoveToEx returns the old position, so
        // the second call below reads it back.
        MoveToEx(s.dc, 3, 4, nullptr);
        EXPECT_TRUE(Rectangle(s.dc, c.left, c.top, c.right, c.bottom));
        EXPECT_EQ(Picture(s), c.expected);
        MoveToEx(s.dc, 0, 0, &position);
        EXPECT_EQ(position.x, 3) << "the current position is neither used nor moved";
        EXPECT_EQ(position.y, 4);
        // Deleting the DC releases the pen and brush, which the next deletes can then free at
        // once. For stock objects those deletes do nothing. Clearing dc keeps the destructor from
        // passing the old handle again.
        DeleteDC(s.dc);
        s.dc = nullptr;
        DeleteObject(pen);
        DeleteObject(brush);
    }
}

// ---- BitBlt --------------------------------------------------------------------------------

// Destination pixel (X, Y) after copying the block: the marked source pixel it came from, when
// it lies in the block and in the source; else unchanged (black). A negative width or height
// counts from the other corner, inclusive: x 5, width -3 are the columns 3 to 5, and the source
// block moves with the destination's, as the Windows build shows under Wine.
Bgr ExpectedCopy(int X, int Y, int x, int y, int cx, int cy, int x1, int y1, int sourceWidth, int sourceHeight) {
    // The sums are done in 64 bits because the blocks use INT_MAX and INT_MIN, whose offsets and
    // negation would overflow an int.
    int64_t left = x, top = y, sourceLeft = x1, sourceTop = y1, width = cx, height = cy;
    // The offsets must be moved while width is still negative. With x 5, cx -3 and x1 3, left
    // becomes 5 - 3 + 1 = 3, sourceLeft becomes 1 and width 3, so columns 3 to 5 come from source
    // columns 1 to 3. A width of -1 moves nothing and means one column.
    if (width < 0) left += width + 1, sourceLeft += width + 1, width = -width;
    if (height < 0) top += height + 1, sourceTop += height + 1, height = -height;
    int64_t i = int64_t(X) - left, j = int64_t(Y) - top;
    int64_t sx = sourceLeft + i, sy = sourceTop + j;
    if (i < 0 || j < 0 || i >= width || j >= height || sx < 0 || sy < 0 || sx >= sourceWidth || sy >= sourceHeight) {
        return Bgr{0, 0, 0};
    }
    return Mark(int(sx), int(sy));
}

// Compares every destination pixel with ExpectedCopy, a plain per-pixel model of the clipping
// rules. Both surfaces are tried bottom-up and top-down, since the rows of source and destination
// may run in opposite directions in memory. BitBlt must report success even for blocks that miss a
// surface entirely.
TEST(BitBltCopy, ClippedToBothSurfacesInEveryOrientation) {
    struct Block { int x, y, cx, cy, x1, y1; };
    const Block blocks[] = {
        {0, 0, 5, 4, 0, 0},     {1, 1, 5, 4, 0, 0},    {-2, -1, 5, 4, 0, 0},  {0, 0, 5, 4, 2, 1},
        {0, 0, 5, 4, -2, -1},   {2, 1, 9, 9, -1, 0},   {-3, 2, 9, 9, 1, -1},  {6, 0, 3, 3, 0, 0},
        {0, 5, 3, 3, 0, 0},     {0, 0, 3, 3, 4, 0},    {0, 0, 3, 3, 0, 3},    {0, 0, 0, 3, 0, 0},
        {0, 0, 3, -1, 0, 0},    {INT_MAX, 0, 3, 3, 0, 0}, {0, 0, INT_MAX, INT_MAX, INT_MIN, 0},
        {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0},
        {5, 3, -3, -2, 3, 2},   {4, 0, -3, 4, 2, 0},   {0, 2, 3, -3, 0, 2},   {1, 1, -4, 3, 3, 0},
        {3, 3, 0, -2, 0, 0},    {INT_MIN, 0, -3, 3, 0, 0}, {0, 0, INT_MIN, INT_MIN, 0, 0},
    };
    struct Orientation { int sourceHeight, destinationHeight; };
    for (Orientation o : {Orientation{3, 5}, Orientation{-3, 5}, Orientation{3, -5}, Orientation{-3, -5}}) {
        for (const Block& b : blocks) {
            SCOPED_TRACE("heights " + std::to_string(o.sourceHeight) + "/" + std::to_string(o.destinationHeight) +
                         " block " + std::to_string(b.x) + "," + std::to_string(b.y) + " " + std::to_string(b.cx) +
                         "x" + std::to_string(b.cy) + " from " + std::to_string(b.x1) + "," + std::to_string(b.y1));
            DibDc source(4, o.sourceHeight);
            DibDc destination(7, o.destinationHeight);  // 21 bytes of pixels, 3 of padding
            for (int y = 0; y < source.Rows(); y++)
                for (int x = 0; x < source.width; x++) source.Set(x, y, Mark(x, y));
            EXPECT_TRUE(BitBlt(destination.dc, b.x, b.y, b.cx, b.cy, source.dc, b.x1, b.y1, SRCCOPY));
            for (int Y = 0; Y < destination.Rows(); Y++) {
                for (int X = 0; X < destination.width; X++) {
                    Bgr expected = ExpectedCopy(X, Y, b.x, b.y, b.cx, b.cy, b.x1, b.y1, 4, source.Rows());
                    ASSERT_EQ(destination.Get(X, Y), expected)
                        << "at " << X << "," << Y << ": expected " << Show(expected) << ", got "
                        << Show(destination.Get(X, Y));
                }
            }
            // Mark colours have no zero byte here and the surface starts zeroed, so a copy that
            // runs past column 6 into the padding leaves a non-zero byte.
            for (int row = 0; row < destination.Rows(); row++) {
                const uint8_t* padding = destination.bits + row * destination.stride + 3 * destination.width;
                ASSERT_EQ(padding[0] | padding[1] | padding[2], 0) << "row padding stays";
            }
        }
    }
}

// Source and destination are the same pixels, so a copy in a fixed order would read pixels it had
// already overwritten for some of these shifts. Opposite directions are tested along rows, along
// columns and diagonally, to catch a wrong order either way.
TEST(BitBltCopy, OverlappingCopyWithinOneSurface) {
    struct Shift { int dx, dy; };
    for (Shift shift : {Shift{1, 1}, Shift{-1, -1}, Shift{2, 0}, Shift{-2, 0}, Shift{0, 2}, Shift{0, -2}}) {
        SCOPED_TRACE(std::to_string(shift.dx) + "," + std::to_string(shift.dy));
        DibDc s(6, 5);
        for (int y = 0; y < 5; y++)
            for (int x = 0; x < 6; x++) s.Set(x, y, Mark(x, y));
        EXPECT_TRUE(BitBlt(s.dc, shift.dx, shift.dy, 6, 5, s.dc, 0, 0, SRCCOPY));
        for (int y = 0; y < 5; y++) {
            for (int x = 0; x < 6; x++) {
                int sx = x - shift.dx, sy = y - shift.dy;
                // Pixels whose source lies outside the surface keep their own colour. With shift
                // 2, 0, column 4 receives the original column 2, while column 1 would need column
                // -1 and stays as it was.
                Bgr expected = sx >= 0 && sx < 6 && sy >= 0 && sy < 5 ? Mark(sx, sy) : Mark(x, y);
                ASSERT_EQ(s.Get(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

TEST(BitBltCopy, IntoAndOutOfAWindowBuffer) {
    std::vector<uint8_t> pixels(5 * 4 * 3, 0);
    platform::Surface window;
    window.bits = pixels.data();
    window.width = 5;
    window.height = 4;
    // Rows of 15 bytes have no padding, whereas a DIB section of this width would use 16. The copy
    // must therefore go by the surface's own stride and row direction.
    window.stride = 15;
    window.bottomUp = false;
    int baseline = PlatformLiveGdiObjectCount();
    HDC paint = platform::GdiCreateWindowDc(nullptr, &window);
    ASSERT_NE(paint, nullptr);
    EXPECT_FALSE(DeleteDC(paint)) << "a paint DC belongs to EndPaint";

    DibDc back(4, 3);
    for (int y = 0; y < 3; y++)
        for (int x = 0; x < 4; x++) back.Set(x, y, Mark(x, y));
    EXPECT_EQ(SelectObject(paint, back.bitmap), nullptr) << "a window DC takes no bitmap";
    // The oversized block is clipped to the 4 x 3 source, which lands on window columns 1 to 4 and
    // rows 0 to 2. Column 0 and row 3 stay black.
    EXPECT_TRUE(BitBlt(paint, 1, 0, 640, 480, back.dc, 0, 0, SRCCOPY));
    for (int y = 0; y < 4; y++) {
        for (int x = 0; x < 5; x++) {
            Bgr expected = x >= 1 && y < 3 ? Mark(x - 1, y) : Bgr{0, 0, 0};
            const uint8_t* p = &pixels[size_t(y) * 15 + 3 * x];
            ASSERT_EQ((Bgr{p[0], p[1], p[2]}), expected) << "window pixel " << x << "," << y;
        }
    }
    DibDc copy(5, 4);
    EXPECT_TRUE(BitBlt(copy.dc, 0, 0, 5, 4, paint, 0, 0, SRCCOPY));
    EXPECT_EQ(copy.Get(3, 2), Mark(2, 2));
    platform::GdiDeleteWindowDc(paint);
    // The window DC was counted while it existed and is gone now, so the 4 left are the DC and
    // bitmap of back and of copy.
    EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline + 4);
    EXPECT_EQ(SetTextColor(paint, 0), CLR_INVALID);
}

// A window buffer notes the rows BitBlt changed in it, comparing as it copies: the same
// picture again changes nothing, and a pixel anywhere in a row counts for the row.
TEST(BitBltCopy, AWindowBufferNotesTheRowsItChanged) {
    constexpr int W = 5, H = 6;
    std::vector<uint8_t> pixels(W * H * 3, 0);
    platform::Surface window;
    window.bits = pixels.data();
    window.width = W;
    window.height = H;
    window.stride = W * 3;
    window.bottomUp = false;
    window.tracksChanges = true;
    HDC paint = platform::GdiCreateWindowDc(nullptr, &window);
    ASSERT_NE(paint, nullptr);
    DibDc back(W, H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) back.Set(x, y, Mark(x, y));
    // Returns the rows noted so far and resets the band, so that each check sees the effect of the
    // latest call alone. The DC works on this very window object, which must outlive it.
    auto take = [&] {
        platform::RowBand band = window.changed;
        window.changed = platform::RowBand{};
        return band;
    };
    EXPECT_TRUE(BitBlt(paint, 0, 0, W, H, back.dc, 0, 0, SRCCOPY));
    platform::RowBand band = take();
    EXPECT_EQ(band.first, 0);
    EXPECT_EQ(band.last, H) << "a black buffer took every row of a picture with no black row";
    EXPECT_TRUE(BitBlt(paint, 0, 0, W, H, back.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(take().Empty()) << "a still frame changes nothing";

    struct Case {
        const char* what;
        std::vector<std::pair<int, int>> changed;  // pixels (x, y) given a new colour
        // last is exclusive: a change in row 3 gives 3 to 4, and changes in rows 1 and 4 give one
        // band from 1 to 5. The cases share both buffers, and each BitBlt brings the window level
        // with back again, so the next case starts with no differences but its own.
        int first, last;
    };
    const Case cases[] = {
        {"one pixel", {{2, 3}}, 3, 4},
        {"the top row's last pixel", {{4, 0}}, 0, 1},
        {"the bottom row's first pixel", {{0, 5}}, 5, 6},
        {"two rows apart: the band between them too", {{1, 1}, {3, 4}}, 1, 5},
    };
    for (const Case& c : cases) {
        // The red byte depends on the case, which gives each case its own colour. None of them
        // equals a Mark colour, so the pixel is sure to change.
        for (auto [x, y] : c.changed) back.Set(x, y, Bgr{200, 201, uint8_t(202 + c.first)});
        EXPECT_TRUE(BitBlt(paint, 0, 0, W, H, back.dc, 0, 0, SRCCOPY));
        band = take();
        EXPECT_EQ(band.first, c.first) << c.what;
        EXPECT_EQ(band.last, c.last) << c.what;
        const uint8_t* p = &pixels[size_t(c.changed[0].second) * W * 3 + 3 * c.changed[0].first];
        EXPECT_EQ((Bgr{p[0], p[1], p[2]}), back.Get(c.changed[0].first, c.changed[0].second)) << c.what << ": copied";
    }
    // A block that covers part of the rows compares only its own columns.
    back.Set(0, 2, Bgr{9, 9, 9});
    // The changed pixel is in column 0 and this block starts at column 1 of the same row.
    // Comparing whole rows would report row 2 here.
    EXPECT_TRUE(BitBlt(paint, 1, 2, 4, 1, back.dc, 1, 2, SRCCOPY));
    EXPECT_TRUE(take().Empty()) << "the changed pixel lies outside the block";
    // Drawing that does not compare counts as changing everything; a DIB section notes nothing.
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(1, 2, 3));
    HGDIOBJ before = SelectObject(paint, pen);
    // The rectangle touches just rows 1 and 2, yet the band must span 0 to H, because this drawing
    // does not compare pixels.
    EXPECT_TRUE(Rectangle(paint, 1, 1, 3, 3));
    band = take();
    EXPECT_EQ(band.first, 0);
    EXPECT_EQ(band.last, H);
    SelectObject(paint, before);
    DeleteObject(pen);
    DibDc other(W, H);
    EXPECT_TRUE(BitBlt(other.dc, 0, 0, W, H, paint, 0, 0, SRCCOPY));
    EXPECT_TRUE(take().Empty()) << "read from, not written";
    platform::GdiDeleteWindowDc(paint);
}

// A new memory DC holds the default bitmap, which has no pixel memory. Unlike a wrong handle, such
// a DC is valid, so the calls succeed without drawing. The marked pixel shows that copying from it
// does not blacken the destination.
TEST(BitBltCopy, ADcWithoutPixelsCopiesNothingAndSucceeds) {
    HDC empty = CreateCompatibleDC(nullptr);
    DibDc s(3, 3);
    s.Set(1, 1, Mark(1, 1));
    EXPECT_TRUE(BitBlt(empty, 0, 0, 3, 3, s.dc, 0, 0, SRCCOPY));
    EXPECT_TRUE(BitBlt(s.dc, 0, 0, 3, 3, empty, 0, 0, SRCCOPY));
    EXPECT_EQ(s.Get(1, 1), Mark(1, 1));
    EXPECT_TRUE(Rectangle(empty, 0, 0, 3, 3));
    DeleteDC(empty);
}

}  // namespace

// tests/windows/gdi_probe.cpp -- Rectangle and BitBlt at their edges (tiny, empty, swapped and
// negative extents), each case written as PPM
//
//     gdi_probe OUT_DIR
//
// Built twice from this one source: on Linux against our layer and for Windows with MinGW-w64,
// run under Wine, so that tests/windows/probe_crosscheck.sh can compare the two case by case. Each
// case draws on a fresh 24-bit top-down DIB section, 32 x 24, grey, with a red 1-pixel pen and a
// blue brush selected (Rectangle), or copies from a source of distinct pixels (BitBlt).
// Output, one line a case: <name>\t<what the call returned>.
#include "platform/win32.h"
#include "probe_ppm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int WIDTH = 32;
constexpr int HEIGHT = 24;
constexpr int STRIDE = (WIDTH * 3 + 3) & ~3;

struct Surface {
    HBITMAP bitmap = nullptr;
    HDC dc = nullptr;
    HGDIOBJ old = nullptr;
    BYTE* bits = nullptr;
};

Surface MakeSurface() {
    Surface s;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = WIDTH;
    info.bmiHeader.biHeight = -HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* pixels = nullptr;
    s.bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    s.bits = static_cast<BYTE*>(pixels);
    s.dc = CreateCompatibleDC(nullptr);
    s.old = SelectObject(s.dc, s.bitmap);
    return s;
}

void Free(Surface& s) {
    SelectObject(s.dc, s.old);
    DeleteDC(s.dc);
    DeleteObject(s.bitmap);
}

// Grey everywhere, or for a copy's source a different colour at every pixel.
void Fill(Surface& s, bool distinct) {
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x) {
            BYTE* p = s.bits + y * STRIDE + 3 * x;
            p[0] = distinct ? BYTE(8 * x) : 128;
            p[1] = distinct ? BYTE(10 * y) : 128;
            p[2] = distinct ? 200 : 128;
        }
}

bool WritePpm(const std::string& path, const Surface& s) {
    return ::WritePpm(path, s.bits, WIDTH, HEIGHT, STRIDE);
}

struct RectangleCase {
    const char* name;
    int left, top, right, bottom;
};

const RectangleCase RECTANGLES[] = {
    {"rect-1x1", 10, 10, 11, 11},       {"rect-2x2", 10, 10, 12, 12},     {"rect-3x3", 10, 10, 13, 13},
    {"rect-1-wide", 10, 5, 11, 15},     {"rect-1-high", 5, 10, 15, 11},   {"rect-2-wide", 10, 5, 12, 15},
    {"rect-empty-width", 10, 5, 10, 15}, {"rect-empty-height", 5, 10, 15, 10},
    {"rect-swapped", 20, 15, 10, 5},    {"rect-swapped-x", 20, 5, 10, 15}, {"rect-past-edges", -5, -5, 40, 30},
    {"rect-5x4", 3, 4, 8, 8},
};

struct BlitCase {
    const char* name;
    int x, y, cx, cy, x1, y1;
};

const BlitCase BLITS[] = {
    {"blit-plain", 4, 4, 10, 8, 2, 3},          {"blit-negative-width", 14, 4, -10, 8, 12, 3},
    {"blit-negative-height", 4, 12, 10, -8, 2, 11}, {"blit-negative-both", 14, 12, -10, -8, 12, 11},
    {"blit-zero-width", 4, 4, 0, 8, 2, 3},       {"blit-zero-height", 4, 4, 10, 0, 2, 3},
    {"blit-negative-past-left", 3, 4, -10, 8, 12, 3},
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: gdi_probe OUT_DIR\n");
        return 2;
    }
    std::string outDir = argv[1];
    bool ok = true;
    for (const RectangleCase& c : RECTANGLES) {
        Surface s = MakeSurface();
        Fill(s, false);
        HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
        HGDIOBJ oldPen = SelectObject(s.dc, pen);
        HGDIOBJ oldBrush = SelectObject(s.dc, brush);
        BOOL result = Rectangle(s.dc, c.left, c.top, c.right, c.bottom);
        GdiFlush();
        ok = WritePpm(outDir + "/" + c.name + ".ppm", s) && ok;
        printf("%s\t%s\n", c.name, result ? "TRUE" : "FALSE");
        SelectObject(s.dc, oldPen);
        SelectObject(s.dc, oldBrush);
        DeleteObject(pen);
        DeleteObject(brush);
        Free(s);
    }
    for (const BlitCase& c : BLITS) {
        Surface source = MakeSurface(), target = MakeSurface();
        Fill(source, true);
        Fill(target, false);
        BOOL result = BitBlt(target.dc, c.x, c.y, c.cx, c.cy, source.dc, c.x1, c.y1, SRCCOPY);
        GdiFlush();
        ok = WritePpm(outDir + "/" + c.name + ".ppm", target) && ok;
        printf("%s\t%s\n", c.name, result ? "TRUE" : "FALSE");
        Free(source);
        Free(target);
    }
    fflush(stdout);
    return ok ? 0 : 1;
}

// tests/unit/platform/text/text_surface.h -- a 24-bit DIB section to draw text on, and ways to look at it
#pragma once

#include "platform/win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A memory DC with a bottom-up 24-bit DIB section selected, as the canvas makes them.
struct TextSurface {
    // The bitmap stays selected in this DC for the whole life of the object, so GDI drawing
    // through dc and direct writes through bits reach the same pixels.
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ originalBitmap = nullptr;
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    int stride = 0;

    // DIB rows are padded to a multiple of four bytes: 50 pixels take 150 bytes, and (150 + 3) &
    // ~3 makes 152.
    TextSurface(int w, int h) : width(w), height(h), stride((w * 3 + 3) & ~3) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = w;
        // A positive height makes the section bottom-up, which is why At has to mirror y.
        info.bmiHeader.biHeight = h;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        dc = CreateCompatibleDC(nullptr);
        void* memory = nullptr;
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &memory, nullptr, 0);
        // The memory belongs to the bitmap: it is not freed on its own and is gone once the bitmap
        // is deleted.
        bits = static_cast<uint8_t*>(memory);
        originalBitmap = SelectObject(dc, bitmap);
        SetBkMode(dc, TRANSPARENT);
    }
    ~TextSurface() {
        // A bitmap cannot be deleted while a DC holds it, so the original goes back in first.
        SelectObject(dc, originalBitmap);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // A copy would release the same DC and bitmap a second time.
    TextSurface(const TextSurface&) = delete;
    TextSurface& operator=(const TextSurface&) = delete;

    // With height 50, y = 0 is row 49 in memory and y = 49 is row 0. The coordinates are not
    // checked, so callers keep them inside the surface.
    uint8_t* At(int x, int y) const { return bits + ptrdiff_t(height - 1 - y) * stride + 3 * x; }
    // Padding is copied too, so the distance of an At pointer from bits finds the same pixel in
    // the copy.
    std::vector<uint8_t> Pixels() const { return std::vector<uint8_t>(bits, bits + ptrdiff_t(stride) * height); }

    // Fills every pixel with a pattern that no text colour of the tests matches.
    void FillPattern() {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = At(x, y);
                // Blue runs from 40 to 129, green from 60 to 129 and red from 30 to 109.
                p[0] = uint8_t(40 + (x * 7 + y * 3) % 90);
                p[1] = uint8_t(60 + (x * 5 + y * 11) % 70);
                p[2] = uint8_t(30 + (x * 13 + y) % 80);
            }
        }
    }
    // The order is the reverse of RGB(): FillColor(90, 140, 200) is the colour RGB(200, 140, 90).
    void FillColor(uint8_t blue, uint8_t green, uint8_t red) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                uint8_t* p = At(x, y);
                p[0] = blue;
                p[1] = green;
                p[2] = red;
            }
        }
    }

    // Draws as Canvas::SetFont and Canvas::Print do: a new font for the line, deleted after.
    BOOL Print(const char* face, int fontHeight, int x, int y, const char* text, int count = -1,
               COLORREF color = RGB(255, 255, 255)) {
        HFONT font = CreateFontA(fontHeight, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, face);
        HGDIOBJ previous = SelectObject(dc, font);
        SetTextColor(dc, color);
        // Text with a NUL inside needs an explicit count, since strlen would stop there; 0 is
        // passed on as it is.
        BOOL result = TextOutA(dc, x, y, text, count < 0 ? int(std::strlen(text)) : count);
        SelectObject(dc, previous);
        DeleteObject(font);
        return result;
    }
};

struct Box {
    int left = 0, top = 0, right = 0, bottom = 0;   // right and bottom exclusive; empty when equal
    bool Empty() const { return right <= left || bottom <= top; }
};

// The bounding box of every pixel that differs from `before`.
inline Box ChangedBox(const TextSurface& s, const std::vector<uint8_t>& before) {
    // The box starts inside out, so the first changed pixel sets all four edges: (3, 4) alone
    // gives 3, 4, 4, 5.
    Box box{s.width, s.height, 0, 0};
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* now = s.At(x, y);
            const uint8_t* was = before.data() + (now - s.bits);
            if (std::memcmp(now, was, 3) == 0) continue;
            box.left = std::min(box.left, x);
            box.top = std::min(box.top, y);
            box.right = std::max(box.right, x + 1);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    // One changed pixel makes right at least 1, so 0 means that nothing changed.
    if (box.right == 0) return Box{};
    return box;
}

// Counts pixels, not channels; before must come from a surface of the same size.
inline int ChangedCount(const TextSurface& s, const std::vector<uint8_t>& before) {
    int changed = 0;
    for (int y = 0; y < s.height; ++y) {
        for (int x = 0; x < s.width; ++x) {
            const uint8_t* now = s.At(x, y);
            if (std::memcmp(now, before.data() + (now - s.bits), 3) != 0) ++changed;
        }
    }
    return changed;
}

inline std::string Describe(const Box& b) {
    return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") - (" + std::to_string(b.right) +
           ", " + std::to_string(b.bottom) + ")";
}

// canvas/compositing.cpp -- Canvas::Blit blend modes, DarkenRect, DarkenAll, PixelAt
//
// All pixel work runs in place on the DIB sections' memory. The row loops work on blocks of a
// fixed size with no per-pixel branches, so that the compiler turns them into vector code at
// the build's -O2; a scalar loop of the same arithmetic takes the remainder of each row.
#include "canvas.h"

#include <cstring>

namespace {

constexpr int CHUNK_PIXELS = 16;
constexpr int CHUNK_BYTES = CHUNK_PIXELS * 3;  // whole pixels, and a whole number of 16-byte vectors

bool HasPixels(const Canvas& canvas) { return canvas.bits && canvas.width > 0 && canvas.height > 0; }

// First byte of pixel (x, y): rows are stored bottom-up.
uint8_t* PixelAddress(const Canvas& canvas, int64_t x, int64_t y) {
    return canvas.bits + (int64_t(canvas.height) - 1 - y) * RowLength(canvas.width) + 3 * x;
}

// ---- the exact per-pixel arithmetic, in 32-bit two's complement as the blend modes define it ----

uint8_t AlphaByte(uint8_t d, uint8_t s, int32_t alpha) {
    uint32_t sum = uint32_t(d) * (255u - uint32_t(alpha)) + uint32_t(s) * uint32_t(alpha);
    return uint8_t(int32_t(sum) >> 8);
}

uint8_t ScaledSource(uint8_t s, int32_t alpha) { return uint8_t(int32_t(uint32_t(s) * uint32_t(alpha)) >> 8); }

uint8_t AddByte(uint8_t d, uint8_t s, int32_t alpha) {
    int32_t sum = int32_t(d) + ScaledSource(s, alpha);
    return sum > 255 ? 255 : uint8_t(sum);
}

uint8_t SubByte(uint8_t d, uint8_t s, int32_t alpha) {
    uint8_t t = ScaledSource(s, alpha);
    return t >= d ? 0 : uint8_t(d - t);
}

struct BlendParameters {
    int32_t mode;
    int32_t alpha;
    uint8_t key[3];  // blue, green, red: the destination's current colour
};

// One pixel by the mode, bytes 0 (blue), 1 (green), 2 (red) in that order.
void BlendPixel(uint8_t* d, const uint8_t* s, const BlendParameters& p) {
    switch (p.mode) {
    case BLEND_COPY:
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        break;
    case BLEND_KEY:
        if (s[0] == p.key[0] && s[1] == p.key[1] && s[2] == p.key[2]) break;
        d[0] = s[0], d[1] = s[1], d[2] = s[2];
        break;
    case BLEND_ALPHA_KEY:
        if (s[0] == p.key[0] || s[1] == p.key[1] || s[2] == p.key[2]) break;
        [[fallthrough]];
    case BLEND_ALPHA:
        for (int k = 0; k < 3; k++) d[k] = AlphaByte(d[k], s[k], p.alpha);
        break;
    case BLEND_ADD:
        for (int k = 0; k < 3; k++) d[k] = AddByte(d[k], s[k], p.alpha);
        break;
    case BLEND_SUB:
        for (int k = 0; k < 3; k++) d[k] = SubByte(d[k], s[k], p.alpha);
        break;
    default:
        break;  // unknown mode: nothing is written
    }
}

// Pixel by pixel, left to right: exact even when source and destination overlap in one row.
void BlendRowScalar(uint8_t* d, const uint8_t* s, int64_t pixels, const BlendParameters& p) {
    for (int64_t i = 0; i < pixels; i++) BlendPixel(d + 3 * i, s + 3 * i, p);
}

// ---- block kernels: CHUNK_BYTES bytes of non-overlapping rows, alpha within 0..255 ----------
// With alpha in 0..255 every intermediate value fits 16 bits (at most 255 x 255), so 16-bit
// lanes give exactly the results of the 32-bit definitions.

struct Patterns {
    uint8_t key[CHUNK_BYTES];         // the key colour repeated: blue, green, red, blue, ...
    uint8_t pixelStart[CHUNK_BYTES];  // 0xFF at the first byte of each pixel
};

void AlphaChunk(uint8_t* __restrict d, const uint8_t* __restrict s, uint16_t alpha, uint16_t inverse) {
    for (int k = 0; k < CHUNK_BYTES; k++) d[k] = uint8_t(uint16_t(d[k] * inverse + s[k] * alpha) >> 8);
}

void AddChunk(uint8_t* __restrict d, const uint8_t* __restrict s, uint16_t alpha) {
    for (int k = 0; k < CHUNK_BYTES; k++) {
        uint16_t sum = uint16_t(d[k] + (uint16_t(s[k] * alpha) >> 8));
        d[k] = sum > 255 ? 255 : uint8_t(sum);
    }
}

void SubChunk(uint8_t* __restrict d, const uint8_t* __restrict s, uint16_t alpha) {
    for (int k = 0; k < CHUNK_BYTES; k++) {
        uint8_t t = uint8_t(uint16_t(s[k] * alpha) >> 8);
        d[k] = d[k] > t ? uint8_t(d[k] - t) : 0;
    }
}

// Per byte 0xFF where the pixel that holds the byte is keyed out: all three source bytes equal
// the key (allOfPixel) or any one does. Byte flags are combined over each pixel's three bytes
// and spread back to all three, with shifted byte loops instead of per-pixel branches.
void KeyMask(const uint8_t* __restrict s, const Patterns& patterns, bool allOfPixel, uint8_t* __restrict mask) {
    uint8_t equal[CHUNK_BYTES + 2] = {};
    uint8_t atStart[CHUNK_BYTES + 2] = {};
    for (int k = 0; k < CHUNK_BYTES; k++) equal[k] = s[k] == patterns.key[k] ? 0xFF : 0;
    if (allOfPixel) {
        for (int k = 0; k < CHUNK_BYTES; k++) {
            atStart[k + 2] = equal[k] & equal[k + 1] & equal[k + 2] & patterns.pixelStart[k];
        }
    } else {
        for (int k = 0; k < CHUNK_BYTES; k++) {
            atStart[k + 2] = (equal[k] | equal[k + 1] | equal[k + 2]) & patterns.pixelStart[k];
        }
    }
    for (int k = 0; k < CHUNK_BYTES; k++) mask[k] = atStart[k + 2] | atStart[k + 1] | atStart[k];
}

void KeyChunk(uint8_t* __restrict d, const uint8_t* __restrict s, const Patterns& patterns) {
    uint8_t keep[CHUNK_BYTES];
    KeyMask(s, patterns, true, keep);
    for (int k = 0; k < CHUNK_BYTES; k++) d[k] = uint8_t((d[k] & keep[k]) | (s[k] & ~keep[k]));
}

void AlphaKeyChunk(uint8_t* __restrict d, const uint8_t* __restrict s, const Patterns& patterns, uint16_t alpha,
                   uint16_t inverse) {
    uint8_t keep[CHUNK_BYTES];
    KeyMask(s, patterns, false, keep);
    for (int k = 0; k < CHUNK_BYTES; k++) {
        uint8_t blended = uint8_t(uint16_t(d[k] * inverse + s[k] * alpha) >> 8);
        d[k] = uint8_t((d[k] & keep[k]) | (blended & ~keep[k]));
    }
}

// One row of `pixels` pixels whose source and destination do not overlap.
void BlendRow(uint8_t* __restrict d, const uint8_t* __restrict s, int64_t pixels, const BlendParameters& p,
              const Patterns& patterns) {
    if (p.mode == BLEND_COPY) {
        std::memcpy(d, s, size_t(pixels) * 3);
        return;
    }
    bool byteAlpha = p.alpha >= 0 && p.alpha <= 255;
    bool blocked = p.mode == BLEND_KEY || (byteAlpha && p.mode >= BLEND_ALPHA && p.mode <= BLEND_SUB);
    int64_t done = 0;
    if (blocked) {
        uint16_t alpha = uint16_t(p.alpha), inverse = uint16_t(255 - p.alpha);
        for (; done + CHUNK_PIXELS <= pixels; done += CHUNK_PIXELS) {
            uint8_t* dc = d + 3 * done;
            const uint8_t* sc = s + 3 * done;
            switch (p.mode) {
            case BLEND_KEY: KeyChunk(dc, sc, patterns); break;
            case BLEND_ALPHA: AlphaChunk(dc, sc, alpha, inverse); break;
            case BLEND_ALPHA_KEY: AlphaKeyChunk(dc, sc, patterns, alpha, inverse); break;
            case BLEND_ADD: AddChunk(dc, sc, alpha); break;
            case BLEND_SUB: SubChunk(dc, sc, alpha); break;
            }
        }
    }
    BlendRowScalar(d + 3 * done, s + 3 * done, pixels - done, p);
}

Patterns MakePatterns(const uint8_t key[3]) {
    Patterns patterns;
    for (int k = 0; k < CHUNK_BYTES; k++) {
        patterns.key[k] = key[k % 3];
        patterns.pixelStart[k] = k % 3 == 0 ? 0xFF : 0;
    }
    return patterns;
}

// byte = byte - colour byte, floored at 0, over a row of whole pixels.
void DarkenRow(uint8_t* __restrict row, int64_t bytes, const Patterns& patterns) {
    int64_t k = 0;
    for (; k + CHUNK_BYTES <= bytes; k += CHUNK_BYTES) {
        uint8_t* chunk = row + k;
        for (int q = 0; q < CHUNK_BYTES; q++) {
            chunk[q] = chunk[q] > patterns.key[q] ? uint8_t(chunk[q] - patterns.key[q]) : 0;
        }
    }
    for (int q = 0; k < bytes; k++, q++) row[k] = row[k] > patterns.key[q] ? uint8_t(row[k] - patterns.key[q]) : 0;
}

Canvas* Current() {
    if (currentCanvas < 0 || currentCanvas >= CANVAS_COUNT) return nullptr;
    Canvas& canvas = canvases[currentCanvas];
    return HasPixels(canvas) ? &canvas : nullptr;
}

}  // namespace

int32_t RowLength(int32_t width) { return int32_t((int64_t(width) * 3 + 3) & ~int64_t(3)); }

// Copies the block (sourceX, sourceY, width, height) of `source` to this canvas's drawing
// position, combined by this canvas's blend mode, alpha and (as key) current colour. Only the
// pixels inside both canvases are touched; the bounds are worked out in 64 bits so that no
// position or size, however large, overflows. A canvas without pixels takes part in nothing.
void Canvas::Blit(const Canvas& source, int32_t sourceX, int32_t sourceY, int32_t blockWidth, int32_t blockHeight) {
    if (blendMode == BLEND_GDI) {
        BitBlt(dc, x, y, blockWidth, blockHeight, source.dc, sourceX, sourceY, SRCCOPY);
        return;
    }
    if (!HasPixels(*this) || !HasPixels(source)) return;

    int64_t dx = x, dy = y, sx = sourceX, sy = sourceY, w = blockWidth, h = blockHeight;
    int64_t i0 = dx < 0 ? -dx : 0;
    int64_t j0 = dy < 0 ? -dy : 0;
    int64_t iEnd = dx + w - 1 > width - 1 ? width - 1 - dx : w - 1;
    int64_t jEnd = dy + h - 1 > height - 1 ? height - 1 - dy : h - 1;
    if (sx + i0 < 0) i0 = -sx;
    if (sy + j0 < 0) j0 = -sy;
    if (sx + iEnd > source.width - 1) iEnd = source.width - 1 - sx;
    if (sy + jEnd > source.height - 1) jEnd = source.height - 1 - sy;
    if (i0 > iEnd || j0 > jEnd) return;

    BlendParameters parameters{blendMode, alpha, {blue, green, red}};
    Patterns patterns = MakePatterns(parameters.key);
    int64_t pixels = iEnd - i0 + 1;
    // Only a blit within one canvas between the same rows can overlap inside a row.
    bool sameRows = source.bits == bits && sy == dy;
    for (int64_t j = j0; j <= jEnd; j++) {
        uint8_t* to = PixelAddress(*this, dx + i0, dy + j);
        const uint8_t* from = PixelAddress(source, sx + i0, sy + j);
        if (sameRows) {
            BlendRowScalar(to, from, pixels, parameters);
        } else {
            BlendRow(to, from, pixels, parameters, patterns);
        }
    }
}

// Subtracts the current colour, floored at 0, from the pixels of columns max(left, 0) to
// min(right, width) - 1 and rows max(top, 0) to min(bottom, height) - 1 of the current canvas.
void DarkenRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    Canvas* canvas = Current();
    if (!canvas) return;
    int64_t l = left, t = top, r = right, b = bottom;
    int64_t i0 = l < 0 ? -l : 0;
    int64_t j0 = t < 0 ? -t : 0;
    int64_t iEnd = r - 1 > canvas->width - 1 ? canvas->width - 1 - l : r - l - 1;
    int64_t jEnd = b - 1 > canvas->height - 1 ? canvas->height - 1 - t : b - t - 1;
    if (i0 > iEnd || j0 > jEnd) return;
    const uint8_t color[3] = {canvas->blue, canvas->green, canvas->red};
    Patterns patterns = MakePatterns(color);
    for (int64_t j = j0; j <= jEnd; j++) {
        DarkenRow(PixelAddress(*canvas, l + i0, t + j), (iEnd - i0 + 1) * 3, patterns);
    }
}

// Called each frame of the stage-clear dimming, over the whole 2000 x 480 back buffer.
void DarkenAll() {
    Canvas* canvas = Current();
    if (canvas) DarkenRect(0, 0, canvas->width, canvas->height);
}

// Address of pixel (x, y) of the current canvas; no bounds test. Null when the canvas has no pixels.
uint8_t* PixelAt(int32_t x, int32_t y) {
    Canvas* canvas = Current();
    return canvas ? PixelAddress(*canvas, x, y) : nullptr;
}

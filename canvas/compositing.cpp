// canvas/compositing.cpp -- Canvas::Blit blend modes, DarkenRect, DarkenAll, PixelAt
//
// All pixel work runs in place on the DIB sections' memory, row by row from the top of the block
// down. The row loops work on blocks of a fixed size with no per-pixel branches, so that the
// compiler turns them into vector code at the build's -O2. Each entry point that touches the
// memory calls GdiFlush first, as CreateDIBSection requires: Windows may batch GDI calls, and a
// rectangle or line of text drawn just before must be in the memory when the pixel work reads it.
#include "canvas.h"

#include <cstring>

namespace {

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

// ---- vector kernels: rows that do not overlap, alpha within 0..255 -------------------------
// With alpha in 0..255 every intermediate value fits 16 bits (at most 255 x 255), so 16-bit
// lanes give exactly the results of the 32-bit definitions. Rows are worked in blocks of a
// fixed size (192 bytes, then 96 and 48) because the build's -O2 only vectorises loops whose trip
// count is a known multiple of the vector length. The last 48 bytes of a row are worked out
// from the original bytes before the blocks run and stored after them, so the remainder needs
// no scalar loop: where that block overlaps the others it stores the same values. Where the
// target can pick a function version at load time, the functions over all rows of a transfer
// come in an AVX2 version besides the baseline one (one choice per transfer, not per row).
// CANVAS_BASELINE_PIXEL_LOOPS builds the baseline version alone, so tests can check it too.
#if defined(__GNUC__) && defined(__x86_64__) && defined(__ELF__) && !defined(CANVAS_BASELINE_PIXEL_LOOPS)
#define PIXEL_LOOP_VERSIONS __attribute__((target_clones("avx2", "default")))
#else
#define PIXEL_LOOP_VERSIONS
#endif
#define PIXEL_INLINE [[gnu::always_inline]] inline

constexpr int LARGE_BLOCK = 192;  // 64 pixels
constexpr int SMALL_BLOCK = 48;   // 16 pixels
constexpr int SMALL_BLOCK_PIXELS = SMALL_BLOCK / 3;
constexpr int KEY_BLOCK = 96;     // 32 pixels: the key modes' blocks
constexpr int KEY_BLOCK_PIXELS = KEY_BLOCK / 3;

struct Patterns {
    uint8_t color[LARGE_BLOCK];  // blue, green, red, blue, ... of the key or darkening colour
};

Patterns MakePatterns(const uint8_t color[3]) {
    Patterns patterns;
    for (int k = 0; k < LARGE_BLOCK; k += 3) {
        patterns.color[k] = color[0];
        patterns.color[k + 1] = color[1];
        patterns.color[k + 2] = color[2];
    }
    return patterns;
}

// The rows of one transfer: `rows` rows of `pixels` pixels, from the top of the block down.
struct RowWalk {
    uint8_t* to;
    const uint8_t* from;   // null for darkening, which has no source
    int64_t toStep;        // bytes from one row to the next one down (negative: bottom-up rows)
    int64_t fromStep;
    int64_t rows;
    int64_t pixels;
};

// d[k] = op(d[k], s[k], k) over one row; k's pattern position is k modulo 3.
template <typename Op>
PIXEL_INLINE void EachByte(uint8_t* __restrict d, const uint8_t* __restrict s, int64_t bytes, Op op) {
    if (bytes < SMALL_BLOCK) {
        for (int64_t k = 0; k < bytes; k++) d[k] = op(d[k], s[k], int(k % 3));
        return;
    }
    uint8_t* dLast = d + bytes - SMALL_BLOCK;
    const uint8_t* sLast = s + bytes - SMALL_BLOCK;
    uint8_t last[SMALL_BLOCK];
    for (int q = 0; q < SMALL_BLOCK; q++) last[q] = op(dLast[q], sLast[q], q);
    int64_t k = 0;
    for (; k + LARGE_BLOCK <= bytes; k += LARGE_BLOCK) {
        for (int q = 0; q < LARGE_BLOCK; q++) d[k + q] = op(d[k + q], s[k + q], q);
    }
    if (k + 2 * SMALL_BLOCK <= bytes) {
        for (int q = 0; q < 2 * SMALL_BLOCK; q++) d[k + q] = op(d[k + q], s[k + q], q);
        k += 2 * SMALL_BLOCK;
    }
    for (; k + SMALL_BLOCK <= bytes; k += SMALL_BLOCK) {
        for (int q = 0; q < SMALL_BLOCK; q++) d[k + q] = op(d[k + q], s[k + q], q);
    }
    std::memcpy(dLast, last, SMALL_BLOCK);
}

template <typename Op>
PIXEL_INLINE void EachRow(const RowWalk& walk, Op op) {
    uint8_t* to = walk.to;
    const uint8_t* from = walk.from;
    for (int64_t j = 0; j < walk.rows; j++, to += walk.toStep, from += walk.fromStep) {
        EachByte(to, from, walk.pixels * 3, op);
    }
}

PIXEL_LOOP_VERSIONS void AlphaRows(const RowWalk& walk, uint16_t alpha) {
    uint16_t inverse = uint16_t(255 - alpha);
    EachRow(walk, [=](uint8_t d, uint8_t s, int) { return uint8_t(uint16_t(d * inverse + s * alpha) >> 8); });
}

PIXEL_LOOP_VERSIONS void AddRows(const RowWalk& walk, uint16_t alpha) {
    EachRow(walk, [=](uint8_t d, uint8_t s, int) {
        uint8_t t = uint8_t(uint16_t(s * alpha) >> 8);
        uint8_t room = uint8_t(255 - t);
        return uint8_t((d < room ? d : room) + t);  // d + t, or 255 when that passes 255
    });
}

PIXEL_LOOP_VERSIONS void SubRows(const RowWalk& walk, uint16_t alpha) {
    EachRow(walk, [=](uint8_t d, uint8_t s, int) {
        uint8_t t = uint8_t(uint16_t(s * alpha) >> 8);
        return uint8_t((d > t ? d : t) - t);  // d - t, or 0 when t >= d
    });
}

// byte - colour byte, floored at 0, in place; blocks and the overlapping last block as EachByte.
PIXEL_INLINE void DarkenRow(uint8_t* __restrict d, int64_t bytes, const uint8_t* __restrict color) {
    auto darken = [](uint8_t x, uint8_t c) { return uint8_t((x > c ? x : c) - c); };
    if (bytes < SMALL_BLOCK) {
        for (int64_t k = 0; k < bytes; k++) d[k] = darken(d[k], color[k % 3]);
        return;
    }
    uint8_t* dLast = d + bytes - SMALL_BLOCK;
    uint8_t last[SMALL_BLOCK];
    for (int q = 0; q < SMALL_BLOCK; q++) last[q] = darken(dLast[q], color[q]);
    int64_t k = 0;
    for (; k + LARGE_BLOCK <= bytes; k += LARGE_BLOCK) {
        for (int q = 0; q < LARGE_BLOCK; q++) d[k + q] = darken(d[k + q], color[q]);
    }
    for (; k + SMALL_BLOCK <= bytes; k += SMALL_BLOCK) {
        for (int q = 0; q < SMALL_BLOCK; q++) d[k + q] = darken(d[k + q], color[q]);
    }
    std::memcpy(dLast, last, SMALL_BLOCK);
}

PIXEL_LOOP_VERSIONS void DarkenRows(const RowWalk& walk, const Patterns& patterns) {
    uint8_t* to = walk.to;
    for (int64_t j = 0; j < walk.rows; j++, to += walk.toStep) DarkenRow(to, walk.pixels * 3, patterns.color);
}

// The key modes, in blocks of 32 pixels. One pass over a block's bytes tells whether any byte,
// or every byte, matches the key; blocks with no keyed pixel, or only keyed pixels, take a plain
// copy, blend or skip. Mixed blocks go pixel by pixel with the key test as a byte mask, without
// branches.
struct KeyScan {
    bool anyByte;   // some source byte equals the key's byte for its channel
    bool allBytes;  // every source byte does: every pixel of the block is the key colour
};

PIXEL_INLINE KeyScan ScanKey(const uint8_t* __restrict s, const Patterns& patterns) {
    uint8_t differenceBits = 0, smallestDifference = 0xFF;  // a difference of 0 is a matching byte
    for (int q = 0; q < KEY_BLOCK; q++) {
        uint8_t difference = uint8_t(s[q] ^ patterns.color[q]);
        differenceBits |= difference;
        smallestDifference = difference < smallestDifference ? difference : smallestDifference;
    }
    return KeyScan{smallestDifference == 0, differenceBits == 0};
}

// d = keyed ? d : v, per pixel; keyed means all three bytes (allOfPixel) or any one equal the key.
PIXEL_INLINE void SelectUnkeyed(uint8_t* __restrict d, const uint8_t* __restrict s, const uint8_t* __restrict v,
                                const uint8_t key[3], bool allOfPixel) {
    const uint8_t blue = key[0], green = key[1], red = key[2];
    for (int p = 0; p < SMALL_BLOCK_PIXELS; p++) {
        uint8_t e0 = s[3 * p] == blue, e1 = s[3 * p + 1] == green, e2 = s[3 * p + 2] == red;
        uint8_t keep = uint8_t(-(allOfPixel ? (e0 & e1 & e2) : (e0 | e1 | e2)));
        d[3 * p] = uint8_t((d[3 * p] & keep) | (v[3 * p] & ~keep));
        d[3 * p + 1] = uint8_t((d[3 * p + 1] & keep) | (v[3 * p + 1] & ~keep));
        d[3 * p + 2] = uint8_t((d[3 * p + 2] & keep) | (v[3 * p + 2] & ~keep));
    }
}

PIXEL_INLINE void KeyBlock(uint8_t* __restrict d, const uint8_t* __restrict s, const Patterns& patterns,
                           const uint8_t key[3]) {
    KeyScan scan = ScanKey(s, patterns);
    if (!scan.anyByte) {
        std::memcpy(d, s, KEY_BLOCK);
    } else if (!scan.allBytes) {
        for (int q = 0; q < KEY_BLOCK; q += SMALL_BLOCK) SelectUnkeyed(d + q, s + q, s + q, key, true);
    }
}

PIXEL_INLINE void AlphaKeyBlock(uint8_t* __restrict d, const uint8_t* __restrict s, const Patterns& patterns,
                                const uint8_t key[3], uint16_t alpha, uint16_t inverse) {
    auto blend = [=](uint8_t x, uint8_t y) { return uint8_t(uint16_t(x * inverse + y * alpha) >> 8); };
    KeyScan scan = ScanKey(s, patterns);
    if (scan.allBytes) return;  // every pixel matches the key in every byte, so in one at least
    if (!scan.anyByte) {
        for (int q = 0; q < KEY_BLOCK; q++) d[q] = blend(d[q], s[q]);
        return;
    }
    uint8_t blended[KEY_BLOCK];
    for (int q = 0; q < KEY_BLOCK; q++) blended[q] = blend(d[q], s[q]);
    for (int q = 0; q < KEY_BLOCK; q += SMALL_BLOCK) SelectUnkeyed(d + q, s + q, blended + q, key, false);
}

// Each row's 32-pixel blocks, the last one overlapping as EachByte does; `alphaKey` picks the mode.
template <bool alphaKey>
PIXEL_INLINE void EachKeyRow(const RowWalk& walk, const Patterns& patterns, const BlendParameters& p) {
    const uint8_t key[3] = {p.key[0], p.key[1], p.key[2]};
    const uint16_t alpha = uint16_t(p.alpha), inverse = uint16_t(255 - p.alpha);
    uint8_t* to = walk.to;
    const uint8_t* from = walk.from;
    for (int64_t j = 0; j < walk.rows; j++, to += walk.toStep, from += walk.fromStep) {
        if (walk.pixels < KEY_BLOCK_PIXELS) {
            BlendRowScalar(to, from, walk.pixels, p);
            continue;
        }
        int64_t bytes = walk.pixels * 3;
        uint8_t last[KEY_BLOCK];
        std::memcpy(last, to + bytes - KEY_BLOCK, KEY_BLOCK);
        for (int64_t k = -KEY_BLOCK; k + KEY_BLOCK <= bytes; k += KEY_BLOCK) {
            uint8_t* d = k < 0 ? last : to + k;
            const uint8_t* s = k < 0 ? from + bytes - KEY_BLOCK : from + k;
            if (alphaKey) {
                AlphaKeyBlock(d, s, patterns, key, alpha, inverse);
            } else {
                KeyBlock(d, s, patterns, key);
            }
        }
        std::memcpy(to + bytes - KEY_BLOCK, last, KEY_BLOCK);
    }
}

PIXEL_LOOP_VERSIONS void KeyRows(const RowWalk& walk, const Patterns& patterns, const BlendParameters& p) {
    EachKeyRow<false>(walk, patterns, p);
}

PIXEL_LOOP_VERSIONS void AlphaKeyRows(const RowWalk& walk, const Patterns& patterns, const BlendParameters& p) {
    EachKeyRow<true>(walk, patterns, p);
}

// All rows of a transfer whose source and destination rows do not overlap.
void BlendRows(const RowWalk& walk, const BlendParameters& p) {
    bool byteAlpha = p.alpha >= 0 && p.alpha <= 255;
    switch (p.mode) {
    case BLEND_COPY: {
        uint8_t* to = walk.to;
        const uint8_t* from = walk.from;
        for (int64_t j = 0; j < walk.rows; j++, to += walk.toStep, from += walk.fromStep) {
            std::memcpy(to, from, size_t(walk.pixels) * 3);
        }
        return;
    }
    case BLEND_KEY: KeyRows(walk, MakePatterns(p.key), p); return;
    case BLEND_ALPHA:
        if (byteAlpha) return AlphaRows(walk, uint16_t(p.alpha));
        break;
    case BLEND_ALPHA_KEY:
        if (byteAlpha) return AlphaKeyRows(walk, MakePatterns(p.key), p);
        break;
    case BLEND_ADD:
        if (byteAlpha) return AddRows(walk, uint16_t(p.alpha));
        break;
    case BLEND_SUB:
        if (byteAlpha) return SubRows(walk, uint16_t(p.alpha));
        break;
    default: return;  // unknown mode: nothing is written
    }
    // Alpha outside 0..255: the 32-bit arithmetic exactly as defined, pixel by pixel.
    uint8_t* to = walk.to;
    const uint8_t* from = walk.from;
    for (int64_t j = 0; j < walk.rows; j++, to += walk.toStep, from += walk.fromStep) {
        BlendRowScalar(to, from, walk.pixels, p);
    }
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
    GdiFlush();   // GDI may still be drawing into either surface: its work must land first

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
    RowWalk walk{PixelAddress(*this, dx + i0, dy + j0), PixelAddress(source, sx + i0, sy + j0), -int64_t(RowLength(width)),
                 -int64_t(RowLength(source.width)), jEnd - j0 + 1, iEnd - i0 + 1};
    if (source.bits == bits && sy == dy) {
        // Within one canvas between the same rows, source and destination can overlap inside a
        // row: pixel by pixel, left to right, each reading what the one before it wrote.
        for (int64_t j = 0; j < walk.rows; j++) {
            BlendRowScalar(walk.to + j * walk.toStep, walk.from + j * walk.fromStep, walk.pixels, parameters);
        }
        return;
    }
    BlendRows(walk, parameters);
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
    GdiFlush();   // text and rectangles drawn just before must be in the memory first
    const uint8_t color[3] = {canvas->blue, canvas->green, canvas->red};
    RowWalk walk{PixelAddress(*canvas, l + i0, t + j0), nullptr, -int64_t(RowLength(canvas->width)), 0, jEnd - j0 + 1,
                 iEnd - i0 + 1};
    DarkenRows(walk, MakePatterns(color));
}

// Called each frame of the stage-clear dimming, over the whole 2000 x 480 back buffer.
void DarkenAll() {
    Canvas* canvas = Current();
    if (canvas) DarkenRect(0, 0, canvas->width, canvas->height);
}

// Address of pixel (x, y) of the current canvas; no bounds test. Null when the canvas has no
// pixels. The caller reads or writes the memory itself, so GDI's queued drawing is finished first.
uint8_t* PixelAt(int32_t x, int32_t y) {
    Canvas* canvas = Current();
    if (!canvas) return nullptr;
    GdiFlush();
    return PixelAddress(*canvas, x, y);
}

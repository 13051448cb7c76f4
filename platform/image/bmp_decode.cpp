// platform/image/bmp_decode.cpp -- the .bmp decoder behind LoadImageA: headers, palettes, bit fields, RLE
//
// Written out in full rather than handed to SDL_LoadBMP_RW. Checked against the public BMP
// suite, SDL 2.26 misreads 5 of its 27 good files (all four 16-bit ones come out with other
// colour values than the references, and 32-bit bit fields in an order of no SDL format are
// refused), refuses a whole picture for one palette index out of range, and treats the unused
// byte of 32-bit pixels as alpha. Once the header is validated here (sizes, offsets, bounds,
// masks), what SDL would still do is a few dozen lines of row copying, and code of our own is
// also code that the sanitizers of the fuzz target can see into.
//
// Which files are accepted is the header check's to say (bmp_header.cpp, shared with the
// Windows build). The alpha mask and the unused byte of 32-bit pixels are ignored: the colour is
// copied as it is, without blending. Palette indices beyond the stored palette give black.
// Pixels that run-length data skips (delta, early end of line or of bitmap) take palette colour
// 0: the Windows loader makes a paletted file a DIB section with the file's colour table, whose
// fresh pixels are index 0 wherever the data writes none. Runs past the end of a row are cut off
// there.
#include "platform/image/bmp_decode.h"
#include "platform/image/bmp_header.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace platform {
namespace {

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// One colour channel of a bit-field pixel, scaled to 8 bits as round(v x 255 / max).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint64_t max = 0;               // largest value of the field; 0 for an absent channel
    std::vector<uint8_t> table;     // value -> 8 bits, for fields of at most 16 bits
};

// The mask is one that CheckBmpHeader accepted: empty, or one run of bits inside the pixel.
void MakeChannel(uint32_t mask, Channel* channel) {
    channel->mask = mask;
    if (mask == 0) return;     // a channel the file leaves out reads as 0
    int shift = __builtin_ctz(mask);
    uint32_t field = mask >> shift;
    channel->shift = shift;
    channel->max = field;
    if (field <= 0xFFFF) {
        channel->table.resize(field + 1);
        for (uint32_t v = 0; v <= field; ++v) channel->table[v] = uint8_t((v * 255u + field / 2) / field);
    }
}

uint8_t ScaleChannel(const Channel& channel, uint32_t pixel) {
    if (channel.max == 0) return 0;
    uint32_t v = (pixel & channel.mask) >> channel.shift;
    if (!channel.table.empty()) return channel.table[v];
    return uint8_t((uint64_t(v) * 255 + channel.max / 2) / channel.max);
}

// The checked header and the colour table it leads to.
struct Layout : BmpHeader {
    uint8_t palette[256][3] = {};    // blue, green, red; entries the file lacks stay black
};

// Checks the headers (CheckBmpHeader) and reads the colour table. Null when the file is usable.
const char* ReadLayout(const uint8_t* data, size_t size, Layout* layout) {
    const char* error = CheckBmpHeader(data, size, size, layout);
    if (error || layout->bitCount > 8) return error;
    uint64_t end = layout->paletteEnd;
    uint64_t room = end > layout->paletteStart ? (end - layout->paletteStart) / layout->paletteEntrySize : 0;
    uint64_t stored = std::min(layout->paletteEntries, room);
    for (uint64_t i = 0; i < stored; ++i) {
        const uint8_t* e = data + layout->paletteStart + i * layout->paletteEntrySize;
        memcpy(layout->palette[i], e, 3);
    }
    return nullptr;
}

// Rows stored one after the other, each padded to four bytes.
const char* DecodeRows(const uint8_t* data, const Layout& layout, BmpImage* image) {
    // The header check made sure that every row's pixels are in the file.
    uint64_t rowBytes = (uint64_t(layout.width) * layout.bitCount + 31) / 32 * 4;
    Channel channels[3];
    if (layout.bitCount >= 16)
        for (int i = 0; i < 3; ++i) MakeChannel(layout.masks[i], &channels[i]);
    bool plain32 = layout.bitCount == 32 && layout.masks[0] == 0xFF0000 && layout.masks[1] == 0xFF00 &&
                   layout.masks[2] == 0xFF;

    image->bits = static_cast<uint8_t*>(calloc(size_t(image->stride), size_t(image->height)));
    if (!image->bits) return "out of memory";
    for (int r = 0; r < layout.height; ++r) {
        const uint8_t* src = data + layout.dataOffset + r * rowBytes;
        int memoryRow = layout.topDown ? layout.height - 1 - r : r;
        uint8_t* dst = image->bits + size_t(memoryRow) * image->stride;
        int w = layout.width;
        switch (layout.bitCount) {
        case 8:
            for (int x = 0; x < w; ++x) memcpy(dst + 3 * x, layout.palette[src[x]], 3);
            break;
        case 1: case 4: {
            int bits = layout.bitCount, perByte = 8 / bits, mask = (1 << bits) - 1;
            for (int x = 0; x < w; ++x) {
                int shift = 8 - bits * (x % perByte + 1);
                memcpy(dst + 3 * x, layout.palette[(src[x / perByte] >> shift) & mask], 3);
            }
            break;
        }
        case 24:
            memcpy(dst, src, size_t(w) * 3);
            break;
        case 16:
        case 32:
            for (int x = 0; x < w; ++x) {
                if (plain32) {
                    memcpy(dst + 3 * x, src + 4 * x, 3);    // the fourth byte is not alpha: ignored
                    continue;
                }
                uint32_t pixel = layout.bitCount == 16 ? Read16(src + 2 * x) : Read32(src + 4 * x);
                dst[3 * x + 0] = ScaleChannel(channels[2], pixel);
                dst[3 * x + 1] = ScaleChannel(channels[1], pixel);
                dst[3 * x + 2] = ScaleChannel(channels[0], pixel);
            }
            break;
        }
    }
    return nullptr;
}

// BI_RLE8 and BI_RLE4: rows from the bottom up, runs and absolute blocks, escapes for end of
// line, end of bitmap and delta. Data that ends early ends the picture; the rest, like every
// pixel the data skips, is palette colour 0.
const char* DecodeRunLength(const uint8_t* data, const Layout& layout, BmpImage* image) {
    image->bits = static_cast<uint8_t*>(calloc(size_t(image->stride), size_t(image->height)));
    if (!image->bits) return "out of memory";
    const uint8_t* background = layout.palette[0];     // what skipped pixels show
    if (background[0] | background[1] | background[2]) {
        for (int x = 0; x < layout.width; ++x) memcpy(image->bits + 3 * x, background, 3);
        for (int y = 1; y < layout.height; ++y)
            memcpy(image->bits + size_t(y) * image->stride, image->bits, size_t(image->stride));
    }
    bool rle4 = layout.compression == BMP_BI_RLE4;
    const uint8_t* p = data + layout.dataOffset;
    const uint8_t* end = data + layout.bytesUsed;   // what follows is more than the picture can use
    int w = layout.width, x = 0, y = 0;
    // Callers stop at the row's end: what a run or block holds past it is dropped.
    auto put = [&](int index) {
        memcpy(image->bits + size_t(y) * image->stride + 3 * x, layout.palette[index], 3);
        ++x;
    };
    while (y < layout.height && end - p >= 2) {
        int count = p[0], value = p[1];
        p += 2;
        if (count > 0) {                            // a run of one index (RLE4: two, alternating)
            for (int i = 0; i < count && x < w; ++i) put(rle4 ? (i & 1 ? value & 15 : value >> 4) : value);
            continue;
        }
        if (value == 0) {                           // end of line
            x = 0;
            ++y;
        } else if (value == 1) {                    // end of bitmap
            break;
        } else if (value == 2) {                    // delta: right and up
            if (end - p < 2) break;
            x = std::min(x + p[0], w);
            y += p[1];
            p += 2;
        } else {                                    // absolute block of `value` indices, word-aligned
            size_t bytes = rle4 ? (size_t(value) + 1) / 2 : size_t(value);
            if (size_t(end - p) < bytes) break;
            for (int i = 0; i < value && x < w; ++i)
                put(rle4 ? (i & 1 ? p[i / 2] & 15 : p[i / 2] >> 4) : p[i]);
            p += std::min(size_t(end - p), (bytes + 1) & ~size_t(1));
        }
    }
    return nullptr;
}

}  // namespace

const char* DecodeBmp(const uint8_t* data, size_t size, BmpImage* image) {
    *image = BmpImage{};
    Layout layout;
    const char* error = ReadLayout(data, size, &layout);
    if (error) return error;
    image->width = layout.width;
    image->height = layout.height;
    image->stride = int((int64_t(layout.width) * 3 + 3) & ~int64_t(3));
    try {
        error = layout.RunLength() ? DecodeRunLength(data, layout, image) : DecodeRows(data, layout, image);
    } catch (const std::bad_alloc&) {
        error = "out of memory";   // the bit-field tables, made before the picture's memory
    }
    if (error) {
        free(image->bits);
        *image = BmpImage{};
    }
    return error;
}

}  // namespace platform

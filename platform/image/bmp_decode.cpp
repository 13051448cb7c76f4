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
// What is accepted: the core header (12 bytes), the info header (40), V4 (108) and V5 (124),
// and beyond those documented ones also the OS/2 2.x header (16 or 64 bytes) and the 52- and
// 56-byte info headers with masks inside, whose layout is unambiguous; 1, 4, 8, 16, 24 and 32
// bits a pixel; BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS
// with any contiguous masks; bottom-up and top-down rows (top-down run-length files are
// refused). The alpha mask and the unused byte of 32-bit pixels are ignored: the colour is
// copied as it is, without blending. Palette indices beyond the stored palette give black.
// Pixels that run-length data skips (delta, early end of line or of bitmap) take palette colour
// 0: the Windows loader makes a paletted file a DIB section with the file's colour table, whose
// fresh pixels are index 0 wherever the data writes none. Runs past the end of a row are cut off
// there.
#include "platform/image/bmp_decode.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace platform {
namespace {

constexpr uint32_t BMP_BI_RGB = 0;
constexpr uint32_t BMP_BI_RLE8 = 1;
constexpr uint32_t BMP_BI_RLE4 = 2;
constexpr uint32_t BMP_BI_BITFIELDS = 3;
constexpr size_t FILE_HEADER_SIZE = 14;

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

// False for a mask that is not one run of set bits or that reaches past the pixel.
bool MakeChannel(uint32_t mask, int bitCount, Channel* channel) {
    channel->mask = mask;
    if (mask == 0) return true;     // a channel the file leaves out reads as 0
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    int shift = __builtin_ctz(mask);
    uint32_t field = mask >> shift;
    if ((field & (field + 1)) != 0) return false;   // holes in the mask
    channel->shift = shift;
    channel->max = field;
    if (field <= 0xFFFF) {
        channel->table.resize(field + 1);
        for (uint32_t v = 0; v <= field; ++v) channel->table[v] = uint8_t((v * 255u + field / 2) / field);
    }
    return true;
}

uint8_t ScaleChannel(const Channel& channel, uint32_t pixel) {
    if (channel.max == 0) return 0;
    uint32_t v = (pixel & channel.mask) >> channel.shift;
    if (!channel.table.empty()) return channel.table[v];
    return uint8_t((uint64_t(v) * 255 + channel.max / 2) / channel.max);
}

struct Layout {
    int width = 0;
    int height = 0;             // always positive; topDown says the row order
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BMP_BI_RGB;
    uint32_t masks[3] = {0, 0, 0};   // red, green, blue, for 16 and 32 bits a pixel
    uint8_t palette[256][3] = {};    // blue, green, red; entries the file lacks stay black
    size_t dataOffset = 0;
};

// Reads and checks everything before the pixel data. Null when the header is usable.
const char* ReadLayout(const uint8_t* data, size_t size, Layout* layout) {
    if (size < FILE_HEADER_SIZE + 4) return "file too short for a bitmap header";
    if (data[0] != 'B' || data[1] != 'M') return "not a bitmap file (no BM signature)";
    uint32_t offBits = Read32(data + 10);
    uint32_t headerSize = Read32(data + FILE_HEADER_SIZE);
    bool core = headerSize == 12;
    bool os2v2 = headerSize == 16 || headerSize == 64;
    bool masksInHeader = headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124;
    if (!core && !os2v2 && !masksInHeader && headerSize != 40) return "unknown header size";
    if (size < FILE_HEADER_SIZE + headerSize) return "file ends inside the header";
    const uint8_t* h = data + FILE_HEADER_SIZE;

    int64_t width, height;
    unsigned planes, bitCount;
    uint32_t compression = BMP_BI_RGB, colorsUsed = 0;
    if (core) {
        width = Read16(h + 4);
        height = Read16(h + 6);
        planes = Read16(h + 8);
        bitCount = Read16(h + 10);
    } else {
        width = int32_t(Read32(h + 4));
        height = int32_t(Read32(h + 8));
        planes = Read16(h + 12);
        bitCount = Read16(h + 14);
        if (headerSize >= 40) {
            compression = Read32(h + 16);
            colorsUsed = Read32(h + 32);
        }
    }
    if (planes != 1) return "plane count is not 1";
    if (width <= 0 || width > BMP_MAX_SIDE) return "width out of range";
    bool topDown = height < 0;
    height = topDown ? -height : height;
    if (height == 0 || height > BMP_MAX_SIDE) return "height out of range";
    if (width * height > BMP_MAX_PIXELS) return "picture too large";
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        return "unsupported bit count";
    // OS/2 2.x gives 3 and 4 other meanings (Huffman 1D, RLE24); neither is read here.
    if (os2v2 && compression >= BMP_BI_BITFIELDS) return "unsupported OS/2 compression";
    switch (compression) {
    case BMP_BI_RGB: break;
    case BMP_BI_RLE8: if (bitCount != 8) return "RLE8 needs 8 bits a pixel"; break;
    case BMP_BI_RLE4: if (bitCount != 4) return "RLE4 needs 4 bits a pixel"; break;
    case BMP_BI_BITFIELDS:
        if (bitCount != 16 && bitCount != 32) return "bit fields need 16 or 32 bits";
        break;
    default: return "unsupported compression";
    }
    bool runLength = compression == BMP_BI_RLE8 || compression == BMP_BI_RLE4;
    if (runLength && topDown) return "run-length pictures cannot be top-down";

    layout->width = int(width);
    layout->height = int(height);
    layout->topDown = topDown;
    layout->bitCount = int(bitCount);
    layout->compression = compression;

    uint64_t paletteStart = FILE_HEADER_SIZE + headerSize;
    if (compression == BMP_BI_BITFIELDS) {
        const uint8_t* m = h + 40;      // inside the header, or just after a 40-byte one
        if (!masksInHeader) {
            if (size < paletteStart + 12) return "file ends inside the bit-field masks";
            m = data + paletteStart;
            paletteStart += 12;
        }
        for (int i = 0; i < 3; ++i) layout->masks[i] = Read32(m + 4 * i);
    } else if (bitCount == 16) {
        layout->masks[0] = 0x7C00; layout->masks[1] = 0x03E0; layout->masks[2] = 0x001F;
    } else if (bitCount == 32) {
        layout->masks[0] = 0xFF0000; layout->masks[1] = 0xFF00; layout->masks[2] = 0xFF;
    }
    if (offBits != 0 && offBits < paletteStart) return "pixel data offset inside the header";

    unsigned entrySize = core ? 3 : 4;
    uint64_t tableEntries = colorsUsed;     // the colour table's length in the file
    if (bitCount <= 8) {
        uint32_t maxColors = 1u << bitCount;
        if (colorsUsed == 0 || colorsUsed > maxColors) tableEntries = maxColors;
        // The table ends where the pixel data begins (some OS/2 files store a short one)
        // and at the end of the file; what is missing reads as black.
        uint64_t tableEnd = std::min<uint64_t>(offBits != 0 ? offBits : UINT64_MAX, size);
        uint64_t room = tableEnd > paletteStart ? (tableEnd - paletteStart) / entrySize : 0;
        uint64_t stored = std::min(tableEntries, room);
        for (uint64_t i = 0; i < stored; ++i) {
            const uint8_t* e = data + paletteStart + i * entrySize;
            layout->palette[i][0] = e[0];
            layout->palette[i][1] = e[1];
            layout->palette[i][2] = e[2];
        }
    }
    uint64_t dataOffset = offBits != 0 ? uint64_t(offBits) : paletteStart + tableEntries * entrySize;
    if (dataOffset > size) return "pixel data offset past the end of the file";
    layout->dataOffset = size_t(dataOffset);
    return nullptr;
}

// Rows stored one after the other, each padded to four bytes.
const char* DecodeRows(const uint8_t* data, size_t size, const Layout& layout, BmpImage* image) {
    uint64_t rowBytes = (uint64_t(layout.width) * layout.bitCount + 31) / 32 * 4;
    uint64_t usedBytes = (uint64_t(layout.width) * layout.bitCount + 7) / 8;
    // The last row's padding may be missing; its pixels may not.
    uint64_t needed = rowBytes * (layout.height - 1) + usedBytes;
    if (needed > size - layout.dataOffset) return "file ends inside the pixel data";

    Channel channels[3];
    if (layout.bitCount >= 16)
        for (int i = 0; i < 3; ++i)
            if (!MakeChannel(layout.masks[i], layout.bitCount, &channels[i]))
                return "bit-field mask not contiguous or wider than the pixel";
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
const char* DecodeRunLength(const uint8_t* data, size_t size, const Layout& layout, BmpImage* image) {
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
    const uint8_t* end = data + size;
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
    if (!data) return "no data";
    Layout layout;
    const char* error = ReadLayout(data, size, &layout);
    if (error) return error;
    image->width = layout.width;
    image->height = layout.height;
    image->stride = int((int64_t(layout.width) * 3 + 3) & ~int64_t(3));
    bool runLength = layout.compression == BMP_BI_RLE8 || layout.compression == BMP_BI_RLE4;
    try {
        error = runLength ? DecodeRunLength(data, size, layout, image) : DecodeRows(data, size, layout, image);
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

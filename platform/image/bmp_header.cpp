// platform/image/bmp_header.cpp -- the checks on a .bmp file's headers and length, before any pixel is read
//
// Accepted: the core header (12 bytes), the info header (40), V4 (108) and V5 (124), and
// beyond those documented ones also the OS/2 2.x header (16 or 64 bytes) and the 52- and
// 56-byte info headers with masks inside, whose layout is unambiguous; 1, 4, 8, 16, 24 and 32
// bits a pixel; BI_RGB, BI_RLE8, BI_RLE4 and BI_BITFIELDS with contiguous masks; bottom-up and
// top-down rows (top-down run-length files are refused).
#include "platform/image/bmp_header.h"

#include <algorithm>

namespace platform {
namespace {

constexpr uint64_t FILE_HEADER_SIZE = 14;

uint16_t Read16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// A mask the decoder can scale: empty (the channel reads 0), or one run of set bits inside
// the pixel.
bool MaskUsable(uint32_t mask, int bitCount) {
    if (mask == 0) return true;
    if (bitCount < 32 && (mask >> bitCount) != 0) return false;
    uint32_t field = mask >> __builtin_ctz(mask);
    return (field & (field + 1)) == 0;
}

}  // namespace

const char* CheckBmpHeader(const uint8_t* data, size_t headSize, uint64_t fileSize, BmpHeader* layout) {
    *layout = BmpHeader{};
    if (!data) return "no data";
    uint64_t have = std::min<uint64_t>(headSize, fileSize);   // header bytes at hand
    if (have < FILE_HEADER_SIZE + 4) return "file too short for a bitmap header";
    if (data[0] != 'B' || data[1] != 'M') return "not a bitmap file (no BM signature)";
    uint32_t offBits = Read32(data + 10);
    uint32_t headerSize = Read32(data + FILE_HEADER_SIZE);
    bool core = headerSize == 12;
    bool os2v2 = headerSize == 16 || headerSize == 64;
    bool masksInHeader = headerSize == 52 || headerSize == 56 || headerSize == 108 || headerSize == 124;
    if (!core && !os2v2 && !masksInHeader && headerSize != 40) return "unknown header size";
    if (have < FILE_HEADER_SIZE + headerSize) return "file ends inside the header";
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
    layout->width = int(width);
    layout->height = int(height);
    layout->topDown = topDown;
    layout->bitCount = int(bitCount);
    layout->compression = compression;
    if (layout->RunLength() && topDown) return "run-length pictures cannot be top-down";

    uint64_t paletteStart = FILE_HEADER_SIZE + headerSize;
    if (compression == BMP_BI_BITFIELDS) {
        const uint8_t* m = h + 40;      // inside the header, or just after a 40-byte one
        if (!masksInHeader) {
            if (have < paletteStart + 12) return "file ends inside the bit-field masks";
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

    layout->paletteEntrySize = core ? 3 : 4;
    uint64_t tableEntries = colorsUsed;     // the colour table's length in the file
    if (bitCount <= 8) {
        uint32_t maxColors = 1u << bitCount;
        if (colorsUsed == 0 || colorsUsed > maxColors) tableEntries = maxColors;
    }
    layout->paletteStart = paletteStart;
    layout->paletteEntries = tableEntries;
    // The table ends where the pixel data begins (some OS/2 files store a short one) and at
    // the end of the file; what is missing reads as black.
    layout->paletteEnd = std::min<uint64_t>(offBits != 0 ? offBits : UINT64_MAX, fileSize);
    uint64_t dataOffset = offBits != 0 ? uint64_t(offBits) : paletteStart + tableEntries * layout->paletteEntrySize;
    if (dataOffset > fileSize) return "pixel data offset past the end of the file";
    layout->dataOffset = dataOffset;

    uint64_t pixels = uint64_t(width) * uint64_t(height);
    if (layout->RunLength()) {
        layout->bytesUsed = std::min(fileSize, dataOffset + 4 * pixels + 4 * uint64_t(height) + 2);
        return nullptr;
    }
    uint64_t rowBytes = (uint64_t(width) * bitCount + 31) / 32 * 4;
    uint64_t usedBytes = (uint64_t(width) * bitCount + 7) / 8;
    // The last row's padding may be missing; its pixels may not.
    if (rowBytes * (height - 1) + usedBytes > fileSize - dataOffset) return "file ends inside the pixel data";
    layout->bytesUsed = std::min(fileSize, dataOffset + rowBytes * height);
    if (bitCount >= 16)
        for (uint32_t mask : layout->masks)
            if (!MaskUsable(mask, int(bitCount))) return "bit-field mask not contiguous or wider than the pixel";
    return nullptr;
}

}  // namespace platform

// platform/image/bmp_header.h -- what a .bmp file's headers say, checked against the file's length
//
// The one set of rules for whether a bitmap file can be read: our decoder applies it to the
// bytes it holds, our LoadImageA to a file before reading its pixel data, and the Windows build
// to a file before the system's LoadImageA reads it (which faults on some damaged files). Pure
// C++ over a byte buffer: no files, no system headers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Sides of 65536 pixels and more are refused, as the Windows loader does.
constexpr int BMP_MAX_SIDE = 65535;
// No picture of more pixels is decoded (192 MiB of output): a run-length file of a few
// bytes may claim any size, and an uncompressed one is already bounded by its file size.
constexpr int64_t BMP_MAX_PIXELS = int64_t(64) << 20;
// The first bytes of a file that hold every header field the check reads: the 14-byte file
// header and the largest info header (V5, 124 bytes; a 40-byte one and its three masks are
// shorter). A file's palette and pixel data lie after them.
constexpr size_t BMP_HEADER_BYTES = 14 + 124;

constexpr uint32_t BMP_BI_RGB = 0;
constexpr uint32_t BMP_BI_RLE8 = 1;
constexpr uint32_t BMP_BI_RLE4 = 2;
constexpr uint32_t BMP_BI_BITFIELDS = 3;

// A file's layout as its headers give it, once checked.
struct BmpHeader {
    int width = 0;
    int height = 0;             // always positive; topDown says the row order
    bool topDown = false;
    int bitCount = 0;
    uint32_t compression = BMP_BI_RGB;
    uint32_t masks[3] = {0, 0, 0};   // red, green, blue, for 16 and 32 bits a pixel
    uint64_t paletteStart = 0;       // where the colour table begins in the file
    uint64_t paletteEntries = 0;     // its length in entries, as the header gives it
    unsigned paletteEntrySize = 4;   // 3 for the core header's entries
    uint64_t paletteEnd = 0;         // where the stored table ends: the data offset or the file's end
    uint64_t dataOffset = 0;
    // How much of the file decoding reads, from its start: through the last row's pixels
    // (and its padding, where the file holds it); for run-length data, at most four bytes a
    // pixel and a row and the end escape: no encoding needs more (the costliest step, a delta
    // escape, moves at least a pixel or a row in four bytes).
    uint64_t bytesUsed = 0;

    bool RunLength() const { return compression == BMP_BI_RLE8 || compression == BMP_BI_RLE4; }
};

// Checks a bitmap file of `fileSize` bytes by its headers: signature, header size, sides
// within BMP_MAX_SIDE and BMP_MAX_PIXELS, planes, bit count and compression, bit-field masks,
// offsets, and that the file is long enough for the pixel data the headers declare.
// `head` holds the file's first `headSize` bytes: at least min(fileSize, BMP_HEADER_BYTES)
// of them. Returns null and fills `header` when the file can be decoded; otherwise a short
// reason in English.
const char* CheckBmpHeader(const uint8_t* head, size_t headSize, uint64_t fileSize, BmpHeader* header);

}  // namespace platform

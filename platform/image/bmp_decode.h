// platform/image/bmp_decode.h -- Windows bitmap file bytes to 24-bit bottom-up DIB pixels
//
// A pure function over a byte buffer: no files, no GDI, no SDL, so that it can be unit-tested
// and fuzzed on its own. LoadImageA (platform/image_load.cpp) wraps its result as a DIB section.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/image/bmp_header.h"   // BMP_MAX_SIDE, BMP_MAX_PIXELS: what is decoded at all

namespace platform {

// A decoded picture in the layout of a 24-bit BI_RGB DIB section: rows bottom-up (the first
// row in memory is the bottom row of the picture), three bytes a pixel in the order blue,
// green, red, each row padded to a multiple of four bytes.
struct BmpImage {
    int width = 0;
    int height = 0;
    int stride = 0;           // bytes from one row to the next: width x 3 rounded up to 4
    uint8_t* bits = nullptr;  // allocated with calloc; the caller owns it and frees it
};

// Decodes a whole .bmp file held in memory (the 14-byte file header first). Called by
// LoadImageA and by the tests and the fuzz target. Never reads outside data[0, size), never
// writes outside the picture it allocates, and allocates only after checking that the file
// can hold the picture it claims (or, for run-length files, that it is within the bounds):
// CheckBmpHeader with the buffer's size as the file's.
// Returns null and fills `image` on success; on failure returns a short reason in English and
// leaves `image` empty (bits null).
const char* DecodeBmp(const uint8_t* data, size_t size, BmpImage* image);

}  // namespace platform

// platform/ports/linux/packed_pixels.h -- pictures put into displays of fewer than 32 bits a pixel: 8, 15, 16 or 24
//
// Internal to the SDL backend. A 16-bit display at --scale 4 has 16 times as many pixels as the
// picture: each picture pixel is converted once, to the display's own pixel value, and that value
// written as an N x N block, rather than converting every block pixel on its own.
#pragma once

#include "platform/gdi/gdi_objects.h"

#include <cstdint>

namespace platform {

// A display's pixel: 1 to 4 bytes, native byte order, and where each channel's bits sit. The
// value of each channel level is kept in a table: a level keeps its top bits (truncated, as a
// display of fewer bits shows it, and as SDL converts), moved to the channel's mask.
struct PackedLayout {
    int bytesPerPixel = 2;
    uint32_t red[256] = {};
    uint32_t green[256] = {};
    uint32_t blue[256] = {};
};

// The layout of a TrueColor pixel of 1 to 4 bytes with these channel masks (each a run of at
// most 8 bits), plus bits always set (an opaque alpha).
PackedLayout PackedLayoutFromMasks(int bytesPerPixel, uint32_t redMask, uint32_t greenMask, uint32_t blueMask,
                                   uint32_t alwaysSet = 0);

// A target of that layout: `pitch` bytes a row, width x height pixels.
struct PackedTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    const PackedLayout* layout = nullptr;
};

// Copies the rows [firstRow, endRow) of a 24-bit BGR picture into the target, each pixel a
// scale x scale block; whatever of the picture falls outside the target is left out.
void CopyBlocksPacked(const Surface& picture, const PackedTarget& target, int scale, int firstRow, int endRow);

}  // namespace platform

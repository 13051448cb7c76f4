// platform/ports/linux/packed_pixels.cpp -- pictures put into displays of fewer than 32 bits a pixel: 8, 15, 16 or 24

#include "platform/ports/linux/packed_pixels.h"

#include <cstring>

namespace {

// Each level 0-255 of one channel as its bits in the pixel: the top bits of the level, as many
// as the mask has, at the mask's place.
void FillChannel(uint32_t* table, uint32_t mask) {
    int shift = 0, bits = 0;
    if (mask != 0) {
        while (!(mask >> shift & 1)) ++shift;
        while (bits < 32 - shift && (mask >> (shift + bits) & 1)) ++bits;
    }
    for (uint32_t level = 0; level < 256; ++level) {
        if (bits == 0) {
            table[level] = 0;
        } else if (bits >= 8) {  // (not a packed display; the level fills the channel's top bits)
            table[level] = level << (shift + bits - 8);
        } else {
            table[level] = (level >> (8 - bits)) << shift;
        }
    }
}

template <typename Word>
void WriteRow(const uint8_t* in, int width, int scale, const platform::PackedLayout& f, uint8_t* out) {
    Word* words = reinterpret_cast<Word*>(out);
    for (int x = 0; x < width; ++x, in += 3) {
        const Word pixel = static_cast<Word>(f.blue[in[0]] | f.green[in[1]] | f.red[in[2]]);
        for (int i = 0; i < scale; ++i) words[x * scale + i] = pixel;
    }
}

// Three bytes a pixel, lowest first: the order a little-endian display and SDL's 24-bit
// surfaces both keep, the masks read as a 24-bit number.
void WriteRow24(const uint8_t* in, int width, int scale, const platform::PackedLayout& f, uint8_t* out) {
    for (int x = 0; x < width; ++x, in += 3) {
        const uint32_t pixel = f.blue[in[0]] | f.green[in[1]] | f.red[in[2]];
        for (int i = 0; i < scale; ++i, out += 3) {
            out[0] = static_cast<uint8_t>(pixel);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel >> 16);
        }
    }
}

}  // namespace

platform::PackedLayout platform::PackedLayoutFromMasks(int bytesPerPixel, uint32_t redMask, uint32_t greenMask,
                                                       uint32_t blueMask, uint32_t alwaysSet) {
    PackedLayout layout;
    layout.bytesPerPixel = bytesPerPixel;
    FillChannel(layout.red, redMask);
    FillChannel(layout.green, greenMask);
    FillChannel(layout.blue, blueMask);
    for (uint32_t& v : layout.red) v |= alwaysSet;
    return layout;
}

void platform::CopyBlocksPacked(const Surface& picture, const PackedTarget& target, int scale, int firstRow,
                                int endRow) {
    if (scale < 1 || target.pixels == nullptr || target.layout == nullptr) return;
    const PackedLayout& f = *target.layout;
    const int bytes = f.bytesPerPixel;
    if (bytes < 1 || bytes > 4) return;
    const int width = picture.width < target.width / scale ? picture.width : target.width / scale;
    const int height = picture.height < target.height / scale ? picture.height : target.height / scale;
    if (firstRow < 0) firstRow = 0;
    for (int y = firstRow; y < endRow && y < height; ++y) {
        const uint8_t* in = SurfaceRow(picture, y);
        uint8_t* blockRow = target.pixels + static_cast<ptrdiff_t>(y) * scale * target.pitch;
        switch (bytes) {
        case 1: WriteRow<uint8_t>(in, width, scale, f, blockRow); break;
        case 2: WriteRow<uint16_t>(in, width, scale, f, blockRow); break;
        case 3: WriteRow24(in, width, scale, f, blockRow); break;
        default: WriteRow<uint32_t>(in, width, scale, f, blockRow); break;
        }
        // The block's other rows are copies of its first.
        for (int i = 1; i < scale; ++i) {
            std::memcpy(blockRow + static_cast<ptrdiff_t>(i) * target.pitch, blockRow,
                        static_cast<size_t>(width) * scale * bytes);
        }
    }
}

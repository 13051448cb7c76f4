// platform/backend/present.cpp -- putting a finished picture up: which rows go up, and N x N copies

#include "platform/backend/present.h"

#include <cstring>

platform::RowBand platform::ShownPicture::TakeChanges(const Surface& picture, RowBand changed) {
    if (picture.width <= 0 || picture.height <= 0) return RowBand{};
    if (!known_ || picture.width != width_ || picture.height != height_) {
        known_ = true;
        width_ = picture.width;
        height_ = picture.height;
        return RowBand{0, picture.height};
    }
    if (changed.first < 0) changed.first = 0;
    if (changed.last > picture.height) changed.last = picture.height;
    return changed.first < changed.last ? changed : RowBand{};
}

namespace {

constexpr bool LITTLE_ENDIAN_WORDS = __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__;

// The three bytes at `in` (blue, green, red) and the one after, as one word: blue lowest.
uint32_t LoadWord(const uint8_t* in) {
    uint32_t word;
    std::memcpy(&word, in, 4);
    return word;
}

}  // namespace

void platform::CopyBlocks32(const Surface& picture, const Target32& target, int scale, int firstRow, int endRow) {
    if (scale < 1 || target.pixels == nullptr) return;
    const Pixel32Layout& f = target.layout;
    const int width = picture.width < target.width / scale ? picture.width : target.width / scale;
    const int height = picture.height < target.height / scale ? picture.height : target.height / scale;
    if (firstRow < 0) firstRow = 0;
    // The usual layouts take a pixel's three bytes as one word: blue low (X visuals) as it is,
    // red low (a web canvas) with red and blue swapped. Both become fast loops.
    const bool blueLow = LITTLE_ENDIAN_WORDS && f.blueShift == 0 && f.greenShift == 8 && f.redShift == 16;
    const bool redLow = LITTLE_ENDIAN_WORDS && f.redShift == 0 && f.greenShift == 8 && f.blueShift == 16;
    for (int y = firstRow; y < endRow && y < height; ++y) {
        const uint8_t* in = SurfaceRow(picture, y);
        uint8_t* blockRow = target.pixels + static_cast<ptrdiff_t>(y) * scale * target.pitch;
        uint32_t* out = reinterpret_cast<uint32_t*>(blockRow);
        int x = 0;
        if (blueLow || redLow) {
            for (; x + 1 < width; ++x, in += 3) {  // the row's last pixel below: no read past the row
                uint32_t word = LoadWord(in) & 0xFFFFFFu;
                if (redLow) word = (word >> 16) | (word & 0xFF00u) | ((word & 0xFFu) << 16);
                word |= f.alwaysSet;
                if (scale == 1) {
                    out[x] = word;
                } else {
                    for (int i = 0; i < scale; ++i) out[x * scale + i] = word;
                }
            }
        }
        for (; x < width; ++x, in += 3) {
            uint32_t pixel = uint32_t{in[2]} << f.redShift | uint32_t{in[1]} << f.greenShift |
                             uint32_t{in[0]} << f.blueShift | f.alwaysSet;
            for (int i = 0; i < scale; ++i) out[x * scale + i] = pixel;
        }
        // The block's other rows are copies of its first.
        for (int i = 1; i < scale; ++i) {
            std::memcpy(blockRow + static_cast<ptrdiff_t>(i) * target.pitch, blockRow,
                        static_cast<size_t>(width) * scale * 4);
        }
    }
}

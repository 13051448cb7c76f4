// platform/backend/present.h -- putting a finished picture up: which rows changed, and N x N copies
//
// Internal to platform/. Shared by the window backends, so that each one puts up only the rows
// that differ from what the window already shows (nothing at all for a still frame), and scales
// by whole factors the same way.
#pragma once

#include "platform/gdi/gdi_objects.h"

#include <cstdint>
#include <vector>

namespace platform {

// The rows [first, last) of a picture that differ from the one shown before; empty when none.
struct RowBand {
    int first = 0;
    int last = 0;
    bool Empty() const { return first == last; }
};

// A copy of the picture a window shows, to compare the next one with.
class ShownPicture {
public:
    // The window's content is no longer known (exposed, a new surface, a failed put): the next
    // picture goes up whole.
    void Forget() { rows_.clear(); }

    // The band of rows in which `picture` differs from the shown one; takes those rows in, as
    // the caller is about to put them up. The whole picture when nothing is known, and whenever
    // there is no memory for the copy (none is kept then).
    RowBand TakeChanges(const Surface& picture);

private:
    std::vector<uint8_t> rows_;  // width x 3 bytes a row, top-down
};

// Where the channels of a 32-bit target pixel sit (bit shifts in a native-endian word), and
// the bits always set (an opaque alpha).
struct Pixel32Layout {
    int redShift = 16;
    int greenShift = 8;
    int blueShift = 0;
    uint32_t alwaysSet = 0;
};

// A 32-bit target: `pitch` bytes a row, width x height pixels.
struct Target32 {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    Pixel32Layout layout;
};

// Copies the rows [firstRow, endRow) of a 24-bit BGR picture into the target, each pixel a
// scale x scale block; whatever of the picture falls outside the target is left out.
void CopyBlocks32(const Surface& picture, const Target32& target, int scale, int firstRow, int endRow);

}  // namespace platform

// platform/backend/present.h -- putting a finished picture up: which rows go up, and N x N copies
//
// Internal to platform/. Shared by the window backends, so that each one puts up only the rows
// that differ from what the window already shows (nothing at all for a still frame), and scales
// by whole factors the same way. Which rows differ is found where the picture is painted: the
// window buffer compares each row as BitBlt copies it in (platform/gdi), so no backend keeps a
// copy of the picture or compares it again.
#pragma once

#include "platform/gdi/gdi_objects.h"

#include <cstdint>

namespace platform {

// What a backend knows of the picture its window shows.
class ShownPicture {
public:
    // The window's content is no longer known (exposed, a new surface, a failed put): the next
    // picture goes up whole.
    void Forget() { known_ = false; }

    // The rows of `picture` to put up, given the rows `changed` since the last one: those, or
    // the whole picture when the window's content is not known or its size changed. The caller
    // is about to put them up.
    RowBand TakeChanges(const Surface& picture, RowBand changed);

private:
    bool known_ = false;
    int width_ = 0;
    int height_ = 0;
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

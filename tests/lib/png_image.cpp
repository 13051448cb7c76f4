// tests/lib/png_image.cpp -- PNG files read and written with libpng's simplified API, and difference pictures
#include "tests/lib/png_image.h"

#include <png.h>

#include <cstring>

namespace test_pictures {

bool ReadPng(const std::string& path, Picture* out, std::string* error, Order order) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    // The format has to be set between the two read calls: PNG_IMAGE_SIZE below depends on it, and
    // libpng converts grey, palette or 16-bit files to it, three bytes a pixel.
    png.format = order == Order::Rgb ? PNG_FORMAT_RGB : PNG_FORMAT_BGR;
    out->width = int(png.width);
    out->height = int(png.height);
    out->pixels.resize(PNG_IMAGE_SIZE(png));
    // Row stride 0 means packed rows, top first, as Picture::At expects. On failure here `out`
    // already has the new size.
    if (!png_image_finish_read(&png, nullptr, out->pixels.data(), 0, nullptr)) {
        *error = "cannot read " + path + ": " + png.message;
        return false;
    }
    return true;
}

// Pixels must be in RGB order and fill width * height * 3 bytes; nothing here checks the length.
bool WritePng(const std::string& path, const Picture& picture) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = unsigned(picture.width);
    png.height = unsigned(picture.height);
    png.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&png, path.c_str(), 0, picture.pixels.data(), 0, nullptr) != 0;
}

Picture DarkenedForDiff(const Picture& expected) {
    Picture diff = expected;
    // White 255 becomes 85, so a marked pixel's red of 255 stands out.
    for (uint8_t& channel : diff.pixels) channel = uint8_t(channel / 3);
    return diff;
}

void MarkDiffering(Picture* diff, int x, int y) {
    uint8_t* p = diff->At(x, y);
    p[0] = 255, p[1] = 0, p[2] = 0;
}

// Both pictures need the same size and channel order, since only `expected` bounds the loops.
Difference Compare(const Picture& expected, const Picture& actual) {
    Difference result;
    result.diff = DarkenedForDiff(expected);
    for (int y = 0; y < expected.height; ++y) {
        for (int x = 0; x < expected.width; ++x) {
            if (std::memcmp(expected.At(x, y), actual.At(x, y), 3) == 0) continue;
            // The old count is tested, so only the first difference in row order is kept; equal
            // pictures leave -1, -1.
            if (result.pixels++ == 0) result.firstX = x, result.firstY = y;
            MarkDiffering(&result.diff, x, y);
        }
    }
    return result;
}

}  // namespace test_pictures

// tests/lib/png_image.h -- pictures as the tests keep them: PNG files read and written, and the picture of what differs
//
// One way for every test that compares pictures: a failing comparison of <name> leaves
// <name>-diff.png (the expected picture darkened to a third, each differing pixel red), and
// where the actual picture is not already a file, <name>-actual.png beside it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test_pictures {

enum class Order { Rgb, Bgr };

// Top-down rows of three bytes a pixel, no padding.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* At(int x, int y) const { return &pixels[3 * (size_t(y) * width + x)]; }
    uint8_t* At(int x, int y) { return &pixels[3 * (size_t(y) * width + x)]; }
};

// Reads a PNG file in the given channel order; false with `error` set (the file and why).
bool ReadPng(const std::string& path, Picture* out, std::string* error, Order order = Order::Rgb);
// Writes a picture in RGB order; false when the file cannot be written.
bool WritePng(const std::string& path, const Picture& picture);

// The start of a difference picture: `expected` darkened to a third. MarkDiffering paints one
// pixel of it red.
Picture DarkenedForDiff(const Picture& expected);
void MarkDiffering(Picture* diff, int x, int y);

// The pixels in which two pictures of the same size differ, and the difference picture.
struct Difference {
    long pixels = 0;
    int firstX = -1;
    int firstY = -1;
    Picture diff;
};
Difference Compare(const Picture& expected, const Picture& actual);

// The names a failing comparison of `base` (a path without ".png") leaves.
inline std::string DiffPath(const std::string& base) { return base + "-diff.png"; }
inline std::string ActualPath(const std::string& base) { return base + "-actual.png"; }

}  // namespace test_pictures

// tests/e2e/window_pixels.cpp -- a window's pixels as the display holds them, written as a PPM, and how many bits each channel has
//
//     window_pixels WINDOW OUT.ppm
//
// Prints "RED GREEN BLUE", the bits of each channel, and writes the window's content with each
// channel's value placed in the top bits of a byte (the bits below zero). A TrueColor pixel is
// read through its visual's masks, not through a colour map: a screenshot tool that asks the
// window's own map gets, from Xvfb, 16-bit blacks of (8, 0, 8). A PseudoColor or DirectColor
// pixel is what the window's colour map says, cut to 3-3-2 or to the visual's channel bits.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

namespace {

int Shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask >> s & 1)) ++s;
    return s;
}

int Bits(unsigned long mask) {
    int n = 0;
    for (; mask; mask >>= 1) n += mask & 1;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: window_pixels WINDOW OUT.ppm\n");
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "window_pixels: no display\n");
        return 1;
    }
    const Window window = std::strtoul(argv[1], nullptr, 0);
    XWindowAttributes a;
    if (!XGetWindowAttributes(display, window, &a)) return 1;
    XImage* image = XGetImage(display, window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (image == nullptr) return 1;
    const Visual* v = a.visual;
    const unsigned long masks[3] = {v->red_mask, v->green_mask, v->blue_mask};
    int bits[3];
    const bool mapped = v->c_class != TrueColor && v->c_class != StaticColor;
    for (int c = 0; c < 3; ++c) bits[c] = v->c_class == PseudoColor ? (c == 2 ? 2 : 3) : Bits(masks[c]);
    std::vector<unsigned char> rgb(static_cast<size_t>(a.width) * a.height * 3);
    std::unordered_map<unsigned long, XColor> looked;  // one request a colour, not a pixel
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            const unsigned long pixel = XGetPixel(image, x, y);
            unsigned char* out = &rgb[(static_cast<size_t>(y) * a.width + x) * 3];
            if (mapped) {
                auto [it, fresh] = looked.try_emplace(pixel);
                XColor& colour = it->second;
                if (fresh) {
                    colour.pixel = pixel;
                    XQueryColor(display, a.colormap, &colour);
                }
                const unsigned short levels[3] = {colour.red, colour.green, colour.blue};
                for (int c = 0; c < 3; ++c) out[c] = static_cast<unsigned char>((levels[c] >> (16 - bits[c])) << (8 - bits[c]));
            } else {
                for (int c = 0; c < 3; ++c) {
                    const unsigned long value = (pixel & masks[c]) >> Shift(masks[c]);
                    out[c] = static_cast<unsigned char>(bits[c] >= 8 ? value >> (bits[c] - 8) : value << (8 - bits[c]));
                }
            }
        }
    }
    FILE* f = std::fopen(argv[2], "wb");
    if (f == nullptr) return 1;
    std::fprintf(f, "P6\n%d %d\n255\n", a.width, a.height);
    std::fwrite(rgb.data(), 1, rgb.size(), f);
    std::fclose(f);
    std::printf("%d %d %d\n", bits[0], bits[1], bits[2]);
    XDestroyImage(image);
    XCloseDisplay(display);
    return 0;
}

// platform/ports/linux/sdl_icon.cpp -- the SDL backend's window icon: the game's icon at its small sizes, from PNGs built into the program
//
// On X11 the window gets _NET_WM_ICON with every size built in (16 to 64 px), so that a window
// manager or task bar picks the one it draws best; SDL_SetWindowIcon would give it one size only.
// Elsewhere SDL gets the largest. Decoded once a window (libpng); a failure leaves the window
// without an icon, as a window manager then shows its own.

#include "platform/ports/linux/sdl_backend.h"

#include <SDL.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <png.h>

#include <cstring>
#include <new>
#include <vector>

using namespace platform::sdl;

namespace {

struct Rgba {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // red, green, blue, alpha; straight (not premultiplied) alpha
};

bool Decode(const EmbeddedPng& png, Rgba& out) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.bytes, png.size)) return false;
    image.format = PNG_FORMAT_RGBA;
    try {
        out.pixels.resize(PNG_IMAGE_SIZE(image));
    } catch (const std::bad_alloc&) {
        png_image_free(&image);
        return false;
    }
    if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return false;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    return true;
}

// _NET_WM_ICON: for each image its width, its height, then its pixels row by row, each
// 0xAARRGGBB; format-32 data is passed to Xlib as longs, whatever a long's size.
bool SetX11Icon(Display* display, Window window) {
    std::vector<unsigned long> data;
    try {
        for (int i = 0; i < WINDOW_ICON_PNG_COUNT; ++i) {
            Rgba icon;
            if (!Decode(WINDOW_ICON_PNGS[i], icon)) continue;
            data.push_back(static_cast<unsigned long>(icon.width));
            data.push_back(static_cast<unsigned long>(icon.height));
            for (size_t p = 0; p + 3 < icon.pixels.size(); p += 4) {
                const uint8_t* c = &icon.pixels[p];
                data.push_back(static_cast<unsigned long>(c[3]) << 24 | static_cast<unsigned long>(c[0]) << 16 |
                               static_cast<unsigned long>(c[1]) << 8 | c[2]);
            }
        }
    } catch (const std::bad_alloc&) {
        return false;
    }
    if (data.empty()) return false;
    Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()), static_cast<int>(data.size()));
    return true;
}

void SetSdlIcon(SDL_Window* window) {
    Rgba icon;
    if (WINDOW_ICON_PNG_COUNT == 0 || !Decode(WINDOW_ICON_PNGS[WINDOW_ICON_PNG_COUNT - 1], icon)) return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                              icon.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (surface == nullptr) return;
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
}

}  // namespace

void platform::sdl::SetIcon(SDL_Window* window, Window x11Window) {
    if (x11Display != nullptr && x11Window != 0) {
        SetX11Icon(x11Display, x11Window);
    } else {
        SetSdlIcon(window);
    }
}

// platform/ports/linux/sdl_present.cpp -- the SDL backend's presenting: the game's picture onto the window surface
//
// The picture goes to the window surface (SDL_UpdateWindowSurface), which never waits for the
// vertical retrace. Only the rows that changed are converted to the display's pixels, once each,
// and written as N x N blocks: a 32-bit surface as words (present.cpp), a 15-, 16- or 24-bit one
// through a table of the display's values (packed_pixels.cpp). An 8-bit X display, on which SDL
// has no window surface, gets the picture through Xlib: the same conversion into an image of the
// window's own visual, put up with XPutImage.

#include "platform/ports/linux/packed_pixels.h"
#include "platform/ports/linux/sdl_backend.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <new>

using namespace platform::sdl;
using platform::NativeWindow;

// A window's picture on an X display SDL draws no surface for (sdl_backend.h).
struct platform::sdl::XlibPicture {
    XImage* image = nullptr;  // the window's size, in its visual; owns its pixels
    GC gc = nullptr;
    platform::PackedLayout layout;
};

namespace {

// A 32-bit window surface as the shared copying code sees it.
platform::Target32 SurfaceTarget(SDL_Surface* target) {
    const SDL_PixelFormat* f = target->format;
    platform::Target32 out;
    out.pixels = static_cast<uint8_t*>(target->pixels);
    out.pitch = target->pitch;
    out.width = target->w;
    out.height = target->h;
    out.layout = platform::Pixel32Layout{f->Rshift, f->Gshift, f->Bshift, f->Amask};
    return out;
}

// Called by BackendPresent when neither SDL nor Xlib can give a window a picture (no memory for
// it, as a rule, or a display of a kind neither draws on): one line saying so, and exit code 1,
// as for a program that cannot start.
[[noreturn]] void EndWithoutSurface() {
    std::fprintf(stderr, "nubirateo: cannot get the game window's picture (%s)\n", SDL_GetError());
    std::exit(1);
}

// An 8-bit PseudoColor visual shows what its colour map says: a map of its own, whose entry
// RRRGGGBB holds that colour, makes the visual a 3-3-2 TrueColor one for the conversion.
Colormap ColourCube(Display* display, Window window, Visual* visual) {
    Colormap colormap = XCreateColormap(display, window, visual, AllocAll);
    XColor colours[256];
    for (int i = 0; i < 256; ++i) {
        colours[i].pixel = static_cast<unsigned long>(i);
        colours[i].red = static_cast<unsigned short>((i >> 5) * 65535 / 7);
        colours[i].green = static_cast<unsigned short>((i >> 2 & 7) * 65535 / 7);
        colours[i].blue = static_cast<unsigned short>((i & 3) * 65535 / 3);
        colours[i].flags = DoRed | DoGreen | DoBlue;
    }
    XStoreColors(display, colormap, colours, 256);
    XSetWindowColormap(display, window, colormap);
    return colormap;
}

// A DirectColor visual looks each channel up in a map of its own: a map whose every channel
// climbs evenly from black to full makes it show its bits as TrueColor does.
Colormap ColourRamps(Display* display, Window window, Visual* visual) {
    Colormap colormap = XCreateColormap(display, window, visual, AllocAll);
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    const char flags[3] = {DoRed, DoGreen, DoBlue};
    for (int c = 0; c < 3; ++c) {
        if (masks[c] == 0) continue;
        int shift = 0;
        while (!(masks[c] >> shift & 1)) ++shift;
        const unsigned long top = masks[c] >> shift;  // the channel's largest value
        for (unsigned long i = 0; i <= top && i < 4096; ++i) {
            XColor colour = {};
            colour.pixel = i << shift;
            const unsigned short level = static_cast<unsigned short>(i * 65535 / top);
            colour.red = colour.green = colour.blue = level;
            colour.flags = flags[c];
            XStoreColor(display, colormap, &colour);
        }
    }
    XSetWindowColormap(display, window, colormap);
    return colormap;
}

void FreeXlibPicture(XlibPicture* p) {
    if (p == nullptr) return;
    if (p->image != nullptr) XDestroyImage(p->image);
    if (p->gc != nullptr) XFreeGC(x11Display, p->gc);
    delete p;
}

// The picture of a window on a TrueColor or DirectColor visual of any depth, or an 8-bit
// PseudoColor one; null (SDL's error set) on any other visual or without memory.
XlibPicture* MakeXlibPicture(const NativeWindow& w) {
    XWindowAttributes attributes;
    if (x11Display == nullptr || w.x11Window == 0 || !XGetWindowAttributes(x11Display, w.x11Window, &attributes)) {
        return nullptr;
    }
    Visual* visual = attributes.visual;
    unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    const bool cube = visual->c_class == PseudoColor && attributes.depth == 8;
    if (!cube && visual->c_class != TrueColor && visual->c_class != DirectColor) {
        SDL_SetError("the window's visual (class %d, depth %d) is neither TrueColor, DirectColor nor 8-bit PseudoColor",
                     visual->c_class, attributes.depth);
        return nullptr;
    }
    XlibPicture* p = new (std::nothrow) XlibPicture;
    if (p == nullptr) {
        SDL_OutOfMemory();
        return nullptr;
    }
    const int width = w.width * w.scale, height = w.height * w.scale;
    p->image = XCreateImage(x11Display, visual, static_cast<unsigned>(attributes.depth), ZPixmap, 0, nullptr,
                            static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (p->image != nullptr) {
        p->image->data = static_cast<char*>(std::calloc(static_cast<size_t>(p->image->bytes_per_line), height));
    }
    if (p->image == nullptr || p->image->data == nullptr || p->image->bits_per_pixel % 8 != 0 ||
        p->image->bits_per_pixel > 32) {
        SDL_SetError("no image of %d x %d pixels for the window", width, height);
        FreeXlibPicture(p);
        return nullptr;
    }
    // Written in this machine's byte order; Xlib turns it into the server's.
    p->image->byte_order = SDL_BYTEORDER == SDL_BIG_ENDIAN ? MSBFirst : LSBFirst;
    p->gc = XCreateGC(x11Display, w.x11Window, 0, nullptr);
    if (cube) {  // (the colour map OwnColours made)
        masks[0] = 0xE0;
        masks[1] = 0x1C;
        masks[2] = 0x03;
    }
    p->layout = platform::PackedLayoutFromMasks(p->image->bits_per_pixel / 8, static_cast<uint32_t>(masks[0]),
                                                static_cast<uint32_t>(masks[1]), static_cast<uint32_t>(masks[2]));
    return p;
}

// A window on a visual that looks its colours up gets a colour map of its own, before its first
// picture: SDL gives a DirectColor window one whose ramps are wrong for channels of unequal
// bits (on a 5-6-5 display black shows as (8, 0, 8)), and an 8-bit PseudoColor one none it
// could draw with.
void OwnColours(NativeWindow& w) {
    w.coloursOwned = true;
    XWindowAttributes attributes;
    if (x11Display == nullptr || w.x11Window == 0 || !XGetWindowAttributes(x11Display, w.x11Window, &attributes)) {
        return;
    }
    if (attributes.visual->c_class == DirectColor) {
        w.colormap = ColourRamps(x11Display, w.x11Window, attributes.visual);
    } else if (attributes.visual->c_class == PseudoColor && attributes.depth == 8) {
        w.colormap = ColourCube(x11Display, w.x11Window, attributes.visual);
    }
}

void PresentXlib(NativeWindow* native, const platform::Surface& picture, int first, int last) {
    XlibPicture& p = *native->xlib;
    platform::PackedTarget target{reinterpret_cast<uint8_t*>(p.image->data), p.image->bytes_per_line,
                                  p.image->width, p.image->height, &p.layout};
    platform::CopyBlocksPacked(picture, target, native->scale, first, last);
    // Only what the image holds: a request past its edges is an X error, which ends the program.
    const int s = native->scale;
    const int top = first * s < p.image->height ? first * s : p.image->height;
    const int bottom = last * s < p.image->height ? last * s : p.image->height;
    const int width = picture.width * s < p.image->width ? picture.width * s : p.image->width;
    if (bottom > top && width > 0) {
        XPutImage(x11Display, native->x11Window, p.gc, p.image, 0, top, 0, top, static_cast<unsigned>(width),
                  static_cast<unsigned>(bottom - top));
    }
    XFlush(x11Display);  // the idle wait sleeps next: the picture must be on its way
}

}  // namespace

void platform::sdl::ForgetPicture(NativeWindow* native) {
    FreeXlibPicture(native->xlib);
    native->xlib = nullptr;
    if (native->colormap != 0) XFreeColormap(x11Display, native->colormap);
    native->colormap = 0;
}

// Puts only the rows that differ from the picture the window already shows; nothing at all
// when none does. Anything that may have lost the window's content (an expose, a new window
// surface) makes the next picture go up whole. A window whose surface cannot be had can show
// nothing at all: the program ends, as when the display connection is lost.
void platform::BackendPresent(NativeWindow* native, const Surface& picture) {
    connectionQuiet = false;  // replies to our requests may bring events along
    if (!native->coloursOwned) OwnColours(*native);
    SDL_Surface* target = native->xlib == nullptr ? SDL_GetWindowSurface(native->window) : nullptr;
    if (target == nullptr && native->xlib == nullptr) {
        // SDL draws on no display of 8 bits: Xlib does, when the window is on X11.
        native->xlib = MakeXlibPicture(*native);
        if (native->xlib == nullptr) EndWithoutSurface();
        native->shown.Forget();
    }
    if (target != nullptr && target != native->shownOn) native->shown.Forget();
    RowBand changed = native->shown.TakeChanges(picture);
    if (changed.Empty()) return;
    const int first = changed.first, last = changed.last;
    if (native->xlib != nullptr) {
        PresentXlib(native, picture, first, last);
        return;
    }
    if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        native->shown.Forget();  // nothing went up: the next picture goes up whole
        return;
    }
    const SDL_PixelFormat* f = target->format;
    if (f->BytesPerPixel == 4) {
        CopyBlocks32(picture, SurfaceTarget(target), native->scale, first, last);
    } else {
        // 15, 16 or 24 bits: the layout is worked out once for each new surface.
        if (target != native->shownOn) {
            native->packed = PackedLayoutFromMasks(f->BytesPerPixel, f->Rmask, f->Gmask, f->Bmask, f->Amask);
        }
        PackedTarget packed{static_cast<uint8_t*>(target->pixels), target->pitch, target->w, target->h, &native->packed};
        CopyBlocksPacked(picture, packed, native->scale, first, last);
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    SDL_Rect band = {0, first * native->scale, picture.width * native->scale, (last - first) * native->scale};
    SDL_UpdateWindowSurfaceRects(native->window, &band, 1);
    native->shownOn = target;
}

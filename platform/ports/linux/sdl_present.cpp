// platform/ports/linux/sdl_present.cpp -- the SDL backend's presenting: the game's picture onto the window surface
//
// The picture goes to the window surface (SDL_UpdateWindowSurface), which never waits for the
// vertical retrace.

#include "platform/ports/linux/sdl_backend.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>

using namespace platform::sdl;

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

// Called by BackendPresent when SDL cannot give a window its surface (no memory for it, as a
// rule): one line saying so, and exit code 1, as for a program that cannot start.
[[noreturn]] void EndWithoutSurface() {
    std::fprintf(stderr, "nubirateo: cannot get the game window's picture (%s)\n", SDL_GetError());
    std::exit(1);
}

}  // namespace

// Puts only the rows that differ from the picture the window already shows; nothing at all
// when none does. Anything that may have lost the window's content (an expose, a new window
// surface) makes the next picture go up whole. A window whose surface cannot be had can show
// nothing at all: the program ends, as when the display connection is lost.
void platform::BackendPresent(NativeWindow* native, const Surface& picture) {
    connectionQuiet = false;  // replies to our requests may bring events along
    SDL_Surface* target = SDL_GetWindowSurface(native->window);
    if (target == nullptr) EndWithoutSurface();
    if (target != native->shownOn) native->shown.Forget();
    RowBand changed = native->shown.TakeChanges(picture);
    if (changed.Empty()) return;
    int first = changed.first, last = changed.last;
    if (target->format->BytesPerPixel != 4) {
        // Rare visuals: SDL converts (and stretches, nearest neighbour) the whole picture.
        first = 0;
        last = picture.height;
        SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(SurfaceRow(picture, 0), picture.width,
                                                                  picture.height, 24, picture.stride,
                                                                  SDL_PIXELFORMAT_BGR24);
        SDL_Rect area = {0, 0, picture.width * native->scale, picture.height * native->scale};
        if (source == nullptr || SDL_BlitScaled(source, nullptr, target, &area) != 0) native->shown.Forget();
        SDL_FreeSurface(source);
    } else if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) {
        native->shown.Forget();  // nothing went up: the next picture goes up whole
        return;
    } else {
        CopyBlocks32(picture, SurfaceTarget(target), native->scale, first, last);
        if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
    }
    SDL_Rect band = {0, first * native->scale, picture.width * native->scale, (last - first) * native->scale};
    SDL_UpdateWindowSurfaceRects(native->window, &band, 1);
    native->shownOn = target;
}

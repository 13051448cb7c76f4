// platform/text/glyph_cache.h -- loaded FreeType faces and their rendered glyphs
//
// Internal to platform/. The game makes a new font for nearly every line of every frame, so
// faces stay loaded for the whole run and each glyph is rendered once per face, size, style
// and code point; later draws only mix the stored levels into the surface.
#pragma once

#include <cstdint>
#include <string>

namespace platform {

// The levels of a glyph's pixels run from 0 (no ink) to this (the text colour), seventeen in
// all, as GDI's greyscale glyphs have them.
constexpr uint8_t GLYPH_FULL_LEVEL = 16;

// A rendered glyph: one level a pixel, `width` x `rows`, rows packed without padding.
struct Glyph {
    int left = 0;      // from the pen position to the first column
    int top = 0;       // from the baseline up to the first row
    int width = 0;
    int rows = 0;
    int advance = 0;   // pixels to the next pen position
    const uint8_t* levels = nullptr;
};

// Design metrics of a face, in font units.
struct FaceMetrics {
    int unitsPerEm = 0;
    int winAscent = 0;    // above the baseline, as the character cell counts it
    int winDescent = 0;   // below the baseline
    int emBoxTop = -1;    // where the face's em box, as its typographic ascender and descender
                          // span it, ends above the baseline; -1 when they span more or less
    int halfWidth = 0;    // a monospaced face's half-width cell (its average width); 0 otherwise
};

// Style bits of a glyph request.
constexpr unsigned GLYPH_BOLD = 1;
constexpr unsigned GLYPH_ITALIC = 2;

// Loads the face once and returns its number, or -1 when FreeType cannot open it.
int OpenFace(const std::string& path, int index);

FaceMetrics GetFaceMetrics(int face);

// The glyph of a code point at an em of `pixels`; a code point the face lacks gives the
// face's default glyph. Null only when the face cannot render at all. The glyph stays valid
// until the next call (the cache may start over, and with it off there is one scratch glyph).
const Glyph* GetGlyph(int face, int pixels, unsigned style, char32_t codePoint);

// Off: every glyph is rendered afresh on each request (faces and sizes stay loaded).
void SetGlyphCacheEnabled(bool enabled);

}  // namespace platform

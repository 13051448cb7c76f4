// platform/text/text.cpp -- CreateFontA and TextOutA on FreeType
//
// A font handle only records what CreateFontA was asked for; the face file, the em in pixels,
// the cell height and the ascent are worked out the first time the font is drawn with, and
// kept per (face name, height, style) for the rest of the run, so that creating and deleting
// a font for every line, as the game does, costs a table look-up. Glyphs come from the glyph
// cache as GDI's 17 levels; drawing looks each pixel's new bytes up in a table of the text colour.
#include "platform/text/codepage.h"
#include "platform/text/cp932_reading.h"
#include "platform/text/font_lookup.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/text/glyph_cache.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <unordered_map>

namespace {

// Height 0 asks for the default size: a 16-pixel cell, as the system's own text.
constexpr int DEFAULT_CELL_HEIGHT = 16;
// Cells and ems beyond this are drawn at this size: larger only exhausts memory.
constexpr int MAX_PIXELS = 2048;
// The MS faces have no internal leading: the em is the whole cell, and their em box fills it,
// 220 of their 256 units above the baseline (86%). Their IPA substitutes are drawn with their
// own em box on that same cell: IPA puts 1802 of 2048 units of it above the baseline (88%), and
// with the MS proportion its tallest kana and kanji would stand out of the cell by 2% of an em.
constexpr int MS_ASCENT_UNITS = 220;
constexpr int MS_EM_UNITS = 256;

// How a font draws, resolved on first use.
struct FontInstance {
    int lookupGeneration = -1;
    int face = -1;           // glyph_cache face number; -1: no usable font, draws nothing
    int emPixels = 0;
    int cellHeight = 0;
    int ascent = 0;
    unsigned style = 0;
};

struct TextState {
    std::unordered_map<std::string, FontInstance> instances;   // nodes never move
    int lookupGeneration = 0;
};

TextState& State() {
    static TextState state;
    return state;
}

// GDI takes a weight to the nearest hundred: from 551 on it asks for semibold or heavier, which
// a face with no bold of its own (the faces the game names) gets by emboldening its regular.
constexpr int LAST_REGULAR_WEIGHT = 550;

bool WantsBold(const platform::FontData* font) { return font && font->weight > LAST_REGULAR_WEIGHT; }

int ClampPixels(int64_t pixels) { return int(std::clamp<int64_t>(pixels, 1, MAX_PIXELS)); }

int64_t RoundedRatio(int64_t value, int64_t numerator, int64_t denominator) {
    return (value * numerator + denominator / 2) / denominator;
}

// Called by InstanceFor on a font's first draw: which face file, and the em, cell and ascent in
// pixels that the requested height gives in it.
void Resolve(const platform::FontData* font, FontInstance& instance) {
    const char* faceName = font ? font->face : "";
    int64_t height = font ? font->height : 0;
    if (height == 0) height = DEFAULT_CELL_HEIGHT;
    const platform::FaceChoice& choice = platform::LookupFace(faceName);
    instance.face = choice.path.empty() ? -1 : platform::OpenFace(choice.path, choice.index);
    if (choice.noInternalLeading || instance.face < 0) {
        instance.cellHeight = ClampPixels(height < 0 ? -height : height);
        instance.emPixels = instance.cellHeight;
        platform::FaceMetrics m = platform::GetFaceMetrics(instance.face);
        instance.ascent = m.emBoxTop > 0 ? int(RoundedRatio(instance.cellHeight, m.emBoxTop, m.unitsPerEm))
                                         : int(RoundedRatio(instance.cellHeight, MS_ASCENT_UNITS, MS_EM_UNITS));
    } else {
        // Positive heights are cell heights (ascent + descent), negative ones em heights.
        platform::FaceMetrics m = platform::GetFaceMetrics(instance.face);
        int64_t cellUnits = m.winAscent + m.winDescent;
        if (height > 0) {
            instance.cellHeight = ClampPixels(height);
            instance.emPixels = ClampPixels(RoundedRatio(height, m.unitsPerEm, cellUnits));
            instance.ascent = int(RoundedRatio(instance.cellHeight, m.winAscent, cellUnits));
        } else {
            instance.emPixels = ClampPixels(-height);
            instance.cellHeight = ClampPixels(RoundedRatio(instance.emPixels, cellUnits, m.unitsPerEm));
            instance.ascent = int(RoundedRatio(instance.emPixels, m.winAscent, m.unitsPerEm));
        }
    }
    instance.style = 0;
    if (WantsBold(font)) instance.style |= platform::GLYPH_BOLD;
    if (font && font->italic) instance.style |= platform::GLYPH_ITALIC;
    instance.lookupGeneration = State().lookupGeneration;
}

// Called by TextOutA: the resolved form of a font, remembered in the font object itself so that
// later lines in the same font skip even the look-up (null: no font; the default one is used).
FontInstance& InstanceFor(platform::FontData* font) {
    TextState& s = State();
    if (font && font->rendering) {
        FontInstance& known = *static_cast<FontInstance*>(font->rendering);
        if (known.lookupGeneration == s.lookupGeneration) return known;
    }
    std::string key = font ? font->face : "";
    key += '\0';
    key += std::to_string(font ? font->height : 0);
    key += WantsBold(font) ? 'b' : 'n';
    key += font && font->italic ? 'i' : 'r';
    FontInstance& instance = s.instances[key];
    if (instance.lookupGeneration != s.lookupGeneration) Resolve(font, instance);
    if (font) font->rendering = &instance;
    return instance;
}

// What a glyph pixel of each level makes of a surface byte, for one text colour: out[c][k][d] is
// byte d of channel c (blue, green, red) under a pixel of level k.
struct InkTable {
    COLORREF color = CLR_INVALID;
    uint8_t out[3][platform::GLYPH_FULL_LEVEL + 1][256];
};

// GDI's greyscale text puts its levels through a gamma of about 2.3 before it mixes text and
// surface, per channel. Where the text is brighter than the surface the text gets this weight
// out of 255; where it is darker the surface keeps the weight of the opposite level
// (SURFACE_WEIGHT_DARK[k] = TEXT_WEIGHT[16 - k], with level 1 kept there), so that thin strokes
// look equally heavy either way. Levels 0 and 1 leave the byte. Measured against the Windows
// build under Wine, exactly for text or surface at 0 or 255 (all the game draws).
constexpr uint8_t TEXT_WEIGHT[platform::GLYPH_FULL_LEVEL + 1] = {0,   0,   104, 124, 140, 154, 167, 178, 189,
                                                                 199, 208, 217, 225, 233, 240, 248, 255};
constexpr uint8_t SURFACE_WEIGHT_DARK[platform::GLYPH_FULL_LEVEL + 1] = {255, 255, 240, 233, 225, 217, 208, 199, 189,
                                                                         178, 167, 154, 140, 124, 104, 77,  0};

// One byte of text colour t over surface byte d at level k.
uint8_t MixLevel(int t, int d, int k) {
    if (k < 2 || t == d) return uint8_t(d);
    if (t > d) {
        int w = TEXT_WEIGHT[k];
        return uint8_t(d + t * w / 255 - d * w / 255);
    }
    int w = SURFACE_WEIGHT_DARK[k];
    return uint8_t(d * w / 255 + t * (255 - w) / 255);
}

// Called by TextOutA: the mixing table of a text colour, from a few kept for the colours in use
// (the game draws in three).
const InkTable& InkTableFor(COLORREF color) {
    static InkTable tables[4];
    static unsigned next = 0;
    for (const InkTable& t : tables) {
        if (t.color == color) return t;
    }
    InkTable& t = tables[next++ % 4];
    const int text[3] = {GetBValue(color), GetGValue(color), GetRValue(color)};
    for (int c = 0; c < 3; ++c)
        for (int k = 0; k <= platform::GLYPH_FULL_LEVEL; ++k)
            for (int d = 0; d < 256; ++d) t.out[c][k][d] = MixLevel(text[c], d, k);
    t.color = color;
    return t;
}

// Everything one TextOutA draws with.
struct Pen {
    const platform::Surface* surface;
    const FontInstance* font;
    const InkTable* ink;
    int64_t x;
    int64_t top;
};

// Mixes one glyph into the destination, clipped to the surface and, as Windows clips glyphs to
// the font's ascent and descent, to the rows of the cell: the full level gives exactly the text
// colour, levels 0 and 1 leave the pixel as it was.
void DrawGlyph(const Pen& pen, const platform::Glyph& g) {
    const platform::Surface& s = *pen.surface;
    int64_t left = pen.x + g.left;
    int64_t top = pen.top + pen.font->ascent - g.top;
    int64_t clipTop = std::max<int64_t>(0, pen.top);
    int64_t clipBottom = std::min<int64_t>(s.height, pen.top + pen.font->cellHeight);
    int64_t colFirst = std::max<int64_t>(0, -left), colEnd = std::min<int64_t>(g.width, s.width - left);
    int64_t rowFirst = std::max<int64_t>(0, clipTop - top), rowEnd = std::min<int64_t>(g.rows, clipBottom - top);
    if (colFirst >= colEnd) return;
    const auto& out = pen.ink->out;
    for (int64_t row = rowFirst; row < rowEnd; ++row) {
        const uint8_t* level = g.levels + row * g.width;
        uint8_t* pixel = platform::SurfaceRow(s, int(top + row)) + 3 * (left + colFirst);
        for (int64_t col = colFirst; col < colEnd; ++col) {
            unsigned k = level[col];
            if (k < 2) continue;
            uint8_t* p = pixel + 3 * (col - colFirst);
            p[0] = out[0][k][p[0]];
            p[1] = out[1][k][p[1]];
            p[2] = out[2][k][p[2]];
        }
    }
}

// OPAQUE mode: the cells from x to x + width are filled with the background colour first.
void FillCells(const Pen& pen, int64_t width) {
    const platform::Surface& s = *pen.surface;
    int64_t colFirst = std::max<int64_t>(0, pen.x), colEnd = std::min<int64_t>(s.width, pen.x + width);
    int64_t rowFirst = std::max<int64_t>(0, pen.top);
    int64_t rowEnd = std::min<int64_t>(s.height, pen.top + pen.font->cellHeight);
    if (colFirst >= colEnd) return;
    for (int64_t row = rowFirst; row < rowEnd; ++row) {
        std::memset(platform::SurfaceRow(s, int(row)) + 3 * colFirst, 0xFF, size_t(3 * (colEnd - colFirst)));
    }
}

// Bytes of the next piece of text to decode, at most `limit`, ending at a character boundary so
// that decoding the piece alone gives what decoding the whole would (a lead byte and the byte
// after it stay together).
size_t NextPiece(const unsigned char* bytes, size_t count, size_t limit) {
    if (count <= limit) return count;
    size_t i = 0;
    while (i < limit) {
        size_t length = platform::IsCp932LeadByte(bytes[i]) ? 2 : 1;
        if (i + length > limit) break;
        i += length;
    }
    return i;
}

}  // namespace

// Called by Canvas::SetFont; records the request, which is resolved when first drawn with.
// Never fails for want of the face: every face name draws in some font.
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int /*cEscapement*/, int /*cOrientation*/, int cWeight,
                         DWORD bItalic, DWORD /*bUnderline*/, DWORD /*bStrikeOut*/, DWORD iCharSet,
                         DWORD /*iOutPrecision*/, DWORD /*iClipPrecision*/, DWORD /*iQuality*/,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    platform::GdiObject* object = nullptr;
    HGDIOBJ handle = platform::GdiCreate(platform::GdiKind::Font, &object);
    if (!handle || !object) return nullptr;
    platform::FontData& font = object->font;
    font = platform::FontData{};
    font.height = cHeight;
    font.width = cWidth;
    font.weight = cWeight;
    font.italic = bItalic != 0;
    font.charSet = iCharSet;
    font.pitchAndFamily = iPitchAndFamily;
    // The first LF_FACESIZE - 1 bytes, as CreateFontA keeps them: a double-byte character cut
    // by the limit leaves its lead byte, which reads as "・" like any lead byte at a string's end.
    if (pszFaceName) {
        size_t length = strnlen(pszFaceName, LF_FACESIZE - 1);
        std::memcpy(font.face, pszFaceName, length);
        font.face[length] = '\0';
    }
    return reinterpret_cast<HFONT>(handle);
}

// Called by Canvas::Print and PrintFormat. Decodes exactly c bytes of code page 932 and draws
// them with the top-left of the cell at (x, y), in the DC's font and text colour, straight
// into the surface's memory. Fails for a bad DC, a null string or a negative count, and when
// there is no memory left to look the font up; a glyph that cannot be rendered is left out.
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) try {
    if (!lpString || c < 0) return FALSE;
    platform::GdiObject* dcObject = platform::GdiLookup(hdc, platform::GdiKind::DC);
    if (!dcObject) return FALSE;
    const platform::DcData& dc = dcObject->dc;
    if (c == 0) return TRUE;
    platform::Surface* surface = platform::GdiDcSurface(hdc);
    platform::GdiObject* fontObject = platform::GdiLookup(dc.font, platform::GdiKind::Font);
    const FontInstance& font = InstanceFor(fontObject ? &fontObject->font : nullptr);
    if (!surface || !surface->bits || surface->width <= 0 || surface->height <= 0 || font.face < 0) return TRUE;

    Pen pen{surface, &font, &InkTableFor(dc.textColor), x, y};
    bool opaque = dc.bkMode == OPAQUE;
    // Text entirely above or below the surface draws nothing.
    if (pen.top >= surface->height || pen.top + font.cellHeight <= 0) return TRUE;

    const auto* bytes = reinterpret_cast<const unsigned char*>(lpString);
    size_t left = size_t(c);
    constexpr size_t PIECE = 512;
    char32_t points[PIECE];
    // Advances are positive: once the pen passes the right edge nothing more can show.
    while (left > 0 && pen.x < surface->width) {
        size_t piece = NextPiece(bytes, left, PIECE);
        size_t n = platform::DecodeCp932(reinterpret_cast<const char*>(bytes), piece, points, PIECE);
        bytes += piece;
        left -= piece;
        if (opaque) {
            int64_t width = 0;
            for (size_t i = 0; i < n; ++i) {
                const platform::Glyph* g = platform::GetGlyph(font.face, font.emPixels, font.style, points[i]);
                if (g) width += g->advance;
            }
            FillCells(pen, width);
        }
        for (size_t i = 0; i < n && pen.x < surface->width; ++i) {
            const platform::Glyph* g = platform::GetGlyph(font.face, font.emPixels, font.style, points[i]);
            if (!g) continue;
            if (pen.x + g->left + g->width > 0) DrawGlyph(pen, *g);
            pen.x += g->advance;
        }
    }
    return TRUE;
} catch (const std::bad_alloc&) {
    // Every table the look-ups fill is left as it was or with a complete entry added.
    return FALSE;
}

void PlatformSetGlyphCacheEnabled(bool enabled) { platform::SetGlyphCacheEnabled(enabled); }

std::string PlatformFontFaceName(HFONT font) {
    platform::GdiObject* object = platform::GdiLookup(font, platform::GdiKind::Font);
    return object ? std::string(object->font.face) : std::string();
}

void PlatformSetFontsUnavailable(bool unavailable) {
    platform::ResetFaceLookups(unavailable);
    ++State().lookupGeneration;
}

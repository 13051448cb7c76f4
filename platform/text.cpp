// platform/text.cpp -- CreateFontA and TextOutA on FreeType
//
// A font handle only records what CreateFontA was asked for; the face file, the em in pixels,
// the cell height and the ascent are worked out the first time the font is drawn with, and
// kept per (face name, height, style) for the rest of the run, so that creating and deleting
// a font for every line, as the game does, costs a table look-up.
#include "codepage.h"
#include "font_lookup.h"
#include "gdi_objects.h"
#include "glyph_cache.h"
#include "testing.h"
#include "win32.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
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

bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Length of the longest prefix of `face` that fits `room` bytes without splitting a
// code page 932 double-byte character.
size_t FaceLengthAtCharBoundary(const char* face, size_t room) {
    size_t i = 0;
    while (face[i] != '\0') {
        size_t length = IsLeadByte(static_cast<unsigned char>(face[i])) && face[i + 1] != '\0' ? 2 : 1;
        if (i + length > room) break;
        i += length;
    }
    return i;
}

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
    if (font && font->weight >= 600) instance.style |= platform::GLYPH_BOLD;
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
    key += font && font->weight >= 600 ? 'b' : 'n';
    key += font && font->italic ? 'i' : 'r';
    FontInstance& instance = s.instances[key];
    if (instance.lookupGeneration != s.lookupGeneration) Resolve(font, instance);
    if (font) font->rendering = &instance;
    return instance;
}

// Everything one TextOutA draws with.
struct Pen {
    const platform::Surface* surface;
    const FontInstance* font;
    uint8_t rgb[3];      // text colour as stored in memory: blue, green, red
    uint8_t pattern[24]; // the same, eight times over
    const uint8_t* surfaceEnd;
    int64_t x;
    int64_t top;
};

typedef uint8_t U8x16 __attribute__((vector_size(16)));
typedef uint16_t U16x16 __attribute__((vector_size(32)));

// (d x (255 - a) + t x a) / 255 rounded, exact for every value (shifts for the division), so
// that coverage 0 leaves the byte and 255 gives the colour.
inline U8x16 Blend16(U8x16 d8, U8x16 t8, U8x16 a8) {
    U16x16 a = __builtin_convertvector(a8, U16x16);
    U16x16 x = __builtin_convertvector(d8, U16x16) * (255 - a) + __builtin_convertvector(t8, U16x16) * a + 128;
    x = (x + (x >> 8)) >> 8;
    return __builtin_convertvector(x, U8x16);
}

// n bytes of dst = the blend of dst and the colour by alpha, sixteen bytes at a time. `pattern`
// holds the colour's bytes repeated, so that pattern + j % 3 lines up with byte j; alpha may be
// read up to 15 bytes past n (the glyph rows are padded with zeros for it), and dst is written
// that far too, unchanged, where it stays below dstEnd.
inline void BlendBytes(uint8_t* dst, const uint8_t* dstEnd, const uint8_t* alpha, const uint8_t* pattern,
                       size_t n) {
    // Lanes 0 .. k - 1 of the sixteen at KEEP_LANES + 16 - k are all ones, the rest zeros.
    static const uint8_t KEEP_LANES[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    size_t j = 0;
    for (; j < n; j += 16) {
        U8x16 a8, d8, t8;
        std::memcpy(&a8, alpha + j, 16);
        std::memcpy(&t8, pattern + j % 3, 16);
        if (j + 16 > n) {
            // Past n the glyph may go on (clipped at the right edge): no coverage there.
            U8x16 keep;
            std::memcpy(&keep, KEEP_LANES + 16 - (n - j), 16);
            a8 &= keep;
        }
        if (dst + j + 16 <= dstEnd) {
            std::memcpy(&d8, dst + j, 16);
            d8 = Blend16(d8, t8, a8);
            std::memcpy(dst + j, &d8, 16);
        } else {
            size_t last = std::min<size_t>(16, n - j);
            d8 = U8x16{};
            std::memcpy(&d8, dst + j, last);
            d8 = Blend16(d8, t8, a8);
            std::memcpy(dst + j, &d8, last);
        }
    }
}

// Blends one glyph's coverage over the destination, clipped to the surface and, as Windows
// clips glyphs to the font's ascent and descent, to the rows of the cell: full coverage gives
// exactly the text colour, none leaves the pixel as it was.
void DrawGlyph(const Pen& pen, const platform::Glyph& g) {
    const platform::Surface& s = *pen.surface;
    int64_t left = pen.x + g.left;
    int64_t top = pen.top + pen.font->ascent - g.top;
    int64_t clipTop = std::max<int64_t>(0, pen.top);
    int64_t clipBottom = std::min<int64_t>(s.height, pen.top + pen.font->cellHeight);
    int64_t colFirst = std::max<int64_t>(0, -left), colEnd = std::min<int64_t>(g.width, s.width - left);
    int64_t rowFirst = std::max<int64_t>(0, clipTop - top), rowEnd = std::min<int64_t>(g.rows, clipBottom - top);
    if (colFirst >= colEnd) return;
    for (int64_t row = rowFirst; row < rowEnd; ++row) {
        const uint8_t* coverage = g.coverage3 + row * g.stride3 + colFirst * 3;
        uint8_t* pixel = platform::SurfaceRow(s, int(top + row)) + 3 * (left + colFirst);
        BlendBytes(pixel, pen.surfaceEnd, coverage, pen.pattern, size_t(3 * (colEnd - colFirst)));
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

// Bytes of the next piece of text to decode, at most `limit`, ending where decoding the piece
// alone gives what decoding the whole would: after a byte below 0x40 (never part of a
// double-byte character), else at a character boundary.
size_t NextPiece(const unsigned char* bytes, size_t count, size_t limit) {
    if (count <= limit) return count;
    for (size_t i = limit; i > limit / 2; --i) {
        if (bytes[i - 1] < 0x40) return i;
    }
    size_t i = 0;
    while (i < limit) {
        size_t length = IsLeadByte(bytes[i]) ? 2 : 1;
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
    if (pszFaceName) {
        size_t length = FaceLengthAtCharBoundary(pszFaceName, LF_FACESIZE - 1);
        std::memcpy(font.face, pszFaceName, length);
        font.face[length] = '\0';
    }
    return reinterpret_cast<HFONT>(handle);
}

// Called by Canvas::Print and PrintFormat. Decodes exactly c bytes of code page 932 and draws
// them with the top-left of the cell at (x, y), in the DC's font and text colour, straight
// into the surface's memory. Fails for a bad DC, a null string or a negative count.
BOOL WINAPI TextOutA(HDC hdc, int x, int y, LPCSTR lpString, int c) {
    if (!lpString || c < 0) return FALSE;
    platform::GdiObject* dcObject = platform::GdiLookup(hdc, platform::GdiKind::DC);
    if (!dcObject) return FALSE;
    const platform::DcData& dc = dcObject->dc;
    if (c == 0) return TRUE;
    platform::Surface* surface = platform::GdiDcSurface(hdc);
    platform::GdiObject* fontObject = platform::GdiLookup(dc.font, platform::GdiKind::Font);
    const FontInstance& font = InstanceFor(fontObject ? &fontObject->font : nullptr);
    if (!surface || !surface->bits || surface->width <= 0 || surface->height <= 0 || font.face < 0) return TRUE;

    Pen pen{surface, &font, {GetBValue(dc.textColor), GetGValue(dc.textColor), GetRValue(dc.textColor)},
            {}, nullptr, x, y};
    for (int i = 0; i < 24; ++i) pen.pattern[i] = pen.rgb[i % 3];
    pen.surfaceEnd = surface->bits + ptrdiff_t(surface->stride) * surface->height;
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
}

void PlatformSetGlyphCacheEnabled(bool enabled) { platform::SetGlyphCacheEnabled(enabled); }

void PlatformSetFontsUnavailable(bool unavailable) {
    platform::ResetFaceLookups(unavailable);
    ++State().lookupGeneration;
}

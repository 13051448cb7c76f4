// platform/text/glyph_cache.cpp -- FreeType faces kept loaded, glyph levels cached per size
#include "platform/text/glyph_cache.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include FT_SIZES_H
#include FT_GASP_H

#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

namespace platform {

namespace {

struct LoadedFace {
    std::string path;
    int index = 0;
    FT_Face face = nullptr;
    FaceMetrics metrics;
    std::unordered_map<int, FT_Size> sizes;   // one FreeType size object per em in pixels
};

struct StoredGlyph {
    Glyph glyph;
    std::unique_ptr<uint8_t[]> pixels;
};

// The levels of every glyph drawn so far, up to this many bytes; past it the cache
// starts over, which only costs re-rendering.
constexpr size_t GLYPH_CACHE_BUDGET = 32u << 20;

struct CacheState {
    FT_Library library = nullptr;
    bool libraryFailed = false;
    std::vector<std::unique_ptr<LoadedFace>> faces;
    std::unordered_map<uint64_t, StoredGlyph> glyphs;
    size_t glyphBytes = 0;
    bool enabled = true;
    StoredGlyph scratch;   // the uncached glyph of the last request
};

CacheState& State() {
    static CacheState state;
    return state;
}

FT_Library Library() {
    CacheState& s = State();
    if (!s.library && !s.libraryFailed && FT_Init_FreeType(&s.library) != 0) {
        s.library = nullptr;
        s.libraryFailed = true;
    }
    return s.library;
}

uint64_t GlyphKey(int face, int pixels, unsigned style, char32_t codePoint) {
    return uint64_t(face & 0xFFF) << 52 | uint64_t(style & 0xF) << 48 | uint64_t(pixels & 0xFFFF) << 32 |
           uint64_t(codePoint);
}

// Makes the face's size object for `pixels` the active one, creating it on first use:
// switching a TrueType face between sizes re-runs its size program, a size object does not.
bool ActivateSize(LoadedFace& f, int pixels) {
    auto found = f.sizes.find(pixels);
    if (found != f.sizes.end()) return FT_Activate_Size(found->second) == 0;
    FT_Size size = nullptr;
    if (FT_New_Size(f.face, &size) != 0) return false;
    if (FT_Activate_Size(size) != 0 || FT_Set_Pixel_Sizes(f.face, 0, FT_UInt(pixels)) != 0) {
        FT_Done_Size(size);
        return false;
    }
    f.sizes.emplace(pixels, size);
    return true;
}

// Greyscale coverage 0..255 to one of the 17 levels of GDI's greyscale glyphs (0 none, 16 full):
// each level but the first takes 15 coverage values, the first the 16 from 0. Measured against
// the Windows build under Wine, whose levels fall exactly on these steps of FreeType's coverage.
uint8_t CoverageLevel(uint8_t coverage) { return coverage == 0 ? 0 : uint8_t((coverage - 1) / 15); }

// How the face asks to be drawn at this size, from its gasp table's range for the em in pixels:
// GASP_DOGRAY for greyscale (else bi-level), GASP_GRIDFIT for hinting. Faces without the table
// are hinted and drawn in grey.
struct Rendering {
    bool grey;
    bool gridFit;
};

Rendering RenderingFor(FT_Face face, int pixels) {
    FT_Int flags = FT_Get_Gasp(face, FT_UInt(pixels));
    if (flags == FT_GASP_NO_TABLE) return {true, true};
    return {(flags & FT_GASP_DO_GRAY) != 0, (flags & FT_GASP_DO_GRIDFIT) != 0};
}

// Fills the glyph's levels from FreeType's bitmap: 8-bit grey, or 1-bit where the face asked for
// bi-level rendering (a set bit is full ink). False when there is no memory for them.
bool StoreLevels(const FT_Bitmap& bitmap, StoredGlyph& out) {
    Glyph& g = out.glyph;
    g.width = 0;
    g.rows = 0;
    out.pixels.reset();
    bool mono = bitmap.pixel_mode == FT_PIXEL_MODE_MONO;
    if ((bitmap.pixel_mode != FT_PIXEL_MODE_GRAY && !mono) || bitmap.width == 0 || bitmap.rows == 0 ||
        !bitmap.buffer) {
        return true;
    }
    out.pixels.reset(new (std::nothrow) uint8_t[size_t(bitmap.width) * size_t(bitmap.rows)]);
    if (!out.pixels) return false;
    g.width = int(bitmap.width);
    g.rows = int(bitmap.rows);
    int greys = bitmap.num_grays > 1 ? bitmap.num_grays - 1 : 255;
    for (int row = 0; row < g.rows; ++row) {
        const uint8_t* from = bitmap.buffer + ptrdiff_t(row) * bitmap.pitch;
        uint8_t* to = out.pixels.get() + size_t(row) * size_t(g.width);
        for (int col = 0; col < g.width; ++col) {
            if (mono) {
                to[col] = (from[col >> 3] & (0x80 >> (col & 7))) ? GLYPH_FULL_LEVEL : 0;
            } else {
                to[col] = CoverageLevel(uint8_t(greys == 255 ? from[col] : from[col] * 255 / greys));
            }
        }
    }
    return true;
}

// Renders one glyph into `out`; false when FreeType cannot. Bi-level or grey, hinted with the
// face's own instructions or not, as the face's gasp table asks for the size.
bool Render(LoadedFace& f, int pixels, unsigned style, char32_t codePoint, StoredGlyph& out) {
    if (!ActivateSize(f, pixels)) return false;
    Rendering how = RenderingFor(f.face, pixels);
    bool grey = how.grey;
    FT_Int32 load = FT_LOAD_NO_BITMAP | (grey ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO);
    if (!how.gridFit) load |= FT_LOAD_NO_HINTING;
    FT_UInt index = FT_Get_Char_Index(f.face, FT_ULong(codePoint));   // 0: the default glyph
    if (FT_Load_Glyph(f.face, index, load) != 0) {
        if (index == 0 || FT_Load_Glyph(f.face, 0, load) != 0) return false;
    }
    FT_GlyphSlot slot = f.face->glyph;
    if (style & GLYPH_BOLD) FT_GlyphSlot_Embolden(slot);
    if (style & GLYPH_ITALIC) FT_GlyphSlot_Oblique(slot);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(slot, grey ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
        return false;
    }
    Glyph& g = out.glyph;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.advance = int((slot->advance.x + 32) >> 6);
    if (f.metrics.halfWidth > 0) {
        // GDI spaces a monospaced face in whole cells: a glyph wider than the half-width cell
        // takes two of them, each the average width rounded to pixels, whatever its own
        // rounded width (17 pixels: 2 x 9, not 17).
        int64_t units = f.metrics.unitsPerEm;
        int64_t half = (2 * int64_t(f.metrics.halfWidth) * pixels + units) / (2 * units);
        int64_t linear = (int64_t(slot->linearHoriAdvance) + 0x8000) >> 16;   // pixels, unhinted
        if (2 * linear > 3 * half) g.advance = int(2 * half);
    }
    if (!StoreLevels(slot->bitmap, out)) return false;
    g.levels = out.pixels.get();
    return true;
}

}  // namespace

int OpenFace(const std::string& path, int index) {
    CacheState& s = State();
    for (size_t i = 0; i < s.faces.size(); ++i) {
        if (s.faces[i]->path == path && s.faces[i]->index == index) return s.faces[i]->face ? int(i) : -1;
    }
    // Room for the new entry first (may throw std::bad_alloc, with nothing changed), so that a
    // face FreeType has opened is always kept.
    s.faces.reserve(s.faces.size() + 1);
    auto loaded = std::make_unique<LoadedFace>();
    loaded->path = path;
    loaded->index = index;
    FT_Library library = Library();
    if (!library || path.empty() || FT_New_Face(library, path.c_str(), index, &loaded->face) != 0 ||
        !FT_IS_SCALABLE(loaded->face)) {
        if (loaded->face) FT_Done_Face(loaded->face);
        loaded->face = nullptr;
    } else {
        FT_Select_Charmap(loaded->face, FT_ENCODING_UNICODE);
        FaceMetrics& m = loaded->metrics;
        m.unitsPerEm = loaded->face->units_per_EM;
        const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(loaded->face, FT_SFNT_OS2));
        if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
            m.winAscent = os2->usWinAscent;
            m.winDescent = os2->usWinDescent;
        } else {
            m.winAscent = loaded->face->ascender;
            m.winDescent = -loaded->face->descender;
        }
        if (os2 && os2->version != 0xFFFF && os2->sTypoAscender - os2->sTypoDescender == m.unitsPerEm) {
            m.emBoxTop = os2->sTypoAscender;
        }
        // Monospaced by its own account (the post table's flag, or a Latin text face whose
        // PANOSE proportion is "monospaced"): its cells are the average width, or twice it.
        const TT_Postscript* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(loaded->face, FT_SFNT_POST));
        bool monospaced = (post && post->isFixedPitch) || (os2 && os2->version != 0xFFFF && os2->panose[0] == 2 &&
                                                          os2->panose[3] == 9);
        if (monospaced && os2 && os2->xAvgCharWidth > 0) m.halfWidth = os2->xAvgCharWidth;
        if (m.unitsPerEm <= 0) m.unitsPerEm = 1000;
        if (m.winAscent + m.winDescent <= 0) {
            m.winAscent = m.unitsPerEm * 88 / 100;
            m.winDescent = m.unitsPerEm - m.winAscent;
        }
    }
    // The face number is kept even for a file that failed, so it is not tried again.
    if (s.faces.size() >= 0xFFF) return -1;
    s.faces.push_back(std::move(loaded));
    return s.faces.back()->face ? int(s.faces.size() - 1) : -1;
}

FaceMetrics GetFaceMetrics(int face) {
    CacheState& s = State();
    if (face < 0 || size_t(face) >= s.faces.size()) return FaceMetrics{};
    return s.faces[size_t(face)]->metrics;
}

const Glyph* GetGlyph(int face, int pixels, unsigned style, char32_t codePoint) {
    CacheState& s = State();
    if (face < 0 || size_t(face) >= s.faces.size() || !s.faces[size_t(face)]->face || pixels <= 0) return nullptr;
    LoadedFace& f = *s.faces[size_t(face)];
    if (!s.enabled) return Render(f, pixels, style, codePoint, s.scratch) ? &s.scratch.glyph : nullptr;

    uint64_t key = GlyphKey(face, pixels, style, codePoint);
    auto found = s.glyphs.find(key);
    if (found != s.glyphs.end()) return &found->second.glyph;
    StoredGlyph rendered;
    if (!Render(f, pixels, style, codePoint, rendered)) return nullptr;
    size_t bytes = size_t(rendered.glyph.width) * size_t(rendered.glyph.rows) + sizeof(StoredGlyph) + 32;
    if (s.glyphBytes + bytes > GLYPH_CACHE_BUDGET) {
        s.glyphs.clear();
        s.glyphBytes = 0;
    }
    try {
        // Room in the buckets first: then only the entry's own allocation can fail, and that
        // comes before `rendered` is moved into it.
        s.glyphs.reserve(s.glyphs.size() + 1);
        const Glyph* stored = &s.glyphs.emplace(key, std::move(rendered)).first->second.glyph;
        s.glyphBytes += bytes;
        return stored;
    } catch (const std::bad_alloc&) {
        // No memory for one more entry: this glyph is handed out uncached, as with the cache off.
        s.scratch = std::move(rendered);
        return &s.scratch.glyph;
    }
}

void SetGlyphCacheEnabled(bool enabled) {
    CacheState& s = State();
    s.enabled = enabled;
    if (!enabled) {
        s.glyphs.clear();
        s.glyphBytes = 0;
    }
}

}  // namespace platform

// platform/web/font_lookup.cpp -- face names to the two font files packed into the page
//
// The page carries only IPA Mincho and IPA Gothic, cut down to the glyphs the game draws. The
// Windows faces map to them as on Linux; every other name gets IPA Gothic, as fontconfig's best
// Japanese match does there.
#include "../font_lookup.h"

#include <string>
#include <unordered_map>

namespace platform {

namespace {

const char* const MINCHO_FILE = "/fonts/ipam.ttf";
const char* const GOTHIC_FILE = "/fonts/ipag.ttf";

struct Substitute {
    const char* face;  // code page 932, as CreateFontA takes it
    const char* file;
};
const Substitute SUBSTITUTES[] = {
    {"ＭＳ 明朝", MINCHO_FILE},   {"MS Mincho", MINCHO_FILE},   {"ＭＳ Ｐ明朝", MINCHO_FILE},
    {"MS PMincho", MINCHO_FILE}, {"ＭＳ ゴシック", GOTHIC_FILE}, {"MS Gothic", GOTHIC_FILE},
    {"ＭＳ Ｐゴシック", GOTHIC_FILE}, {"MS PGothic", GOTHIC_FILE},
};

// Face names compare as Windows compares them: ASCII letters without regard to case,
// every other byte exactly.
bool SameFaceName(const char* a, const char* b) {
    for (;; ++a, ++b) {
        unsigned char ca = static_cast<unsigned char>(*a), cb = static_cast<unsigned char>(*b);
        if (ca >= 'A' && ca <= 'Z') ca = ca - 'A' + 'a';
        if (cb >= 'A' && cb <= 'Z') cb = cb - 'A' + 'a';
        if (ca != cb) return false;
        if (ca == 0) return true;
    }
}

struct LookupState {
    std::unordered_map<std::string, FaceChoice> byFace;
    bool noFonts = false;
};

LookupState& State() {
    static LookupState state;
    return state;
}

FaceChoice Resolve(const char* face) {
    FaceChoice choice;
    if (State().noFonts) return choice;
    for (const Substitute& s : SUBSTITUTES) {
        if (!SameFaceName(face, s.face)) continue;
        choice.path = s.file;
        choice.noInternalLeading = true;
        return choice;
    }
    choice.path = GOTHIC_FILE;
    return choice;
}

}  // namespace

// Called by text.cpp when a font is first drawn with; cached as the fontconfig lookup is.
const FaceChoice& LookupFace(const char* cp932Face) {
    const char* face = cp932Face ? cp932Face : "";
    auto& cache = State().byFace;
    auto found = cache.find(face);
    if (found != cache.end()) return found->second;
    return cache.emplace(face, Resolve(face)).first->second;
}

void ResetFaceLookups(bool noFonts) {
    State().byFace.clear();
    State().noFonts = noFonts;
}

}  // namespace platform

// platform/text/font_faces.cpp -- face names: the Windows Japanese faces' substitutes and the lookup cache
//
// Shared by every build of the layer; where a substitute's file is found is the business of
// the port: platform/ports/linux/font_lookup.cpp (fontconfig) or platform/ports/web/font_lookup.cpp
// (the fonts packed into the page).
#include "platform/text/font_lookup.h"

#include <string>
#include <unordered_map>

namespace platform {

namespace {

// The Windows Japanese faces and the IPA faces drawn in their place. Both families are
// designed to the same metrics (fixed-pitch ones full width one em, half width half an em).
// The native names are compared as code page 932 bytes: narrow literals here are code page 932.
struct Substitute {
    const char* face;
    IpaFace ipa;
};
const Substitute SUBSTITUTES[] = {
    {"ＭＳ 明朝", IpaFace::Mincho},      {"MS Mincho", IpaFace::Mincho},
    {"ＭＳ ゴシック", IpaFace::Gothic},  {"MS Gothic", IpaFace::Gothic},
    {"ＭＳ Ｐ明朝", IpaFace::PMincho},   {"MS PMincho", IpaFace::PMincho},
    {"ＭＳ Ｐゴシック", IpaFace::PGothic}, {"MS PGothic", IpaFace::PGothic},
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

}  // namespace

const IpaFace* WindowsFaceSubstitute(const char* cp932Face) {
    for (const Substitute& s : SUBSTITUTES) {
        if (SameFaceName(cp932Face, s.face)) return &s.ipa;
    }
    return nullptr;
}

const FaceChoice& LookupFace(const char* cp932Face) {
    const char* face = cp932Face ? cp932Face : "";
    auto& cache = State().byFace;
    auto found = cache.find(face);
    if (found != cache.end()) return found->second;
    return cache.emplace(face, State().noFonts ? FaceChoice{} : ResolveFace(face)).first->second;
}

void ResetFaceLookups(bool noFonts) {
    State().byFace.clear();
    State().noFonts = noFonts;
}

}  // namespace platform

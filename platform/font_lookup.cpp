// platform/font_lookup.cpp -- face names to font files: the MS substitution table and fontconfig
#include "font_lookup.h"

#include "codepage.h"

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <string>
#include <unordered_map>

namespace platform {

namespace {

// The Windows Japanese faces and the IPA faces drawn in their place. Both families are
// designed to the same metrics (fixed-pitch ones full width one em, half width half an em).
// The native names are compared as code page 932 bytes: narrow literals here are code page 932.
struct Substitute {
    const char* face;
    const char8_t* family;     // fontconfig family, UTF-8
};
const Substitute SUBSTITUTES[] = {
    {"ＭＳ 明朝", u8"IPAMincho"},
    {"MS Mincho", u8"IPAMincho"},
    {"ＭＳ ゴシック", u8"IPAGothic"},
    {"MS Gothic", u8"IPAGothic"},
    {"ＭＳ Ｐ明朝", u8"IPAPMincho"},
    {"MS PMincho", u8"IPAPMincho"},
    {"ＭＳ Ｐゴシック", u8"IPAPGothic"},
    {"MS PGothic", u8"IPAPGothic"},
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

// Owns a fontconfig object for the length of a scope.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;

bool FamilyIs(FcPattern* font, const char8_t* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

bool TakeFile(FcPattern* font, FaceChoice& choice) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch || !file) return false;
    int index = 0;
    if (FcPatternGetInteger(font, FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    choice.path = reinterpret_cast<const char*>(file);
    choice.index = index;
    return true;
}

// fontconfig's best scalable match for `family` (may be empty) among fonts for Japanese.
// With `exactFamily`, only a font of that very family is taken.
bool Match(const std::string& family, bool exactFamily, FaceChoice& choice) {
    PatternPtr pattern(FcPatternCreate());
    if (!pattern) return false;
    if (!family.empty()) {
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    PatternPtr font(FcFontMatch(nullptr, pattern.get(), &result));
    if (!font) return false;
    if (exactFamily && !FamilyIs(font.get(), reinterpret_cast<const char8_t*>(family.c_str()))) return false;
    return TakeFile(font.get(), choice);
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
        choice.noInternalLeading = true;
        std::string family(reinterpret_cast<const char*>(s.family));
        // Without the IPA face, any Japanese font is better than none; it is still sized
        // as the face it stands in for.
        if (Match(family, true, choice) || Match(std::string(), false, choice)) return choice;
        return choice;
    }
    // Any other face: the named family if this system has it, else the best Japanese font.
    Match(Cp932ToUtf8(face, std::strlen(face)), false, choice);
    return choice;
}

}  // namespace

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

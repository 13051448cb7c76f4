// platform/text/font_lookup.cpp -- face names to font files through fontconfig
#include "platform/text/font_lookup.h"

#include "platform/text/codepage.h"

#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <string>

namespace platform {

namespace {

// fontconfig families of the IPA faces, by IpaFace.
const char8_t* const IPA_FAMILIES[] = {u8"IPAMincho", u8"IPAGothic", u8"IPAPMincho", u8"IPAPGothic"};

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

}  // namespace

// Called by LookupFace for a face name it has not seen yet.
FaceChoice ResolveFace(const char* face) {
    FaceChoice choice;
    if (const IpaFace* ipa = WindowsFaceSubstitute(face)) {
        choice.noInternalLeading = true;
        std::string family(reinterpret_cast<const char*>(IPA_FAMILIES[static_cast<int>(*ipa)]));
        // Without the IPA face, any Japanese font is better than none; it is still sized
        // as the face it stands in for.
        if (!Match(family, true, choice)) Match(std::string(), false, choice);
        return choice;
    }
    // Any other face: the named family if this system has it, else the best Japanese font.
    Match(Cp932ToUtf8(face, std::strlen(face)), false, choice);
    return choice;
}

}  // namespace platform

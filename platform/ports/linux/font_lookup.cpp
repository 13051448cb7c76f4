// platform/ports/linux/font_lookup.cpp -- face names to font files through fontconfig
#include "platform/text/font_lookup.h"

#include "platform/text/codepage.h"
#include "platform/text/glyph_cache.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <memory>
#include <set>
#include <string>

namespace platform {

namespace {

// fontconfig families of the IPA faces, by IpaFace, and the Debian packages that install them.
struct IpaFamily {
    const char8_t* family;
    const char* package;
};
const IpaFamily IPA_FAMILIES[] = {
    {u8"IPAMincho", "fonts-ipafont-mincho"},
    {u8"IPAGothic", "fonts-ipafont-gothic"},
    {u8"IPAPMincho", "fonts-ipafont-mincho"},
    {u8"IPAPGothic", "fonts-ipafont-gothic"},
};

// Owns a fontconfig object for the length of a scope.
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using FontSetPtr = std::unique_ptr<FcFontSet, FontSetDeleter>;

bool FamilyIs(FcPattern* font, const char8_t* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(font, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, reinterpret_cast<const FcChar8*>(family)) == 0) return true;
    }
    return false;
}

// Whether fontconfig counts the font as one for Japanese text (its language set has "ja").
bool CoversJapanese(FcPattern* font) {
    FcLangSet* languages = nullptr;
    if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch || !languages) return false;
    return FcLangSetHasLang(languages, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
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

// The Debian package of an IPA family; null for any other.
const char* PackageOf(FcPattern* font) {
    for (const IpaFamily& f : IPA_FAMILIES) {
        if (FamilyIs(font, f.family)) return f.package;
    }
    return nullptr;
}

// One line on standard error, once a file, for a font file fontconfig lists but FreeType cannot
// open (cut short, overwritten): without it the texts in that face would simply be missing.
// Names the file (as found, and what it links to) and, for an IPA face, the package to reinstall.
void ReportDamagedFont(FcPattern* font, const std::string& path) {
    static std::set<std::string> reported;
    char resolved[PATH_MAX];
    std::string real = realpath(path.c_str(), resolved) ? resolved : path;
    if (!reported.insert(real).second) return;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font, FC_FAMILY, 0, &family) != FcResultMatch || !family) {
        family = const_cast<FcChar8*>(reinterpret_cast<const FcChar8*>("?"));
    }
    std::string file = real == path ? path : path + " (" + real + ")";
    const char* package = PackageOf(font);
    std::fprintf(stderr,
                 "nubirateo: font %s not usable: its file %s is damaged or cut short; texts in it are drawn in "
                 "another font%s%s\n",
                 reinterpret_cast<const char*>(family), file.c_str(),
                 package ? "; reinstalling the Debian package that provides it repairs it: " : "",
                 package ? package : "");
}

// fontconfig's best scalable match for `family` (may be empty) among fonts for Japanese, of
// those FreeType can open: a damaged file is reported and passed over for the next best. With
// `exactFamily`, only a font of that very family is taken. `japanese`, when given, tells
// whether the font taken is one for Japanese: fontconfig offers its best font even when no
// font on the system has a single Japanese character.
bool Match(const std::string& family, bool exactFamily, FaceChoice& choice, bool* japanese = nullptr) {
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
    // Best first, as FcFontMatch would pick the first.
    FontSetPtr fonts(FcFontSort(nullptr, pattern.get(), FcFalse, nullptr, &result));
    if (!fonts) return false;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        if (exactFamily && !FamilyIs(font, reinterpret_cast<const char8_t*>(family.c_str()))) continue;
        FaceChoice candidate = choice;
        if (!TakeFile(font, candidate)) continue;
        if (OpenFace(candidate.path, candidate.index) < 0) {
            ReportDamagedFont(font, candidate.path);
            continue;
        }
        if (japanese) *japanese = CoversJapanese(font);
        choice = candidate;
        return true;
    }
    return false;
}

// One line on standard error, once a run, when a Japanese face finds no font for Japanese at
// all: the texts then draw as boxes (a font without the characters) or not at all (no font),
// which a player could take for the game's own fault. Names every face looked for and the
// packages that hold them.
void ReportNoJapaneseFont() {
    static bool reported = false;
    if (reported) return;
    std::string faces, packages;
    for (const IpaFamily& f : IPA_FAMILIES) {
        faces += reinterpret_cast<const char*>(f.family);
        faces += ", ";
        if (packages.find(f.package) == std::string::npos) {
            if (!packages.empty()) packages += " and ";
            packages += f.package;
        }
    }
    std::fprintf(stderr,
                 "nubirateo: no Japanese font found (looked for %sthen any font for Japanese): texts will show "
                 "as boxes or not at all; the Debian packages %s provide the fonts\n",
                 faces.c_str(), packages.c_str());
    reported = true;
}

}  // namespace

// Called by LookupFace for a face name it has not seen yet.
FaceChoice ResolveFace(const char* face) {
    FaceChoice choice;
    if (const IpaFace* ipa = WindowsFaceSubstitute(face)) {
        choice.noInternalLeading = true;
        std::string family(reinterpret_cast<const char*>(IPA_FAMILIES[static_cast<int>(*ipa)].family));
        // Without the IPA face, any Japanese font is better than none; it is still sized
        // as the face it stands in for. Any font at all is still drawn with (its digits and
        // letters show), but a player is told why the rest does not.
        if (Match(family, true, choice)) return choice;
        bool japanese = false;
        if (!Match(std::string(), false, choice, &japanese) || !japanese) ReportNoJapaneseFont();
        return choice;
    }
    // Any other face: the named family if this system has it, else the best Japanese font.
    Match(Cp932ToUtf8(face, std::strlen(face)), false, choice);
    return choice;
}

}  // namespace platform

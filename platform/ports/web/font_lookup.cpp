// platform/ports/web/font_lookup.cpp -- face names to the two font files packed into the page
//
// The page carries only IPA Mincho and IPA Gothic, cut down to the glyphs the game draws and
// renamed as their licence asks of a changed face ("Nubirateo Mincho", "Nubirateo Gothic"); the
// files are opened by path, so the names in them play no part here. The Windows faces map to
// them as on Linux (the proportional ones to the fixed-pitch files, the only ones packed); every
// other name gets the Gothic, as fontconfig's best Japanese match does there.
#include "platform/text/font_lookup.h"

// The faces' paths in the page's pack (cmake/platforms/web.cmake states them once, for the pack
// and for this file).
#if !defined(NUBIRATEO_MINCHO_PATH) || !defined(NUBIRATEO_GOTHIC_PATH)
#error "the page's faces are named by cmake/platforms/web.cmake"
#endif

namespace platform {

// Called by LookupFace for a face name it has not seen yet.
FaceChoice ResolveFace(const char* face) {
    FaceChoice choice;
    choice.path = NUBIRATEO_GOTHIC_PATH;
    if (const IpaFace* ipa = WindowsFaceSubstitute(face)) {
        choice.noInternalLeading = true;
        if (*ipa == IpaFace::Mincho || *ipa == IpaFace::PMincho) choice.path = NUBIRATEO_MINCHO_PATH;
    }
    return choice;
}

}  // namespace platform

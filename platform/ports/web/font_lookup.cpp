// platform/ports/web/font_lookup.cpp -- face names to the two font files packed into the page
//
// The page carries only IPA Mincho and IPA Gothic, cut down to the glyphs the game draws. The
// Windows faces map to them as on Linux (the proportional ones to the fixed-pitch files, the
// only ones packed); every other name gets IPA Gothic, as fontconfig's best Japanese match does
// there.
#include "platform/text/font_lookup.h"

namespace platform {

namespace {

const char* const MINCHO_FILE = "/fonts/ipam.ttf";
const char* const GOTHIC_FILE = "/fonts/ipag.ttf";

}  // namespace

// Called by LookupFace for a face name it has not seen yet.
FaceChoice ResolveFace(const char* face) {
    FaceChoice choice;
    choice.path = GOTHIC_FILE;
    if (const IpaFace* ipa = WindowsFaceSubstitute(face)) {
        choice.noInternalLeading = true;
        if (*ipa == IpaFace::Mincho || *ipa == IpaFace::PMincho) choice.path = MINCHO_FILE;
    }
    return choice;
}

}  // namespace platform

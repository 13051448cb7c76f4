// platform/text/font_lookup.h -- which font file stands behind a face name
//
// Internal to platform/. Face names arrive as code page 932 bytes, as CreateFontA takes them.
#pragma once

#include <string>

namespace platform {

struct FaceChoice {
    std::string path;          // font file; empty when no usable font was found at all
    int index = 0;             // face index inside the file (collections)
    bool noInternalLeading = false;  // sized as the MS faces: em = cell height, ascent 220/256
};

// Called by text.cpp when a font is first drawn with. The Windows faces that are not on this
// system are mapped to their metric-compatible IPA faces; any other name goes to the system's
// best match for Japanese. Results are cached by face name; the reference stays valid until
// ResetFaceLookups. Never fails: with no font at all, `path` is empty.
const FaceChoice& LookupFace(const char* cp932Face);

// Forgets every cached lookup (tests). `noFonts` makes later lookups find no font at all.
void ResetFaceLookups(bool noFonts);

// ---- between the shared face table (font_faces.cpp) and a build's font files ----------------

// The IPA faces drawn for the Windows Japanese faces.
enum class IpaFace { Mincho, Gothic, PMincho, PGothic };

// The IPA face that stands in for a Windows Japanese face name ("ＭＳ 明朝", "MS Gothic", ...,
// ASCII letters compared without regard to case); null for any other name.
const IpaFace* WindowsFaceSubstitute(const char* cp932Face);

// Supplied by the port's font lookup (platform/ports/linux/font_lookup.cpp on fontconfig,
// platform/ports/web/font_lookup.cpp for the page): the font file for a face name, found afresh.
// LookupFace caches its answers.
FaceChoice ResolveFace(const char* cp932Face);

}  // namespace platform

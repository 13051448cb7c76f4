// platform/font_lookup.h -- which font file stands behind a face name, through fontconfig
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
// system are mapped to their metric-compatible IPA faces; any other name goes to fontconfig's
// best match for Japanese. Results are cached by face name; the reference stays valid until
// ResetFaceLookups. Never fails: with no font at all, `path` is empty.
const FaceChoice& LookupFace(const char* cp932Face);

// Forgets every cached lookup (tests). `noFonts` makes later lookups find no font at all.
void ResetFaceLookups(bool noFonts);

}  // namespace platform

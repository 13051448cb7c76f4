// platform/text.cpp -- CreateFontA and TextOutA on FreeType
#include "gdi_objects.h"
#include "win32.h"

#include <cstring>

namespace {

// Length of the longest prefix of `face` that fits `room` bytes without splitting a
// code page 932 double-byte character.
size_t FaceLengthAtCharBoundary(const char* face, size_t room) {
    size_t i = 0;
    while (face[i] != '\0') {
        unsigned char b = static_cast<unsigned char>(face[i]);
        bool lead = (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
        size_t length = lead && face[i + 1] != '\0' ? 2 : 1;
        if (i + length > room) break;
        i += length;
    }
    return i;
}

}  // namespace

// Called by Canvas::SetFont; records the request. Never fails for want of the face.
HFONT WINAPI CreateFontA(int cHeight, int cWidth, int /*cEscapement*/, int /*cOrientation*/, int cWeight,
                         DWORD bItalic, DWORD /*bUnderline*/, DWORD /*bStrikeOut*/, DWORD iCharSet,
                         DWORD /*iOutPrecision*/, DWORD /*iClipPrecision*/, DWORD /*iQuality*/,
                         DWORD iPitchAndFamily, LPCSTR pszFaceName) {
    platform::GdiObject* object = nullptr;
    HGDIOBJ handle = platform::GdiCreate(platform::GdiKind::Font, &object);
    if (!handle || !object) return nullptr;
    platform::FontData& font = object->font;
    font = platform::FontData{};
    font.height = cHeight;
    font.width = cWidth;
    font.weight = cWeight;
    font.italic = bItalic != 0;
    font.charSet = iCharSet;
    font.pitchAndFamily = iPitchAndFamily;
    if (pszFaceName) {
        size_t length = FaceLengthAtCharBoundary(pszFaceName, LF_FACESIZE - 1);
        std::memcpy(font.face, pszFaceName, length);
        font.face[length] = '\0';
    }
    return reinterpret_cast<HFONT>(handle);
}

// Called by Canvas::Print; drawing comes with the glyph renderer.
BOOL WINAPI TextOutA(HDC hdc, int /*x*/, int /*y*/, LPCSTR lpString, int c) {
    if (!hdc || !lpString || c < 0) return FALSE;
    return TRUE;
}

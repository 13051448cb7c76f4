// canvas/canvas.cpp -- the Canvas surface and drawing state, the canvas table, text lines
//
// A canvas is a memory DC with a 24-bit bottom-up DIB section selected into it. Each change of
// font, pen or brush creates a new object and deletes the one it replaces; releasing a canvas
// deletes its DC first, which lets go of everything selected into it, then those objects.
// Pixel compositing is in compositing.cpp.
#include "canvas.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

Canvas canvases[CANVAS_COUNT];
int currentCanvas = 0;

namespace {

constexpr size_t PRINT_FORMAT_BUFFER = 128;

// The program's texts are code page 932 on every build, whatever the system's own code page.
constexpr UINT TEXT_CODE_PAGE = 932;
bool IsLeadByte(unsigned char byte) { return IsDBCSLeadByteEx(TEXT_CODE_PAGE, byte) != FALSE; }

// Length of the longest prefix of `text` of at most `room` bytes made of whole code page 932
// characters: a double-byte character is never split, and a lead byte with no trail byte after it
// (the end of a truncated line) is not kept.
size_t PrefixAtCharBoundary(const char* text, size_t room) {
    size_t length = 0;
    while (text[length] != '\0') {
        bool lead = IsLeadByte(static_cast<unsigned char>(text[length]));
        if (lead && text[length + 1] == '\0') break;
        size_t next = lead ? 2 : 1;
        if (length + next > room) break;
        length += next;
    }
    return length;
}

COLORREF CurrentColor(const Canvas& canvas) { return RGB(canvas.red, canvas.green, canvas.blue); }

// Puts `created` into the canvas's DC and deletes the object it replaces. When the object could
// not be created or selected the canvas keeps what it had, so nothing leaks and nothing dangles.
bool SelectReplacing(HDC dc, HGDIOBJ created) {
    HGDIOBJ replaced = created ? SelectObject(dc, created) : nullptr;
    if (!replaced) {
        if (created) DeleteObject(created);
        return false;
    }
    if (replaced != created) DeleteObject(replaced);
    return true;
}

}  // namespace

Canvas::~Canvas() { Release(); }

// Called at window creation (back buffer) and by picture loading. Frees any previous surface,
// then makes a black surface of that size with white colour, pen and brush and the default
// font. The drawing position and the blend settings are kept. False, with no surface at all
// (nothing to draw on, nothing drawn from), when the device context or the bitmap cannot be had.
bool Canvas::Create(int32_t newWidth, int32_t newHeight) {
    Release();

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = newWidth;
    info.bmiHeader.biHeight = newHeight;  // positive: rows bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    int64_t imageBytes = int64_t(RowLength(newWidth)) * newHeight;
    info.bmiHeader.biSizeImage = imageBytes > 0 && imageBytes <= int64_t(UINT32_MAX) ? DWORD(imageBytes) : 0;

    dc = CreateCompatibleDC(nullptr);
    void* pixels = nullptr;
    bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
    bits = static_cast<uint8_t*>(pixels);
    if (!dc || !bitmap || !bits) {
        if (dc) DeleteDC(dc);
        if (bitmap) DeleteObject(bitmap);
        dc = nullptr;
        bitmap = nullptr;
        bits = nullptr;
        width = newWidth;   // the size asked for stays on record, as after Release
        height = newHeight;
        return false;
    }
    SelectObject(dc, bitmap);  // replaces the DC's default bitmap, which is not ours to delete

    font = nullptr;
    pen = nullptr;
    brush = nullptr;
    width = newWidth;
    height = newHeight;
    SetColor(255, 255, 255);
    SetFont("ＭＳ ゴシック", 12);
    UpdatePen();
    UpdateBrush();
    SetBkMode(dc, TRANSPARENT);
    SetPolyFillMode(dc, ALTERNATE);
    live = true;
    return true;
}

// Called by Create and at program exit. Does nothing on a canvas without surface; otherwise
// deletes the DC, then bitmap, font, pen and brush. Size, position, colour and blend settings stay.
void Canvas::Release() {
    if (!live) return;
    DeleteDC(dc);
    DeleteObject(bitmap);
    DeleteObject(font);
    DeleteObject(pen);
    DeleteObject(brush);
    dc = nullptr;
    bitmap = nullptr;
    font = nullptr;
    pen = nullptr;
    brush = nullptr;
    bits = nullptr;
    live = false;
}

// Creates the font (normal weight, fixed pitch) and makes it current; the face name record is
// cut at a character boundary to fit its 64 bytes.
void Canvas::SetFont(const char* face, int32_t newHeight) {
    const char* name = face ? face : "";
    HFONT created = CreateFontA(newHeight, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH,
                                name);
    if (!SelectReplacing(dc, created)) return;
    font = created;
    size_t length = PrefixAtCharBoundary(name, sizeof faceName - 1);
    std::memcpy(faceName, name, length);
    faceName[length] = '\0';
    fontHeight = newHeight;
    fontWeight = FW_NORMAL;
    fontStyle = 0;
}

// The current colour and the text colour; pen and brush stay as they were.
void Canvas::SetColor(uint8_t newRed, uint8_t newGreen, uint8_t newBlue) {
    red = newRed;
    green = newGreen;
    blue = newBlue;
    SetTextColor(dc, CurrentColor(*this));
}

void Canvas::UpdatePen() {
    HPEN created = CreatePen(PS_SOLID, 1, CurrentColor(*this));
    if (SelectReplacing(dc, created)) pen = created;
}

void Canvas::UpdateBrush() {
    HBRUSH created = CreateSolidBrush(CurrentColor(*this));
    if (SelectReplacing(dc, created)) brush = created;
}

// The game's way of setting a colour: text colour, pen and brush together.
void Canvas::UseColor(uint8_t newRed, uint8_t newGreen, uint8_t newBlue) {
    SetColor(newRed, newGreen, newBlue);
    UpdatePen();
    UpdateBrush();
}

void Canvas::MoveTo(int32_t newX, int32_t newY) {
    x = newX;
    y = newY;
    MoveToEx(dc, x, y, nullptr);
}

// Draws the text with its top-left corner at the drawing position and moves down one line.
void Canvas::Print(const char* text) {
    const char* line = text ? text : "";
    TextOutA(dc, x, y, line, int(std::strlen(line)));
    y = int32_t(uint32_t(y) + uint32_t(fontHeight));  // wraps rather than overflowing
}

// Formats one line into a 128-byte buffer and prints it on the current canvas. A longer line is
// cut to the last whole character within 127 bytes; a format that fails prints an empty line.
void PrintFormat(const char* format, ...) {
    if (currentCanvas < 0 || currentCanvas >= CANVAS_COUNT) return;
    char line[PRINT_FORMAT_BUFFER];
    int written = -1;
    if (format) {
        va_list values;
        va_start(values, format);
        written = std::vsnprintf(line, sizeof line, format, values);
        va_end(values);
    }
    if (written < 0) {
        line[0] = '\0';
    } else if (size_t(written) >= sizeof line) {
        line[PrefixAtCharBoundary(line, sizeof line - 1)] = '\0';
    }
    canvases[currentCanvas].Print(line);
}

// canvas/canvas.h -- the Canvas off-screen surface, the canvas table and the current-canvas helpers
#pragma once

#include "../platform/win32.h"

#include <cstdint>

#if defined(__GNUC__)
#define CANVAS_PRINTF_FORMAT __attribute__((format(printf, 1, 2)))
#else
#define CANVAS_PRINTF_FORMAT
#endif

constexpr int CANVAS_COUNT = 32;
constexpr int BACK_BUFFER = 0;     // the frame the window shows
constexpr int BLANK_CANVAS = 31;   // never drawn on: stays black, copied over the back buffer to clear it

// How Canvas::Blit combines pixels; read from the destination canvas.
enum BlendMode : int32_t {
    BLEND_GDI = 0,        // the platform's block copy
    BLEND_COPY = 1,
    BLEND_KEY = 2,        // skip source pixels equal to the key colour in all three bytes
    BLEND_ALPHA = 3,
    BLEND_ALPHA_KEY = 4,  // skip source pixels equal to the key colour in any one byte
    BLEND_ADD = 5,
    BLEND_SUB = 6,
};

// A memory DC with a 24-bit bottom-up DIB section selected into it, plus its drawing state.
// Device-context drawing and direct pixel work share the one surface, in program order.
class Canvas {
public:
    Canvas() = default;
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    bool Create(int32_t width, int32_t height);
    void Release();
    void SetFont(const char* face, int32_t height);
    void SetColor(uint8_t red, uint8_t green, uint8_t blue);
    void UpdatePen();
    void UpdateBrush();
    void UseColor(uint8_t red, uint8_t green, uint8_t blue);
    void MoveTo(int32_t x, int32_t y);
    void Print(const char* text);
    void Blit(const Canvas& source, int32_t sourceX, int32_t sourceY, int32_t width, int32_t height);

    bool live = false;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
    char faceName[64] = {};
    int32_t fontHeight = 0;
    int32_t fontWeight = 0;
    int32_t fontStyle = 0;
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    uint8_t* bits = nullptr;
    int32_t width = 0;
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    uint8_t red = 0;
    uint8_t green = 0;
    uint8_t blue = 0;
    int32_t blendMode = 0;
    int32_t alpha = 0;
};

extern Canvas canvases[CANVAS_COUNT];
extern int currentCanvas;

// Row length in bytes of a 24-bit DIB row: width x 3 rounded up to a multiple of 4.
int32_t RowLength(int32_t width);

// On canvases[currentCanvas]:
void PrintFormat(const char* format, ...) CANVAS_PRINTF_FORMAT;
void DarkenRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
void DarkenAll();
uint8_t* PixelAt(int32_t x, int32_t y);

// game/pictures.cpp -- first-frame loading: every canvas at the working size, the stage pictures
#include "../canvas/canvas.h"
#include "game_state.h"

namespace {

constexpr int32_t WORKING_WIDTH = 2000;
constexpr int32_t WORKING_HEIGHT = 480;
constexpr int FIRST_PICTURE_SLOT = 1;

// Slot 1 + i holds PICTURE_FILES[i]: per stage the centre, left and right picture.
constexpr const char* PICTURE_FILES[STAGE_COUNT * PICTURES_PER_STAGE] = {
    "1-c.bmp", "1-l.bmp", "1-r.bmp",
    "2-c.bmp", "2-l.bmp", "2-r.bmp",
    "3-c.bmp", "3-l.bmp", "3-r.bmp",
    "4-c.bmp", "4-l.bmp", "4-r.bmp",
    "5-c.bmp", "5-l.bmp", "5-r.bmp",
};

}  // namespace

// Called once by GameFrame on its first call. Afterwards the back buffer and every unused slot
// are 2000 x 480 and black, and each picture slot holds its file at the file's own size, or stays
// 2000 x 480 black when the file is missing or unreadable (the game goes on without it).
void LoadPictures() {
    for (int i = 0; i < CANVAS_COUNT; ++i) {
        canvases[i].Create(WORKING_WIDTH, WORKING_HEIGHT);
        currentCanvas = i;
    }

    for (int i = 0; i < STAGE_COUNT * PICTURES_PER_STAGE; ++i) {
        int slot = FIRST_PICTURE_SLOT + i;
        currentCanvas = slot;
        Canvas& canvas = canvases[slot];
        canvas.MoveTo(0, 0);
        HBITMAP picture = static_cast<HBITMAP>(LoadImageA(nullptr, PICTURE_FILES[i], IMAGE_BITMAP, 0, 0,
                                                          LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (picture == nullptr) continue;

        BITMAP description = {};
        GetObjectA(picture, sizeof description, &description);
        HDC pictureDc = CreateCompatibleDC(nullptr);
        SelectObject(pictureDc, picture);
        // The copy converts whatever format the file had into the canvas's 24 bits.
        canvas.Create(description.bmWidth, description.bmHeight);
        BitBlt(canvas.dc, canvas.x, canvas.y, description.bmWidth, description.bmHeight, pictureDc, 0, 0,
               SRCCOPY);
        DeleteDC(pictureDc);
        DeleteObject(picture);
    }
    // currentCanvas is left at the last picture slot; the frame prologue selects the back buffer.
}

// game/pictures.cpp -- first-frame loading: every canvas at the working size, the stage pictures
#include "../canvas/canvas.h"
#include "game_state.h"

#include <cstdio>

namespace {

constexpr int32_t WORKING_WIDTH = 2000;
constexpr int32_t WORKING_HEIGHT = 480;
// Pictures take the slots from FIRST_PICTURE_SLOT up to, not including, the blank canvas.
static_assert(FIRST_PICTURE_SLOT + PICTURE_COUNT <= BLANK_CANVAS, "every picture needs a canvas slot of its own");

// One line on standard error when pictures are missing, since they only show as black areas:
// how many, and the folder they were looked for in (control characters shown as '?', so a
// strange folder name cannot break the line or talk to the terminal).
void ReportMissingPictures(int missing) {
    if (missing == 0) return;
    char folder[4096];
    DWORD length = GetCurrentDirectoryA(sizeof folder, folder);
    if (length == 0 || length >= sizeof folder) std::snprintf(folder, sizeof folder, "the current directory");
    for (char* p = folder; *p; ++p) {
        if (static_cast<unsigned char>(*p) < 0x20 || *p == 0x7F) *p = '?';
    }
    std::fprintf(stderr,
                 "nubirateo: %d of %d pictures not found or unreadable in %s (start the game in the folder "
                 "that holds %s ... %s)\n",
                 missing, PICTURE_COUNT, folder, PictureFileOfSlot(FIRST_PICTURE_SLOT).text,
                 PictureFileOfSlot(FIRST_PICTURE_SLOT + PICTURE_COUNT - 1).text);
}

// The back buffer and the blank canvas: without them no frame can be drawn (or cleared). The
// other slots may fail and stay without a surface: a picture then shows black, as a missing one.
bool RequiredCanvasMissing() {
    const int required[] = {BACK_BUFFER, BLANK_CANVAS};
    for (int slot : required) {
        if (canvases[slot].live) continue;
        std::fprintf(stderr, "nubirateo: cannot make the %d x %d %s (not enough memory?)\n", WORKING_WIDTH,
                     WORKING_HEIGHT, slot == BACK_BUFFER ? "back buffer" : "blank canvas");
        return true;
    }
    return false;
}

}  // namespace

// Called once by GameFrame on its first call. Afterwards the back buffer and every unused slot
// are 2000 x 480 and black, and each picture slot holds its file at the file's own size, or stays
// 2000 x 480 black when the file is missing or unreadable (the game goes on without it, and
// one line on standard error says how many are missing and where they were looked for). A
// picture whose canvas cannot be had counts as unreadable. False, after one line on standard
// error and before any picture is read, when the back buffer or the blank canvas cannot be had.
bool LoadPictures() {
    for (int i = 0; i < CANVAS_COUNT; ++i) {
        canvases[i].Create(WORKING_WIDTH, WORKING_HEIGHT);
        currentCanvas = i;
    }
    if (RequiredCanvasMissing()) return false;

    int missing = 0;
    for (int i = 0; i < PICTURE_COUNT; ++i) {
        int slot = FIRST_PICTURE_SLOT + i;
        currentCanvas = slot;
        Canvas& canvas = canvases[slot];
        canvas.MoveTo(0, 0);
        HBITMAP picture = static_cast<HBITMAP>(LoadImageA(nullptr, PictureFileOfSlot(slot).text, IMAGE_BITMAP, 0, 0,
                                                          LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (picture == nullptr) {
            ++missing;
            continue;
        }

        BITMAP description = {};
        GetObjectA(picture, sizeof description, &description);
        HDC pictureDc = CreateCompatibleDC(nullptr);
        SelectObject(pictureDc, picture);
        // The copy converts whatever format the file had into the canvas's 24 bits.
        if (canvas.Create(description.bmWidth, description.bmHeight)) {
            BitBlt(canvas.dc, canvas.x, canvas.y, description.bmWidth, description.bmHeight, pictureDc, 0, 0,
                   SRCCOPY);
        } else {
            ++missing;
        }
        DeleteDC(pictureDc);
        DeleteObject(picture);
    }
    ReportMissingPictures(missing);
    // currentCanvas is left at the last picture slot; the frame prologue selects the back buffer.
    return true;
}

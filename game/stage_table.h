// game/stage_table.h -- the built-in level data: headings, hit boxes and marks, and the picture
// files and slots each stage's number gives
//
// A new stage is a new entry of stageTable with STAGE_COUNT one larger, its three pictures in
// assets/ and new golden frames: every file name, slot and count elsewhere (the build's picture
// list, the tests' click points, the manual pages) follows from this header.
#pragma once

#include <cstdint>

constexpr int STAGE_COUNT = 5;
constexpr int DIFFERENCES_PER_STAGE = 3;
constexpr int PICTURES_PER_STAGE = 3;   // in display order: left, centre, right
constexpr int PICTURE_SIZE = 190;
constexpr int PICTURE_Y = 130;
constexpr int PICTURE_X[PICTURES_PER_STAGE] = {15, 225, 435};

// A rectangle in client coordinates; every bound is exclusive.
struct HitBox {
    int32_t xLow;
    int32_t xHigh;
    int32_t yLow;
    int32_t yHigh;
};

// Where "済" is printed in one picture once the difference is found.
struct MarkDef {
    int32_t markX;
    int32_t markY;
    int32_t markHeight;
};

struct DifferenceDef {
    HitBox boxes[PICTURES_PER_STAGE];
    MarkDef marks[PICTURES_PER_STAGE];
};

struct StageDef {
    const char* heading;
    DifferenceDef differences[DIFFERENCES_PER_STAGE];
};

extern const StageDef stageTable[STAGE_COUNT];

// ---- picture files and slots -----------------------------------------------------------------
// Stage N's pictures are the files "N-c.bmp", "N-l.bmp" and "N-r.bmp" (centre, left, right), held
// in the canvas slots from FIRST_PICTURE_SLOT on, stage by stage, each stage's in that file order.
constexpr int FIRST_PICTURE_SLOT = 1;
constexpr int PICTURE_COUNT = STAGE_COUNT * PICTURES_PER_STAGE;
constexpr char PICTURE_FILE_SIDES[PICTURES_PER_STAGE] = {'c', 'l', 'r'};
// For each picture in display order (left, centre, right), its place in the file order.
constexpr int FILE_SIDE_OF_PICTURE[PICTURES_PER_STAGE] = {1, 0, 2};

// The slot of picture `picture` (display order) of the stage with index `stageIndex` (0-based).
constexpr int PictureSlot(int stageIndex, int picture) {
    return FIRST_PICTURE_SLOT + PICTURES_PER_STAGE * stageIndex + FILE_SIDE_OF_PICTURE[picture];
}

// The file a picture slot is loaded from, "1-c.bmp" for the first slot.
struct PictureFileName {
    char text[16];
};
PictureFileName PictureFileOfSlot(int slot);

// game/stage_table.h -- the built-in level data: headings, picture slots, hit boxes and marks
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
    int32_t pictureSlots[PICTURES_PER_STAGE];
    DifferenceDef differences[DIFFERENCES_PER_STAGE];
};

extern const StageDef stageTable[STAGE_COUNT];

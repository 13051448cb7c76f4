// tests/lib/stage_points.h -- where the tests click to find each difference and press the title's buttons, from the game's own
//
// The title's buttons are clicked at their centres.
// One point a difference: the centre of its box in one of the three pictures, the picture turning
// from difference to difference and stage to stage (stage 1: left, centre, right; stage 2:
// centre, right, left; ...), so that a playthrough finds differences in every picture.
#pragma once

#include "game/game_state.h"
#include "game/stage_table.h"

namespace stage_points {

struct Point {
    int32_t x, y;
};

// The picture (display order) a test clicks for difference `difference` of stage index `stageIndex`.
constexpr int ClickedPicture(int stageIndex, int difference) {
    return (stageIndex + difference) % PICTURES_PER_STAGE;
}

constexpr Point Centre(const HitBox& box) { return {(box.xLow + box.xHigh) / 2, (box.yLow + box.yHigh) / 2}; }

inline Point ClickPoint(int stageIndex, int difference) {
    return Centre(stageTable[stageIndex].differences[difference].boxes[ClickedPicture(stageIndex, difference)]);
}

// Where the tests click the title's buttons.
constexpr Point START_POINT = Centre(START_BUTTON);
constexpr Point RULES_POINT = Centre(RULES_BUTTON);

}  // namespace stage_points

// tests/unit/game/frame_driver.h -- puts the program into its first-frame state and runs frames
//
// Needs nothing but the program itself, so that the replay of tests/frames/ links it on every
// build (ours, WebAssembly, real GDI) as the unit tests do.
#pragma once

#include <cstdint>

#include "game/stage_table.h"

namespace game_test {

// The pictures of a stage by name, in display order, as the SVG sources' hit-box ids and the
// replay script name them.
constexpr const char* PICTURE_NAMES[PICTURES_PER_STAGE] = {"left", "centre", "right"};

// Puts the program into its state before the first frame: game state, input, and the canvas
// table with only the back buffer created at the client size (as window creation leaves it).
void ResetProgram();

// Runs one frame with this input, fed as PollInput feeds it (keysBefore = keysNow, then the new
// sample, so the game computes its own new presses); returns GameFrame's result.
int Step(int32_t x, int32_t y, bool down, uint32_t otherKeys = 0);

}  // namespace game_test

// game/game.h -- the game's single per-frame entry point, called by the frame loop
#pragma once

// Runs one frame of the game and draws it into the back buffer.
// Returns 0 to go on, nonzero when the program should close.
int GameFrame();

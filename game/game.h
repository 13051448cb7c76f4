// game/game.h -- the game's single per-frame entry point, called by the frame loop
#pragma once

// What GameFrame returns besides 0 (go on) and 1 (the game is over: close the window): the
// canvases the game cannot do without could not be had, one line on standard error says so,
// and the program ends with exit code 1.
constexpr int GAME_CANNOT_RUN = -1;

// Runs one frame of the game and draws it into the back buffer.
// Returns 0 to go on, nonzero when the program should close (GAME_CANNOT_RUN: as a failure).
int GameFrame();

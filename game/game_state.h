// game/game_state.h -- the game's one global record, its screen modes and the screen steps
#pragma once

#include <cstdint>

#include "stage_table.h"

// The screen shown now; any other value of GameState::mode draws a black frame.
enum GameMode : int32_t {
    MODE_TITLE = 1,
    MODE_RULES = 2,
    MODE_PLAY = 3,    // stage play, including the stage-clear sequence
    MODE_ENDING = 4,
};

struct GameState {
    bool loadPending;                     // the stage pictures have not been loaded yet
    int32_t mode;                         // a GameMode
    int32_t stage;                        // 1 .. STAGE_COUNT
    int32_t startHighlight;               // grey of the start button's interior: 0 or 150
    int32_t rulesHighlight;               // grey of the rules button's interior: 0 or 150
    int32_t clearTextY;                   // y of the rising stage-clear text; CLEAR_TEXT_START_Y outside the sequence
    int32_t creditsY;                     // y of the ending roll's first line
    int32_t remaining;                    // differences of this stage still to find
    bool found[DIFFERENCES_PER_STAGE];    // per difference of this stage: found already
    int32_t endFrames;                    // frames drawn since the ending roll stopped
};

// Where the stage-clear text starts rising from, and the ending roll's first line: below the window.
constexpr int32_t CLEAR_TEXT_START_Y = 500;
constexpr int32_t CREDITS_START_Y = 500;

// The state a run starts with. The program never resets gameState; tests start from this.
constexpr GameState INITIAL_GAME_STATE = {
    true, MODE_TITLE, 1, 0, 0, CLEAR_TEXT_START_Y, CREDITS_START_Y, DIFFERENCES_PER_STAGE, {}, 0,
};

// The title's two buttons, white frame line included. As a difference's box, every bound is
// exclusive: the pointer is on a button strictly inside its frame's outer lines. The tests'
// drivers click their centres (tests/lib/stage_points.h).
constexpr HitBox START_BUTTON = {250, 390, 280, 330};
constexpr HitBox RULES_BUTTON = {250, 390, 350, 400};

extern GameState gameState;

// Inputs newly down in this frame (keysNow AND NOT keysBefore); GameFrame sets it at its entry
// and nothing else writes it, so every step of a frame sees the same click.
extern uint32_t keysPressed;

// First-frame loading: re-creates all canvases at the working size and loads every stage's pictures.
// False when the back buffer or the blank canvas could not be had (and a line says so).
bool LoadPictures();

// Screen steps, run by GameFrame after the frame prologue; they draw into the back buffer.
void TitleFrame();
void RulesFrame();
void PlayFrame();
void StageClearFrame();
int EndingFrame();   // 1 asks for the program to close

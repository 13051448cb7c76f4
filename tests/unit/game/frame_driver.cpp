// tests/unit/game/frame_driver.cpp -- the program's reset and one frame of input, for tests on any build
#include "frame_driver.h"

#include "canvas/canvas.h"
#include "game/game.h"
#include "game/game_state.h"
#include "shell/shell.h"

namespace game_test {

// Clears game state, input and canvas slots, leaving a selected back buffer, after which each Step
// supplies one input sample and runs GameFrame.
void ResetProgram() {
    gameState = INITIAL_GAME_STATE;
    keysPressed = 0;
    keysNow = 0;
    keysBefore = 0;
    pressedSinceSample = 0;
    mouseX = 0;
    mouseY = 0;
    for (Canvas& canvas : canvases) {
        canvas.Release();
        // Release and Create keep position and blend settings, so values from an earlier test
        // would survive without these resets.
        canvas.MoveTo(0, 0);
        canvas.blendMode = 0;
        canvas.alpha = 0;
    }
    canvases[BACK_BUFFER].Create(SCREEN_WIDTH, SCREEN_HEIGHT);
    currentCanvas = BACK_BUFFER;
}

int Step(int32_t x, int32_t y, bool down, uint32_t otherKeys) {
    keysBefore = keysNow;
    keysNow = (down ? INPUT_LBUTTON : 0) | otherKeys;
    mouseX = x;
    mouseY = y;
    return GameFrame();
}

}  // namespace game_test

// tests/lib/program_reset.cpp -- the program's state before its first frame, for tests and benchmarks
#include "tests/lib/program_reset.h"

#include "canvas/canvas.h"
#include "game/game_state.h"
#include "shell/shell.h"

void ResetProgram() {
    gameState = INITIAL_GAME_STATE;
    keysPressed = 0;
    ResetInput();
    for (Canvas& canvas : canvases) {
        canvas.Release();
        canvas.MoveTo(0, 0);
        canvas.blendMode = 0;
        canvas.alpha = 0;
    }
    canvases[BACK_BUFFER].Create(SCREEN_WIDTH, SCREEN_HEIGHT);
    currentCanvas = BACK_BUFFER;
}

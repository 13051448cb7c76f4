// game/frame.cpp -- GameFrame: new presses, first-frame loading, the frame prologue and dispatch

#include "../canvas/canvas.h"
#include "../shell/shell.h"
#include "game_state.h"

GameState gameState = INITIAL_GAME_STATE;
uint32_t keysPressed = 0;

// Called by the frame loop once per tick, right after PollInput. Draws the whole frame into the
// back buffer (nothing of the previous frame survives) and returns 1 only when the ending has
// finished and the program should close.
int GameFrame() {
    keysPressed = keysNow & ~keysBefore;

    // The first frame both loads and draws the title screen, so no tick is spent on loading alone.
    if (gameState.loadPending) {
        gameState.loadPending = false;
        if (!LoadPictures()) return GAME_CANNOT_RUN;
    }

    currentCanvas = BACK_BUFFER;
    Canvas& screen = canvases[BACK_BUFFER];
    screen.MoveTo(0, 0);
    screen.blendMode = BLEND_GDI;
    screen.alpha = 0;
    // Only the visible part is cleared: the back buffer is wider than the window.
    screen.Blit(canvases[BLANK_CANVAS], 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT);
    SetWindowText(mainWindow, "ヌビラテオ");

    switch (gameState.mode) {
    case MODE_TITLE:
        TitleFrame();
        break;
    case MODE_RULES:
        RulesFrame();
        break;
    case MODE_PLAY:
        PlayFrame();
        break;
    case MODE_ENDING:
        return EndingFrame();
    default:
        break;   // no screen: the frame stays black
    }
    return 0;
}

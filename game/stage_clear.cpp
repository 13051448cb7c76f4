// game/stage_clear.cpp -- one frame of the stage-clear sequence: dim, raise the text, advance
#include "../canvas/canvas.h"
#include "game_state.h"

namespace {

constexpr uint8_t DARKENING = 150;
constexpr int32_t CLEAR_TEXT_RISE = 4;
constexpr int32_t CLEAR_TEXT_END_Y = -60;   // the sequence ends once the text is above this

}  // namespace

// Called by PlayFrame as its last step in every frame in which nothing remains to be found,
// after the stage has been drawn. Lasts 141 frames (text at 496 down to -64); the next stage, or
// after the last one the ending, is drawn from the frame after.
void StageClearFrame() {
    Canvas& screen = canvases[currentCanvas];

    // The shown area is redrawn every frame, so the dimming never builds up.
    screen.UseColor(DARKENING, DARKENING, DARKENING);
    DarkenAll();

    gameState.clearTextY -= CLEAR_TEXT_RISE;
    screen.MoveTo(100, gameState.clearTextY);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 50);
    screen.Print("ステージ　クリア！");

    if (gameState.clearTextY < CLEAR_TEXT_END_Y) {
        if (gameState.stage < STAGE_COUNT) {
            gameState.stage += 1;
        } else {
            gameState.mode = MODE_ENDING;   // the stage stays at the last one
        }
        gameState.remaining = DIFFERENCES_PER_STAGE;
        gameState.clearTextY = CLEAR_TEXT_START_Y;
        for (bool& found : gameState.found) found = false;
    }
}

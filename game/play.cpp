// game/play.cpp -- stage play: the count, the heading, three pictures, the marks and the hit test
#include "../canvas/canvas.h"
#include "../shell/shell.h"
#include "game_state.h"

namespace {

bool PointerInBox(const HitBox& box) {
    return mouseX > box.xLow && mouseX < box.xHigh && mouseY > box.yLow && mouseY < box.yHigh;
}

}  // namespace

// Called by GameFrame in MODE_PLAY. Everything is drawn before this frame's click is tested,
// so a find shows (lower count, new marks) from the next frame on. Once nothing remains, the
// stage-clear sequence runs as the rest of the same frame.
void PlayFrame() {
    Canvas& screen = canvases[currentCanvas];

    screen.MoveTo(130, 400);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 30);
    PrintFormat("残りの間違いは　%d　つです。", gameState.remaining);

    if (gameState.stage < 1 || gameState.stage > STAGE_COUNT) return;
    int stageIndex = gameState.stage - 1;
    const StageDef& stage = stageTable[stageIndex];

    screen.MoveTo(250, 30);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 30);
    screen.Print(stage.heading);

    // The top-left PICTURE_SIZE square of each picture, whatever the picture's own size.
    for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
        screen.MoveTo(PICTURE_X[picture], PICTURE_Y);
        screen.Blit(canvases[PictureSlot(stageIndex, picture)], 0, 0, PICTURE_SIZE, PICTURE_SIZE);
    }

    // A found difference is marked in all three pictures, whichever one was clicked.
    for (int difference = 0; difference < DIFFERENCES_PER_STAGE; ++difference) {
        if (!gameState.found[difference]) continue;
        for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
            const MarkDef& mark = stage.differences[difference].marks[picture];
            screen.MoveTo(mark.markX, mark.markY);
            screen.UseColor(0, 0, 0);
            screen.SetFont("ＭＳ ゴシック", mark.markHeight);
            screen.Print("済");
        }
    }

    // A found difference's boxes are shut off; the boxes of one stage never overlap, so one
    // click finds at most one difference.
    bool click = (keysPressed & INPUT_LBUTTON) != 0;
    for (int difference = 0; difference < DIFFERENCES_PER_STAGE; ++difference) {
        if (gameState.found[difference]) continue;
        for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
            if (click && PointerInBox(stage.differences[difference].boxes[picture])) {
                gameState.found[difference] = true;
                gameState.remaining -= 1;
            }
        }
    }

    if (gameState.remaining == 0) StageClearFrame();
}

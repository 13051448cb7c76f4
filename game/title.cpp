// game/title.cpp -- the title screen: shadowed name, start and rules buttons lit under the pointer
#include "../canvas/canvas.h"
#include "../shell/shell.h"
#include "game_state.h"

namespace {

constexpr int32_t HIGHLIGHT_GREY = 150;

// Strict on all four sides: the left and top frame lines of a button are outside it.
bool PointerOn(const HitBox& button) {
    return button.xLow < mouseX && mouseX < button.xHigh && button.yLow < mouseY && mouseY < button.yHigh;
}

// Filled white, then its interior overpainted in `grey`: a white frame one pixel wide.
void DrawButton(Canvas& screen, const HitBox& button, uint8_t grey) {
    screen.UseColor(255, 255, 255);
    Rectangle(screen.dc, button.xLow, button.yLow, button.xHigh, button.yHigh);
    screen.UseColor(grey, grey, grey);
    Rectangle(screen.dc, button.xLow + 1, button.yLow + 1, button.xHigh - 1, button.yHigh - 1);
}

}  // namespace

// Called by GameFrame in MODE_TITLE. Draws first and tests the pointer afterwards, so a highlight
// set in this frame is first seen in the next; a click on a button switches the screen from the
// next frame on.
void TitleFrame() {
    Canvas& screen = canvases[currentCanvas];

    screen.MoveTo(150, 140);
    screen.UseColor(100, 100, 100);
    screen.SetFont("ＭＳ 明朝", 70);
    screen.Print("ヌビラテオ");
    screen.MoveTo(140, 130);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 70);
    screen.Print("ヌビラテオ");

    DrawButton(screen, START_BUTTON, static_cast<uint8_t>(gameState.startHighlight));
    DrawButton(screen, RULES_BUTTON, static_cast<uint8_t>(gameState.rulesHighlight));

    screen.MoveTo(START_BUTTON.xLow + 10, START_BUTTON.yLow + 10);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 30);
    screen.Print("スタート");
    screen.MoveTo(RULES_BUTTON.xLow + 25, RULES_BUTTON.yLow + 10);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 30);
    screen.Print("ルール");

    bool click = (keysPressed & INPUT_LBUTTON) != 0;
    if (PointerOn(START_BUTTON)) {
        gameState.startHighlight = HIGHLIGHT_GREY;
        if (click) gameState.mode = MODE_PLAY;
    } else if (PointerOn(RULES_BUTTON)) {
        gameState.rulesHighlight = HIGHLIGHT_GREY;
        if (click) gameState.mode = MODE_RULES;
    } else {
        gameState.startHighlight = 0;
        gameState.rulesHighlight = 0;
    }
}

// game/title.cpp -- the title screen: shadowed name, start and rules buttons lit under the pointer
#include "../canvas/canvas.h"
#include "../shell/shell.h"
#include "game_state.h"

namespace {

constexpr int32_t HIGHLIGHT_GREY = 150;

// Strict on all four sides: the left and top frame lines of a button are outside it.
bool PointerInside(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return left < mouseX && mouseX < right && top < mouseY && mouseY < bottom;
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

    // Each button is filled white, then its interior overpainted: a white frame one pixel wide.
    uint8_t startGrey = static_cast<uint8_t>(gameState.startHighlight);
    uint8_t rulesGrey = static_cast<uint8_t>(gameState.rulesHighlight);
    screen.UseColor(255, 255, 255);
    Rectangle(screen.dc, 250, 280, 390, 330);
    screen.UseColor(startGrey, startGrey, startGrey);
    Rectangle(screen.dc, 251, 281, 389, 329);
    screen.UseColor(255, 255, 255);
    Rectangle(screen.dc, 250, 350, 390, 400);
    screen.UseColor(rulesGrey, rulesGrey, rulesGrey);
    Rectangle(screen.dc, 251, 351, 389, 399);

    screen.MoveTo(260, 290);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 30);
    screen.Print("スタート");
    screen.MoveTo(275, 360);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 30);
    screen.Print("ルール");

    bool click = (keysPressed & INPUT_LBUTTON) != 0;
    if (PointerInside(250, 280, 390, 330)) {
        gameState.startHighlight = HIGHLIGHT_GREY;
        if (click) gameState.mode = MODE_PLAY;
    } else if (PointerInside(250, 350, 390, 400)) {
        gameState.rulesHighlight = HIGHLIGHT_GREY;
        if (click) gameState.mode = MODE_RULES;
    } else {
        gameState.startHighlight = 0;
        gameState.rulesHighlight = 0;
    }
}

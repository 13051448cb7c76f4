// game/ending.cpp -- the ending: closing words and staff roll scroll up, "完" holds, then close
#include "../canvas/canvas.h"
#include "game_state.h"

namespace {

constexpr int32_t CREDITS_RISE = 3;
constexpr int32_t CREDITS_STOP_Y = -1150;   // "完" then stands at y 200
constexpr int32_t HELD_FRAMES = 25;         // the close is asked for on the 26th stopped frame

struct CreditLine {
    int32_t x;
    int32_t offsetY;   // below creditsY
    const char* text;
};

// Drawn in the height-30 font; the role names are padded to one width so the colons line up.
constexpr CreditLine CREDIT_LINES[] = {
    {210, 0, "ゲームクリア！！"},
    {80, 100, "これで、このゲームは終わりです。"},
    {80, 150, "少しは楽しんで頂けたでしょうか？"},
    {80, 200, "ご意見、ご感想等を掲示板に書き込"},
    {80, 250, "んで頂けるとありがたいです。"},
    {80, 350, "それでは、また次のゲームでお会い"},
    {80, 400, "しましょう。　さようなら！"},
    {220, 550, "～スタッフ～"},
    {130, 600, "　 企画 　： solvarine"},
    {130, 650, "　　絵　　： solvarine"},
    {130, 700, "プログラム： solvarine"},
    {130, 750, "　 監督 　： solvarine"},
    {130, 800, "　その他　： solvarine"},
};

}  // namespace

// Called by GameFrame in MODE_ENDING; ignores all input. Draws the whole roll at creditsY, then
// moves it up or, once it has stopped, counts frames. Returns 1 on the 576th ending frame
// (28.75 s after the ending began) and on every call after it, 0 before.
int EndingFrame() {
    Canvas& screen = canvases[currentCanvas];

    bool first = true;
    for (const CreditLine& line : CREDIT_LINES) {
        screen.MoveTo(line.x, gameState.creditsY + line.offsetY);
        if (first) {
            screen.UseColor(255, 255, 255);
            screen.SetFont("ＭＳ 明朝", 30);
            first = false;
        }
        screen.Print(line.text);
    }
    screen.SetFont("ＭＳ 明朝", 60);
    screen.MoveTo(290, gameState.creditsY + 1350);
    screen.Print("完");

    if (gameState.creditsY > CREDITS_STOP_Y) {
        gameState.creditsY -= CREDITS_RISE;
        return 0;
    }
    gameState.endFrames += 1;
    return gameState.endFrames > HELD_FRAMES ? 1 : 0;
}

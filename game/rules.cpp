// game/rules.cpp -- the rules page: a heading and eight lines; any click returns to the title
#include "../canvas/canvas.h"
#include "../shell/shell.h"
#include "game_state.h"

// Called by GameFrame in MODE_RULES. The colour is set once, at the heading, and holds for
// every line below it.
void RulesFrame() {
    Canvas& screen = canvases[currentCanvas];

    screen.MoveTo(250, 70);
    screen.UseColor(255, 255, 255);
    screen.SetFont("ＭＳ 明朝", 50);
    screen.Print("ルール");

    screen.MoveTo(70, 180);
    screen.SetFont("ＭＳ 明朝", 20);
    screen.Print("このヌビラテオゲームは、普通のそれと違い、３枚の絵を");
    screen.MoveTo(50, 210);
    screen.Print("使用します。その３枚の絵すべてにおいて違う箇所をさがす");
    screen.MoveTo(50, 240);
    screen.Print("と、いう新感覚のゲームです。");
    screen.MoveTo(50, 270);
    screen.Print("（似たものが既にあったらごめんなさい。）");
    screen.MoveTo(50, 300);
    screen.Print("とりあえず、一度プレイしてみれば、どんなものか分かると");
    screen.MoveTo(50, 330);
    screen.Print("思います。");
    screen.MoveTo(50, 360);
    screen.Print("　　　　　間違いの箇所をLet`s Click !");
    screen.MoveTo(190, 430);
    screen.Print("(クリックすると戻ります。)");

    // Wherever the pointer is; the title sees this click only in a later frame, no longer new.
    if (keysPressed & INPUT_LBUTTON) gameState.mode = MODE_TITLE;
}

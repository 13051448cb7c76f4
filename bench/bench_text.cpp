// bench/bench_text.cpp -- a frame's worth of the game's text: the rules page and the staff roll
//
// Each frame draws its lines as the game does, on the 2000 x 480 back buffer, with the same
// font changes: every SetFont creates a font and deletes the one it replaces. Run once with
// the layer's glyph cache (argument 1) and once without it (0), in the same process.
#include "canvas/canvas.h"
#include "platform/testing.h"

#include <benchmark/benchmark.h>

namespace {

const char* const MINCHO = "ＭＳ 明朝";

void RulesPage(Canvas& c) {
    c.MoveTo(250, 70);
    c.UseColor(255, 255, 255);
    c.SetFont(MINCHO, 50);
    c.Print("ルール");
    c.MoveTo(70, 180);
    c.SetFont(MINCHO, 20);
    c.Print("このヌビラテオゲームは、普通のそれと違い、３枚の絵を");
    const struct {
        int y;
        const char* text;
    } body[] = {
        {210, "使用します。その３枚の絵すべてにおいて違う箇所をさがす"},
        {240, "と、いう新感覚のゲームです。"},
        {270, "（似たものが既にあったらごめんなさい。）"},
        {300, "とりあえず、一度プレイしてみれば、どんなものか分かると"},
        {330, "思います。"},
        {360, "　　　　　間違いの箇所をLet`s Click !"},
    };
    for (const auto& line : body) {
        c.MoveTo(50, line.y);
        c.Print(line.text);
    }
    c.MoveTo(190, 430);
    c.Print("(クリックすると戻ります。)");
}

void StaffRoll(Canvas& c, int creditsY) {
    const struct {
        int x;
        int dy;
        const char* text;
    } rows[] = {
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
    for (const auto& row : rows) {
        c.MoveTo(row.x, creditsY + row.dy);
        if (&row == rows) {
            c.UseColor(255, 255, 255);
            c.SetFont(MINCHO, 30);
        }
        c.Print(row.text);
    }
    c.SetFont(MINCHO, 60);
    c.MoveTo(290, creditsY + 1350);
    c.Print("完");
}

struct BackBuffer {
    BackBuffer() {
        currentCanvas = BACK_BUFFER;
        canvases[BACK_BUFFER].Create(2000, 480);
    }
    ~BackBuffer() { canvases[BACK_BUFFER].Release(); }
};

void BM_RulesPage(benchmark::State& state) {
    BackBuffer buffer;
    PlatformSetGlyphCacheEnabled(state.range(0) != 0);
    RulesPage(canvases[BACK_BUFFER]);   // the first frame renders the glyphs; later ones reuse them
    for (auto _ : state) {
        RulesPage(canvases[BACK_BUFFER]);
        benchmark::DoNotOptimize(canvases[BACK_BUFFER].bits[0]);
    }
    PlatformSetGlyphCacheEnabled(true);
    state.SetLabel(state.range(0) ? "glyph cache on" : "glyph cache off");
}
BENCHMARK(BM_RulesPage)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The roll at creditsY -400, its busiest: the last lines of the message and the whole staff list
// are in the window, the rest above or below it.
void BM_StaffRoll(benchmark::State& state) {
    BackBuffer buffer;
    PlatformSetGlyphCacheEnabled(state.range(0) != 0);
    StaffRoll(canvases[BACK_BUFFER], -400);
    for (auto _ : state) {
        StaffRoll(canvases[BACK_BUFFER], -400);
        benchmark::DoNotOptimize(canvases[BACK_BUFFER].bits[0]);
    }
    PlatformSetGlyphCacheEnabled(true);
    state.SetLabel(state.range(0) ? "glyph cache on" : "glyph cache off");
}
BENCHMARK(BM_StaffRoll)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The whole roll, one frame a step from creditsY 500 to -1150: the mean cost of a frame.
void BM_StaffRollScrolling(benchmark::State& state) {
    BackBuffer buffer;
    PlatformSetGlyphCacheEnabled(state.range(0) != 0);
    int creditsY = 500;
    for (auto _ : state) {
        StaffRoll(canvases[BACK_BUFFER], creditsY);
        creditsY = creditsY > -1150 ? creditsY - 3 : 500;
        benchmark::DoNotOptimize(canvases[BACK_BUFFER].bits[0]);
    }
    PlatformSetGlyphCacheEnabled(true);
    state.SetLabel(state.range(0) ? "glyph cache on" : "glyph cache off");
}
BENCHMARK(BM_StaffRollScrolling)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

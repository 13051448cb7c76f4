// tests/texts/program_facts.cpp -- what the program is, as the texts shipped with it describe it:
// its window, its frame rate, and the keys and buttons it answers, found by pressing every one of
// them on the headless backend
//
// usage: program_facts     one line a fact:
//     client 640 480      the window's client area once made
//     frames-per-second 20
//     close key 0x1b      pressing this virtual key closes the window (keys that act only
//                         together are joined by "+")
//     close box           the window's close box closes it
//     play button left    this mouse button on the title's buttons leaves the title
//     play key 0x..       this key, the pointer on a title button, leaves the title
// Keys and buttons are tried from the title screen with the pointer on the start button, and again
// on the rules button, as the window and the frame loop take them: the keys many at a time. The game's complaint
// about missing pictures goes to standard error, once a window.
#include "game/game_state.h"
#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
#include "shell/shell.h"
#include "tests/lib/program_reset.h"

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The middle of the start and the rules button, from the game's own rectangles.
constexpr int Middle(int32_t low, int32_t high) { return (low + high) / 2; }
constexpr int BUTTONS[2][2] = {{Middle(START_BUTTON.xLow, START_BUTTON.xHigh), Middle(START_BUTTON.yLow, START_BUTTON.yHigh)},
                               {Middle(RULES_BUTTON.xLow, RULES_BUTTON.xHigh), Middle(RULES_BUTTON.yLow, RULES_BUTTON.yHigh)}};

// One frame as the frame loop runs it; false once the quit message came.
bool Frame() {
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) return false;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    PollInput();
    GameFrame();
    return true;
}

// What pressing does, from a fresh window on the title with the pointer at (x, y): closes the
// window, leaves the title, or nothing.
enum class Outcome { Nothing, Closes, LeavesTitle };

Outcome Try(int x, int y, const std::function<void(bool)>& press) {
    PlatformResetWindows();
    ResetProgram();
    static char marker;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&marker);
    if (!RegisterGameClass(instance) || !CreateGameWindow(instance, SW_SHOWDEFAULT)) {
        std::fprintf(stderr, "program_facts: no window\n");
        std::exit(1);
    }
    Frame();
    PlatformInjectMouseMove(x, y);
    Frame();
    press(true);
    bool open = Frame() && Frame();
    press(false);
    open = open && Frame() && Frame() && Frame();
    if (!open) return Outcome::Closes;
    return gameState.mode == MODE_TITLE ? Outcome::Nothing : Outcome::LeavesTitle;
}

// The worst of the outcomes on both buttons.
Outcome TryOnButtons(const std::function<void(int, int, bool)>& press) {
    Outcome worst = Outcome::Nothing;
    for (const auto& at : BUTTONS) {
        Outcome o = Try(at[0], at[1], [&](bool down) { press(at[0], at[1], down); });
        if (o == Outcome::Closes || (o == Outcome::LeavesTitle && worst == Outcome::Nothing)) worst = o;
    }
    return worst;
}

const char* Word(Outcome o) { return o == Outcome::Closes ? "close" : "play"; }

// The keys among `keys` that, pressed together, give `want` (a closed window, or any outcome
// for keys that do not close it), halving the set while it does: a few dozen tries instead of a
// try a key. A set that acts while neither half does is a combination, printed as one.
void Find(const std::vector<int>& keys, Outcome want, std::vector<std::vector<int>>& found) {
    if (keys.empty()) return;
    Outcome o = TryOnButtons([&keys](int, int, bool down) {
        for (int key : keys) PlatformInjectKey(key, down);
    });
    if (want == Outcome::Closes ? o != Outcome::Closes : o == Outcome::Nothing) return;
    if (keys.size() == 1) {
        found.push_back(keys);
        return;
    }
    std::vector<int> first(keys.begin(), keys.begin() + keys.size() / 2), second(keys.begin() + keys.size() / 2, keys.end());
    size_t before = found.size();
    Find(first, want, found);
    Find(second, want, found);
    if (found.size() == before) found.push_back(keys);
}

void PrintKeys(const char* word, const std::vector<std::vector<int>>& found) {
    for (const auto& keys : found) {
        std::printf("%s key", word);
        for (size_t i = 0; i < keys.size(); ++i) std::printf("%s0x%02x", i ? "+" : " ", keys[i]);
        std::printf("\n");
    }
}

}  // namespace

int main() {
    Try(0, 0, [](bool) {});
    std::printf("client %d %d\n", int(clientWidth), int(clientHeight));
    std::printf("frames-per-second %d\n", int(1000 / FRAME_INTERVAL_MS));
    // Every virtual key but the mouse's own, which are its buttons, pressed below as the mouse
    // presses them (left, right, middle and the two side buttons).
    std::vector<int> keys;
    for (int key = 1; key < 255; ++key) {
        if (key != VK_LBUTTON && key != VK_RBUTTON && key != VK_MBUTTON && key != 0x05 && key != 0x06)
            keys.push_back(key);
    }
    std::vector<std::vector<int>> closing, playing;
    Find(keys, Outcome::Closes, closing);
    PrintKeys("close", closing);
    std::vector<int> rest;
    for (int key : keys) {
        bool closes = false;
        for (const auto& set : closing) closes = closes || (set.size() == 1 && set[0] == key);
        if (!closes) rest.push_back(key);
    }
    Find(rest, Outcome::LeavesTitle, playing);
    PrintKeys("play", playing);
    const struct {
        const char* name;
        UINT down, up;
    } buttons[] = {{"left", WM_LBUTTONDOWN, WM_LBUTTONUP}, {"right", WM_RBUTTONDOWN, WM_RBUTTONUP},
                   {"middle", WM_MBUTTONDOWN, WM_MBUTTONUP}};
    for (const auto& b : buttons) {
        Outcome o = TryOnButtons(
            [&b](int x, int y, bool down) { PlatformInjectMouseButton(down ? b.down : b.up, x, y); });
        if (o != Outcome::Nothing) std::printf("%s button %s\n", Word(o), b.name);
    }
    for (int wheel : {WHEEL_DELTA, -WHEEL_DELTA}) {
        Outcome o = TryOnButtons([wheel](int, int, bool down) {
            if (down) PlatformInjectMouseWheel(wheel);
        });
        if (o != Outcome::Nothing) std::printf("%s wheel %d\n", Word(o), wheel);
    }
    if (Try(BUTTONS[0][0], BUTTONS[0][1], [](bool down) {
            if (down) PlatformInjectCloseRequest();
        }) == Outcome::Closes)
        std::printf("close box\n");
    PlatformResetWindows();
    return std::ferror(stdout) ? 1 : 0;
}

// tests/e2e/input_probe.cpp -- the shell's frame loop and window procedure with a game that reports
// what the layer says about the left button and what TrackMouse recorded, for the window tests
//
// Not the game: each frame it prints "lbutton=B x=X y=Y" on standard output when any of them
// changed since the last line (B: the high bit of GetKeyState(VK_LBUTTON)), and nothing else.
// With PROBE_PRESSES set it prints instead "press x=X y=Y" for each frame that holds a new press
// of the left button, with the position that frame reports.
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>

namespace {

void PrintState() {
    static int lastButton = -1, lastX = -1, lastY = -1;
    int button = (GetKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0;
    if (button != lastButton || mouseX != lastX || mouseY != lastY) {
        std::printf("lbutton=%d x=%d y=%d\n", button, static_cast<int>(mouseX), static_cast<int>(mouseY));
        std::fflush(stdout);
        lastButton = button;
        lastX = mouseX;
        lastY = mouseY;
    }
}

void PrintPress() {
    if (!(keysNow & ~keysBefore & INPUT_LBUTTON)) return;
    std::printf("press x=%d y=%d\n", static_cast<int>(mouseX), static_cast<int>(mouseY));
    std::fflush(stdout);
}

}  // namespace

int GameFrame() {
    static const bool presses = std::getenv("PROBE_PRESSES") != nullptr;
    if (presses) {
        PrintPress();
    } else {
        PrintState();
    }
    SetWindowText(mainWindow, "probe");
    return 0;
}

// tests/e2e/input_probe.cpp -- the shell's frame loop and window procedure with a game that reports
// what the layer says about the left button and what TrackMouse recorded, for the window tests
//
// Not the game: each frame it prints "lbutton=B x=X y=Y" on standard output when any of them
// changed since the last line (B: the high bit of GetKeyState(VK_LBUTTON)), and nothing else.
#include "shell/shell.h"

#include <cstdio>

int GameFrame() {
    static int lastButton = -1, lastX = -1, lastY = -1;
    int button = (GetKeyState(VK_LBUTTON) & 0x8000) ? 1 : 0;
    if (button != lastButton || mouseX != lastX || mouseY != lastY) {
        std::printf("lbutton=%d x=%d y=%d\n", button, static_cast<int>(mouseX), static_cast<int>(mouseY));
        std::fflush(stdout);
        lastButton = button;
        lastX = mouseX;
        lastY = mouseY;
    }
    SetWindowText(mainWindow, "probe");
    return 0;
}

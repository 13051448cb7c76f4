// tests/unit/shell/fake_game.cpp -- the fake GameFrame and clock of the shell tests

#include "fake_game.h"

#include "canvas/canvas.h"
#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
#include "shell/shell.h"

#include <cstdio>
#include <cstdlib>

// Stands in for the game and the clock while tests run the shell's loop. GameFrame logs clockNow,
// then lets onFrame choose the result. These are globals shared by all tests, so ResetShell comes
// before each run and EndShellTest after.
DWORD clockNow = 0;
std::vector<DWORD> frameStarts;
std::function<int(int frame)> onFrame;

namespace {

long clockReads = 0;
constexpr long MAX_CLOCK_READS = 5'000'000;  // a loop that never ends fails instead of hanging

DWORD FakeClock() {
    if (++clockReads > MAX_CLOCK_READS) {
        std::fprintf(stderr, "fake clock: read %ld times, the frame loop does not end\n", clockReads);
        std::abort();
    }
    return clockNow++;
}

}  // namespace

int GameFrame() {
    // Uses clockNow directly, since a FakeClock reading would move time on. Pushing first makes
    // the size the frame number: 1 on the first call.
    frameStarts.push_back(clockNow);
    return onFrame ? onFrame(static_cast<int>(frameStarts.size())) : 0;
}

void ResetShell(DWORD start) {
    PlatformResetWindows();
    MSG msg;
    while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
    }
    PlatformSetPumpHook(nullptr);
    PlatformHeadlessSetDisplay(true);
    canvases[BACK_BUFFER].Release();
    mainWindow = nullptr;
    clientWidth = clientHeight = 0;
    ResetInput();
    frameStarts.clear();
    onFrame = nullptr;
    clockNow = start;
    // The read limit thus applies per reset, not to the whole test program.
    clockReads = 0;
    PlatformSetClock(FakeClock);
}

void EndShellTest() {
    PlatformFailDibSectionsAfter(-1);
    PlatformSetClock(nullptr);
    PlatformSetPumpHook(nullptr);
    PlatformResetWindows();
    // Test lambdas may capture locals by reference, so none is kept past its test.
    onFrame = nullptr;
}

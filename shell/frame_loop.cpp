// shell/frame_loop.cpp -- WinMain: set-up and the fixed 50 ms frame loop
//
// The loop never sleeps: with an empty queue it spins, looking at the queue and the millisecond
// clock on every pass, so each tick lands within about a millisecond of its deadline. Messages
// always come first; one frame runs per tick at most, and ticks that passed while the loop was
// busy are dropped, not made up.

#include "shell.h"

#include <cstdio>

const DWORD FRAME_INTERVAL_MS = 50;

namespace {

// Whether clock reading `a` is later than `b`. The clock wraps every 2^32 ms; comparing the
// difference as a signed number keeps the ticks going across the wrap.
bool Later(DWORD a, DWORD b) { return static_cast<int32_t>(a - b) > 0; }

// Start-up failures are reported, not passed off as a normal end.
int StartUpFailure(const char* what) {
    std::fprintf(stderr, "nubirateo: %s\n", what);
    return 1;
}

// Why CreateGameWindow failed: the program's own reason (no back buffer), no memory as the system
// tells it, or else what is by far the most common: no display.
const char* WhyNoWindow() {
    if (windowFailure) return windowFailure;
    DWORD error = GetLastError();
    if (error == ERROR_NOT_ENOUGH_MEMORY || error == ERROR_OUTOFMEMORY) {
        return "cannot open the game window (not enough memory)";
    }
    return "cannot open the game window (is a display available?)";
}

}  // namespace

// Called by the layer's entry point. Returns the process exit code: 0 after any close, 1 when
// the window could not be set up, the message queue failed or the game cannot run.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE /*previousInstance*/, LPSTR /*commandLine*/, int showCommand) {
    if (RegisterGameClass(instance) == 0) return StartUpFailure("cannot register the window class");
    SetLastError(0);
    if (!CreateGameWindow(instance, showCommand)) return StartUpFailure(WhyNoWindow());

    bool framePending = true;
    DWORD nextTick = timeGetTime();
    timeBeginPeriod(1);

    MSG msg;
    for (;;) {
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            BOOL got = GetMessage(&msg, nullptr, 0, 0);
            if (got == 0) {
                timeEndPeriod(1);
                return static_cast<int>(msg.wParam);
            }
            if (got < 0) {
                timeEndPeriod(1);
                std::fprintf(stderr, "nubirateo: reading the message queue failed\n");
                return 1;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            continue;
        }

        if (framePending) {
            PollInput();
            int ended = GameFrame();
            if (ended == GAME_CANNOT_RUN) {
                // The game has said why on standard error.
                DestroyWindow(mainWindow);
                timeEndPeriod(1);
                return 1;
            }
            if (ended != 0) SendMessage(mainWindow, WM_CLOSE, 0, 0);
            framePending = false;
        }

        DWORD now = timeGetTime();
        if (!Later(now, nextTick)) continue;
        InvalidateRect(mainWindow, nullptr, FALSE);
        nextTick += FRAME_INTERVAL_MS;
        if (Later(now, nextTick)) nextTick = now + FRAME_INTERVAL_MS;
        framePending = true;
    }
}

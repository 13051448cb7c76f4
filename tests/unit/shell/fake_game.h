// tests/unit/shell/fake_game.h -- a stand-in GameFrame and a clock the tests drive
#pragma once

#include "platform/win32.h"

#include <functional>
#include <vector>

// The clock behind timeGetTime while a test runs: each reading returns clockNow and then moves
// it on by 1 ms, so the spinning loop makes time pass. Tests move it further themselves.
extern DWORD clockNow;

// What the fake GameFrame recorded: the clock at the start of each call, 1-based frame count.
extern std::vector<DWORD> frameStarts;
// Run at each GameFrame call with its number; its result is GameFrame's. Empty: return 0.
extern std::function<int(int frame)> onFrame;

// Puts the shell, the layer and the fake game back to their state at program start, with the
// fake clock at `start`.
void ResetShell(DWORD start);
// Restores the real clock and drops the hooks.
void EndShellTest();

// shell/shell.h -- the window, the frame loop and input sampling: globals and entry points
#pragma once

#include "../platform/win32.h"

#include <cstdint>

constexpr int SCREEN_WIDTH = 640;
constexpr int SCREEN_HEIGHT = 480;
extern const DWORD FRAME_INTERVAL_MS;   // 50: the tick period
extern const char* const GAME_CLASS_NAME;  // "win game module"

// input bits, in the order PollInput samples them
constexpr uint32_t INPUT_LEFT = 0x001;
constexpr uint32_t INPUT_UP = 0x002;
constexpr uint32_t INPUT_RIGHT = 0x004;
constexpr uint32_t INPUT_DOWN = 0x008;
constexpr uint32_t INPUT_SPACE = 0x010;
constexpr uint32_t INPUT_RETURN = 0x020;
constexpr uint32_t INPUT_CONTROL = 0x040;
constexpr uint32_t INPUT_ESCAPE = 0x080;
constexpr uint32_t INPUT_LBUTTON = 0x100;
constexpr uint32_t INPUT_RBUTTON = 0x200;
constexpr uint32_t INPUT_TAB = 0x400;
constexpr uint32_t INPUT_SHIFT = 0x800;

// window (shell/window.cpp)
extern HWND mainWindow;
extern int32_t clientWidth;
extern int32_t clientHeight;
ATOM RegisterGameClass(HINSTANCE instance);
bool CreateGameWindow(HINSTANCE instance, int showCommand);
LRESULT CALLBACK GameWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
bool OnCreate(HWND window, int32_t width, int32_t height);
// Set by OnCreate when the back buffer could not be had: why the window could not be made.
extern const char* windowFailure;

// input (shell/input.cpp)
extern uint32_t keysNow;
extern uint32_t keysBefore;
// The pointer in client coordinates: TrackMouse keeps the latest move in it; PollInput sets it
// for the frame, to where the press it reports was made, else to the latest known position.
extern int32_t mouseX;
extern int32_t mouseY;
extern int32_t wheelAccum;
extern int32_t wheelDelta;
bool PollInput();
bool TrackMouse(UINT message, WPARAM wParam, LPARAM lParam);
// Every input value to zero and no press waiting, as at start (for tests).
void ResetInput();

// frame loop (shell/frame_loop.cpp): WinMain itself, declared by the platform header

// ---- what the shell requires of a game (game/frame.cpp supplies it) ----------------------------

// What GameFrame returns besides 0 (go on) and 1 (the game is over: close the window): the
// canvases the game cannot do without could not be had, one line on standard error says so,
// and the program ends with exit code 1.
constexpr int GAME_CANNOT_RUN = -1;

// Runs one frame of the game and draws it into the back buffer; called once a tick by the frame
// loop. Returns 0 to go on, nonzero when the program should close (GAME_CANNOT_RUN: as a failure).
int GameFrame();

// shell/input.cpp -- per-frame sampling of twelve keys and buttons, and the pointer from messages

#include "shell.h"

uint32_t keysNow = 0;
uint32_t keysBefore = 0;
int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t wheelAccum = 0;
int32_t wheelDelta = 0;
uint32_t pressedSinceSample = 0;

namespace {

// The virtual key of each input bit, bit 0 first: the order of sampling.
constexpr int SAMPLED_KEYS[] = {
    VK_LEFT,   VK_UP,      VK_RIGHT,   VK_DOWN,    VK_SPACE, VK_RETURN,
    VK_CONTROL, VK_ESCAPE, VK_LBUTTON, VK_RBUTTON, VK_TAB,   VK_SHIFT,
};

}  // namespace

// Called by the frame loop right before GameFrame, once the queue is empty, so the key state
// agrees with the pointer position recorded from the same messages. A left or right button
// that went down since the last sample is down in this one even if it is up again already,
// and up in the one before, so the game's keysNow AND NOT keysBefore holds that press exactly
// once. A press held across frames is sampled as before.
bool PollInput() {
    keysBefore = keysNow & ~pressedSinceSample;
    uint32_t mask = pressedSinceSample;
    pressedSinceSample = 0;
    for (uint32_t bit = 0; bit < sizeof SAMPLED_KEYS / sizeof SAMPLED_KEYS[0]; ++bit) {
        if (GetKeyState(SAMPLED_KEYS[bit]) & 0x8000) mask |= uint32_t{1} << bit;
    }
    keysNow = mask;
    wheelDelta = wheelAccum;
    wheelAccum = 0;
    return true;
}

// Called by GameWndProc with every message before it is handled. The mouse is never captured,
// so moves arrive only from inside the client area and the position keeps the last of them.
bool TrackMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        mouseX = LOWORD(lParam);
        mouseY = HIWORD(lParam);
        break;
    case WM_MOUSEWHEEL:
        wheelAccum += GET_WHEEL_DELTA_WPARAM(wParam);
        break;
    case WM_LBUTTONDOWN:
        pressedSinceSample |= INPUT_LBUTTON;
        break;
    case WM_RBUTTONDOWN:
        pressedSinceSample |= INPUT_RBUTTON;
        break;
    default:
        break;
    }
    return true;
}

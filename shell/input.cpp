// shell/input.cpp -- per-frame sampling of twelve keys and buttons, and the pointer from messages

#include "shell.h"

uint32_t keysNow = 0;
uint32_t keysBefore = 0;
int32_t mouseX = 0;
int32_t mouseY = 0;
int32_t wheelAccum = 0;
int32_t wheelDelta = 0;

namespace {

// The virtual key of each input bit, bit 0 first: the order of sampling.
constexpr int SAMPLED_KEYS[] = {
    VK_LEFT,   VK_UP,      VK_RIGHT,   VK_DOWN,    VK_SPACE, VK_RETURN,
    VK_CONTROL, VK_ESCAPE, VK_LBUTTON, VK_RBUTTON, VK_TAB,   VK_SHIFT,
};

// A button press TrackMouse saw and no sample has reported yet, with where it was made.
struct WaitingPress {
    uint32_t button;  // INPUT_LBUTTON or INPUT_RBUTTON
    int32_t x;
    int32_t y;
};

// Presses are handed on one a button a frame, so a burst waits here, oldest first. Beyond a
// few frames' worth a press is dropped rather than handed on late.
constexpr int WAITING_PRESS_LIMIT = 8;
WaitingPress waitingPresses[WAITING_PRESS_LIMIT];
int waitingCount = 0;

// Where the pointer was last seen inside the client area: the latest move, or a press after it.
int32_t pointerX = 0;
int32_t pointerY = 0;

// A press at the client position packed in lParam joins the waiting ones (dropped when they are
// full); the pointer is known to be there from now on.
void QueuePress(uint32_t button, LPARAM lParam) {
    WaitingPress press = {button, LOWORD(lParam), HIWORD(lParam)};
    pointerX = press.x;
    pointerY = press.y;
    if (waitingCount < WAITING_PRESS_LIMIT) waitingPresses[waitingCount++] = press;
}

// Takes the oldest waiting press of each button off the list; returns their bits and sets the
// position the frame reports: the left press's, else the right's, else the pointer's.
uint32_t TakeOnePressEach(int32_t* x, int32_t* y) {
    uint32_t taken = 0;
    bool leftTaken = false;
    *x = pointerX;
    *y = pointerY;
    int kept = 0;
    for (int i = 0; i < waitingCount; ++i) {
        const WaitingPress& press = waitingPresses[i];
        if (taken & press.button) {
            waitingPresses[kept++] = press;
            continue;
        }
        if (!leftTaken) {
            *x = press.x;
            *y = press.y;
        }
        leftTaken = leftTaken || press.button == INPUT_LBUTTON;
        taken |= press.button;
    }
    waitingCount = kept;
    return taken;
}

}  // namespace

// Called by the frame loop right before GameFrame, once the queue is empty, so the key state
// agrees with the pointer position recorded from the same messages.
//
// A button that went down since the last sample is down in this one even if it is up again
// already, and up in the one before, so the game's keysNow AND NOT keysBefore holds that press
// exactly once; and the frame that reports the press reports the pointer where the press was
// made, not where it went after it. A second press of the same button before this sample is
// reported likewise in the next frame, and so on. A press held across frames is sampled as before.
bool PollInput() {
    int32_t x = 0, y = 0;
    const uint32_t pressed = TakeOnePressEach(&x, &y);
    keysBefore = keysNow & ~pressed;
    uint32_t mask = pressed;
    for (uint32_t bit = 0; bit < sizeof SAMPLED_KEYS / sizeof SAMPLED_KEYS[0]; ++bit) {
        if (GetKeyState(SAMPLED_KEYS[bit]) & 0x8000) mask |= uint32_t{1} << bit;
    }
    keysNow = mask;
    mouseX = x;
    mouseY = y;
    wheelDelta = wheelAccum;
    wheelAccum = 0;
    return true;
}

// Called by GameWndProc with every message before it is handled. The mouse is never captured,
// so moves and presses arrive only from inside the client area and the position keeps the
// last of them.
bool TrackMouse(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        mouseX = pointerX = LOWORD(lParam);
        mouseY = pointerY = HIWORD(lParam);
        break;
    case WM_MOUSEWHEEL:
        wheelAccum += GET_WHEEL_DELTA_WPARAM(wParam);
        break;
    case WM_LBUTTONDOWN:
        QueuePress(INPUT_LBUTTON, lParam);
        break;
    case WM_RBUTTONDOWN:
        QueuePress(INPUT_RBUTTON, lParam);
        break;
    default:
        break;
    }
    return true;
}

void ResetInput() {
    keysNow = keysBefore = 0;
    mouseX = mouseY = 0;
    wheelAccum = wheelDelta = 0;
    waitingCount = 0;
    pointerX = pointerY = 0;
}

// tests/windows/key_state_probe.cpp -- the Windows build's GetKeyState against the system's, as
// input reaches a window of its own and is taken from the queue in each way the game takes it
//
//     key_state_probe [SECONDS [x]]
//
// Built as the game is (the forced headers of the Windows build): GetKeyState, GetMessage and
// PeekMessage here are the build's bindings (platform/ports/windows/key_state.h, idle_peek.h).
// The system's GetKeyState is taken from user32 by name, past the binding. The probe opens a
// window, waits until it has the keyboard, and then for each case injects input with SendInput
// (keys, a mouse button) and compares, for every key code and a few out of range, what ours
// answers with what the system's does: with the input still queued, after PeekMessage
// PM_NOREMOVE, after the messages are taken with GetMessage or PeekMessage PM_REMOVE. Ours is
// asked first, as the game asks it, then the system's. With "x", the cases wait first for F12
// pressed and released on the X keyboard (the test's xdotool), and compare after each is taken.
//
// One line a case: "ok CASE" or "DIFF CASE: key:ours/system ...", and a line "note CASE: ..."
// where the system does otherwise than documented (a key state changed before its message was
// taken, or a message taken did not change it): such a case would not show a stale answer of
// ours. Every case also waits until its input reached the system (GetAsyncKeyState) and the
// queue, so that none passes on input that never came. Exits 0 when ours and the system's
// agreed everywhere and the system's moved as documented, 1 on any difference or note, 2 when
// the window never got the keyboard or input never came, within SECONDS (default 60) in all.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace {

using KeyStateCall = SHORT(WINAPI*)(int);

// The system's GetKeyState: the name GetKeyState is ours in this program.
KeyStateCall SystemKeyState() {
    static KeyStateCall call =
        reinterpret_cast<KeyStateCall>(reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "GetKeyState")));
    return call;
}

DWORD deadline = 0;   // GetTickCount at which the probe gives up waiting
HWND window = nullptr;
int differences = 0;
int notes = 0;

bool TimeLeft() { return static_cast<LONG>(deadline - GetTickCount()) > 0; }

[[noreturn]] void GiveUp(const char* what) {
    std::printf("GAVE UP: %s\n", what);
    std::fflush(stdout);
    std::exit(2);
}

LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_DESTROY) PostQuitMessage(0);
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

// Codes past either end of the key codes: ours hands those to the system.
const int OUT_OF_RANGE[] = {-1, -256, 256, 257, 0x1FF, 0x10000 + VK_SHIFT, 0x7FFFFFFF};
const size_t FIRST_KEY = sizeof OUT_OF_RANGE / sizeof OUT_OF_RANGE[0];

// Those codes, then every key code from 0 to 255.
std::vector<int> AskedCodes() {
    std::vector<int> codes(std::begin(OUT_OF_RANGE), std::end(OUT_OF_RANGE));
    for (int key = 0; key < 256; ++key) codes.push_back(key);
    return codes;
}

// Ours and the system's for every code: ours first, all of them, as the game asks a dozen keys
// in a row from one read. Prints the case's line; returns the system's answers by code.
std::vector<SHORT> Compare(const std::string& name) {
    const std::vector<int> codes = AskedCodes();
    std::vector<SHORT> ours, system;
    for (int code : codes) ours.push_back(GetKeyState(code));
    for (int code : codes) system.push_back(SystemKeyState()(code));
    std::string diff;
    char item[64];
    for (size_t i = 0; i < codes.size(); ++i) {
        if (ours[i] == system[i]) continue;
        std::snprintf(item, sizeof item, " %d:%04X/%04X", codes[i], ours[i] & 0xFFFF, system[i] & 0xFFFF);
        diff += item;
    }
    if (diff.empty()) {
        std::printf("ok %s\n", name.c_str());
    } else {
        std::printf("DIFF %s: key:ours/system%s\n", name.c_str(), diff.c_str());
        ++differences;
    }
    std::fflush(stdout);
    return system;
}

// The system's state of one key among the answers of a comparison.
SHORT Answered(const std::vector<SHORT>& system, int key) { return system[FIRST_KEY + key]; }

// A note where the system's key state does otherwise than documented: it is what ours is
// compared with either way.
void Expect(const std::string& name, bool held, const char* what) {
    if (held) return;
    std::printf("note %s: the system's GetKeyState %s\n", name.c_str(), what);
    std::fflush(stdout);
    ++notes;
}

bool Down(SHORT state) { return (state & 0x8000) != 0; }
bool AsyncDown(int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; }

// The window has the keyboard: the system puts keyboard input in this thread's queue.
bool HasKeyboard() { return GetForegroundWindow() == window && GetFocus() == window; }

// Takes (GetMessage) and dispatches every message already queued, so that each case starts from
// an empty queue and a key state brought up to date.
void Drain() {
    MSG msg;
    while (GetQueueStatus(QS_ALLINPUT) >> 16) {
        if (GetMessage(&msg, nullptr, 0, 0) <= 0) GiveUp("the window closed");
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

// Waits, taking nothing, until the queue holds input of the kinds in MASK (QS_KEY, QS_MOUSEBUTTON)
// and the system's asynchronous state shows the key KEY as WANT_DOWN: the input came.
void AwaitQueued(DWORD mask, int key, bool wantDown, const std::string& name) {
    while (!((GetQueueStatus(mask) >> 16) & mask) || AsyncDown(key) != wantDown) {
        if (!TimeLeft()) {
            std::printf("queue %08lX, key %d async %04X, foreground %p focus %p window %p\n",
                        static_cast<unsigned long>(GetQueueStatus(QS_ALLINPUT)), key, GetAsyncKeyState(key) & 0xFFFF,
                        static_cast<void*>(GetForegroundWindow()), static_cast<void*>(GetFocus()), static_cast<void*>(window));
            GiveUp(("the input of " + name + " never reached the queue").c_str());
        }
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, mask, MWMO_INPUTAVAILABLE);
    }
}

enum class Take { getMessage, peekRemove };

const char* TakeName(Take take) { return take == Take::getMessage ? "GetMessage" : "PeekMessage PM_REMOVE"; }

// Takes messages one at a time the given way, dispatching each, until the one MESSAGE for KEY
// (wParam; for a mouse button any) has been taken.
void TakeUntil(Take take, UINT message, int key) {
    MSG msg;
    for (;;) {
        if (!TimeLeft()) GiveUp("the message awaited never came");
        BOOL got = take == Take::getMessage ? GetMessage(&msg, nullptr, 0, 0) : PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE);
        if (take == Take::getMessage && got <= 0) GiveUp("the window closed");
        if (!got) continue;   // PeekMessage waits a little on an empty queue: try again
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
        bool mouse = message >= WM_MOUSEFIRST && message <= WM_MOUSELAST;
        if (msg.message == message && (mouse || static_cast<int>(msg.wParam) == key)) return;
    }
}

// Looks at the first queued message with PeekMessage PM_NOREMOVE, which leaves it queued.
void LookOnly() {
    MSG msg;
    while (!PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE))
        if (!TimeLeft()) GiveUp("nothing to look at in the queue");
}

void SendKey(int key, bool down) {
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = static_cast<WORD>(key);
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = down ? 0 : KEYEVENTF_KEYUP;
    if (key >= VK_LEFT && key <= VK_DOWN) input.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;   // the arrows' own keys
    if (SendInput(1, &input, sizeof input) != 1) std::printf("note SendInput refused key %d\n", key);
}

// The left button, with the pointer over the window's client area first so that the message
// is this window's.
void SendButton(bool down) {
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    if (SendInput(1, &input, sizeof input) != 1) std::printf("note SendInput refused the mouse button\n");
}

void PointerIntoWindow() {
    RECT client;
    GetClientRect(window, &client);
    POINT centre = {client.right / 2, client.bottom / 2};
    ClientToScreen(window, &centre);
    SetCursorPos(centre.x, centre.y);
    Drain();
}

// One key through its press and release: each queued (no message taken), looked at with
// PM_NOREMOVE, and taken the given way; ours against the system's at every step. For the mouse
// button KEY is VK_LBUTTON.
void PressAndRelease(const char* label, int key, Take take) {
    const bool mouse = key == VK_LBUTTON;
    const DWORD mask = mouse ? QS_MOUSEBUTTON : QS_KEY;
    for (bool down : {true, false}) {
        const std::string step = std::string(label) + (down ? " down" : " up");
        Drain();
        std::vector<SHORT> before = Compare(step + ": before the input");
        const SHORT was = Answered(before, key);
        if (mouse) SendButton(down); else SendKey(key, down);
        AwaitQueued(mask, key, down, step);
        std::string name = step + ": queued, nothing taken";
        Expect(name, Answered(Compare(name), key) == was, "changed before any message was taken");
        LookOnly();
        name = step + ": looked at with PeekMessage PM_NOREMOVE";
        Expect(name, Answered(Compare(name), key) == was, "changed on a message looked at and left queued");
        UINT message = mouse ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        // Shift, and Alt with it, come as WM_SYSKEY* when Alt is held; never here.
        TakeUntil(take, message, key);
        name = step + ": taken with " + TakeName(take);
        SHORT now = Answered(Compare(name), key);
        Expect(name, Down(now) == down, down ? "says up after the key's press was taken" : "says down after its release was taken");
        // Every key's low bit flips with each press taken (the toggle of Caps Lock, and of any key).
        if (down) Expect(name, (now & 1) != (was & 1), "did not flip the toggled bit on the press");
        if (!down) Expect(name, (now & 1) == (was & 1), "flipped the toggled bit on the release");
    }
}

// Two keys pressed together, then released together, both queued at once, and taken one message
// at a time as the frame loop takes them (PeekMessage PM_NOREMOVE, then GetMessage): between the
// two messages of one batch the first key has changed and the second not yet.
void TwoAtOnce(const char* label, int first, int second) {
    for (bool down : {true, false}) {
        const std::string step = std::string(label) + (down ? " down" : " up");
        Drain();
        std::vector<SHORT> before = Compare(step + ": before the input");
        SendKey(first, down);
        SendKey(second, down);
        AwaitQueued(QS_KEY, first, down, step);
        AwaitQueued(QS_KEY, second, down, step);
        std::string name = step + ": both queued, nothing taken";
        std::vector<SHORT> now = Compare(name);
        Expect(name, Answered(now, first) == Answered(before, first) && Answered(now, second) == Answered(before, second),
               "changed before any message was taken");
        const UINT message = down ? WM_KEYDOWN : WM_KEYUP;
        for (int key : {first, second}) {
            LookOnly();
            TakeUntil(Take::getMessage, message, key);
            name = step + ": key " + std::to_string(key) + "'s message taken";
            now = Compare(name);
            Expect(name, Down(Answered(now, key)) == down, "did not change with the key's message taken");
            if (key == first)
                Expect(name, Answered(now, second) == Answered(before, second), "changed the other key before its message");
        }
    }
}

// F12 pressed and released on the X keyboard (the test script's xdotool, once the window has the
// X focus): both messages queued at once, the press taken first. After the press is taken the
// key reads down, though the keyboard has let it go already. Its arrival also tells that the X
// focus, and the key state Wine brings in line with the X keyboard with it, came before the
// cases that follow.
void KeyFromX() {
    std::printf("waiting for F12 from X\n");
    std::fflush(stdout);
    TakeUntil(Take::getMessage, WM_KEYDOWN, VK_F12);
    std::string name = "F12 from X down: taken with GetMessage";
    Expect(name, Down(Answered(Compare(name), VK_F12)), "says up after the key's press was taken");
    TakeUntil(Take::getMessage, WM_KEYUP, VK_F12);
    name = "F12 from X up: taken with GetMessage";
    Expect(name, !Down(Answered(Compare(name), VK_F12)), "says down after its release was taken");
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
    const bool fromX = argc > 2 && std::strcmp(argv[2], "x") == 0;
    deadline = GetTickCount() + static_cast<DWORD>(seconds) * 1000;
    if (!SystemKeyState()) {
        std::printf("no GetKeyState in user32\n");
        return 2;
    }

    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = Procedure;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.lpszClassName = "key_state_probe";
    windowClass.hCursor = LoadCursor(nullptr, IDC_ARROW);
    RegisterClassA(&windowClass);
    window = CreateWindowExA(0, "key_state_probe", "key_state_probe", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 320,
                             240, nullptr, nullptr, windowClass.hInstance, nullptr);
    if (!window) {
        std::printf("no window\n");
        return 2;
    }
    // The window takes the keyboard itself; under a window manager the test may also focus it.
    while (!HasKeyboard()) {
        SetForegroundWindow(window);
        SetFocus(window);
        Drain();
        if (!TimeLeft()) GiveUp("the window never got the keyboard");
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    std::printf("focused\n");
    std::fflush(stdout);
    Compare("focused, before any input");
    if (fromX) KeyFromX();

    // Each key through its press and release, alternately taken by GetMessage and PeekMessage.
    PressAndRelease("Shift", VK_SHIFT, Take::getMessage);
    PressAndRelease("Left", VK_LEFT, Take::peekRemove);
    PressAndRelease("Space", VK_SPACE, Take::getMessage);
    PressAndRelease("Space again", VK_SPACE, Take::peekRemove);
    PressAndRelease("Caps Lock", VK_CAPITAL, Take::peekRemove);
    PressAndRelease("Caps Lock again", VK_CAPITAL, Take::getMessage);
    TwoAtOnce("Right and Down together", VK_RIGHT, VK_DOWN);
    PointerIntoWindow();
    PressAndRelease("left button", VK_LBUTTON, Take::getMessage);
    PressAndRelease("left button again", VK_LBUTTON, Take::peekRemove);

    std::printf("%d difference(s), %d note(s)\n", differences, notes);
    DestroyWindow(window);
    // A note fails too: a case where the system's state did not move as documented shows nothing
    // about ours.
    return differences || notes ? 1 : 0;
}

// platform/user/messages.cpp -- the thread's message queue, dispatching, and the retrieved key state
//
// One thread, one queue, in the order GetMessage documents: posted messages first in, first out;
// then WM_QUIT once PostQuitMessage was called and no posted message waits; then input messages
// from the backend; then WM_PAINT, made up on the spot for a window with an update region only
// when nothing else waits. GetKeyState answers from the input messages retrieved so far, so a
// program that samples keys after emptying its queue sees the state those messages describe.

#include "platform/backend/backend.h"
#include "platform/testing.h"
#include "platform/services.h"
#include "platform/win32.h"

#include <cstring>
#include <deque>
#include <new>

namespace {

std::deque<MSG> postedMessages;
std::deque<MSG> inputMessages;
bool quitPending = false;
int quitCode = 0;
POINT lastPointer = {0, 0};
bool failNextGetMessage = false;  // test hook: the next GetMessage reports an error

// Key state as of the retrieved input messages (GetKeyState), and as of the queued ones (the
// modifier flags and previous-state bits that new messages carry). 0x80 down, 0x01 toggled.
uint8_t retrievedKeys[256];
uint8_t queuedKeys[256];

// Puts a message at the back of a queue; false when there is no memory left for it. A message
// that cannot be queued is lost, as when a Windows queue is full.
bool Enqueue(std::deque<MSG>& queue, const MSG& msg) {
    try {
        queue.push_back(msg);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool Admits(HWND filter, UINT first, UINT last, const MSG& msg) {
    if (filter == reinterpret_cast<HWND>(-1)) {
        if (msg.hwnd != nullptr) return false;
    } else if (filter != nullptr && msg.hwnd != filter) {
        return false;
    }
    return (first == 0 && last == 0) || (msg.message >= first && msg.message <= last);
}

bool RangeAdmits(UINT first, UINT last, UINT message) {
    return (first == 0 && last == 0) || (message >= first && message <= last);
}

MSG Stamp(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = platform::SystemMilliseconds();
    msg.pt = lastPointer;
    return msg;
}

// The generic key of a sided one (VK_LSHIFT -> VK_SHIFT, ...), or the key itself.
int GenericKey(int key) {
    switch (key) {
    case VK_LSHIFT: case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL: case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU: case VK_RMENU: return VK_MENU;
    default: return key;
    }
}

void SetKey(uint8_t* keys, int key, bool down) {
    key &= 0xff;
    if (down && !(keys[key] & 0x80)) keys[key] ^= 0x01;  // the toggle flips on each new press
    keys[key] = static_cast<uint8_t>(down ? keys[key] | 0x80 : keys[key] & ~0x80);
}

// Records a key change of a sided key in a state table, keeping the generic entry as the
// "either side" state.
void ChangeKey(uint8_t* keys, int sidedKey, bool down) {
    SetKey(keys, sidedKey, down);
    int generic = GenericKey(sidedKey);
    if (generic != sidedKey) {
        int left = generic == VK_SHIFT ? VK_LSHIFT : generic == VK_CONTROL ? VK_LCONTROL : VK_LMENU;
        bool either = (keys[left] & 0x80) || (keys[left + 1] & 0x80);
        SetKey(keys, generic, either);
    }
}

bool Down(const uint8_t* keys, int key) { return keys[key & 0xff] & 0x80; }

// The sided key a key message describes: Shift by its scan code, Ctrl and Alt by the
// extended-key bit, as Windows encodes them.
int SidedKey(WPARAM wParam, LPARAM lParam) {
    int scan = (lParam >> 16) & 0xff;
    bool extended = lParam & (LPARAM{1} << 24);
    switch (wParam) {
    case VK_SHIFT: return scan == 0x36 ? VK_RSHIFT : VK_LSHIFT;
    case VK_CONTROL: return extended ? VK_RCONTROL : VK_LCONTROL;
    case VK_MENU: return extended ? VK_RMENU : VK_LMENU;
    default: return static_cast<int>(wParam & 0xff);
    }
}

// Brings GetKeyState up to date with an input message as it is retrieved.
void Retrieve(const MSG& msg) {
    switch (msg.message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: ChangeKey(retrievedKeys, SidedKey(msg.wParam, msg.lParam), true); break;
    case WM_KEYUP: case WM_SYSKEYUP: ChangeKey(retrievedKeys, SidedKey(msg.wParam, msg.lParam), false); break;
    case WM_LBUTTONDOWN: SetKey(retrievedKeys, VK_LBUTTON, true); break;
    case WM_LBUTTONUP: SetKey(retrievedKeys, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN: SetKey(retrievedKeys, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: SetKey(retrievedKeys, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: SetKey(retrievedKeys, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: SetKey(retrievedKeys, VK_MBUTTON, false); break;
    default: break;
    }
}

// The MK_* flags of a mouse message, from the queued state.
WPARAM MouseKeyFlags() {
    WPARAM flags = 0;
    if (Down(queuedKeys, VK_LBUTTON)) flags |= MK_LBUTTON;
    if (Down(queuedKeys, VK_RBUTTON)) flags |= MK_RBUTTON;
    if (Down(queuedKeys, VK_MBUTTON)) flags |= MK_MBUTTON;
    if (Down(queuedKeys, VK_SHIFT)) flags |= MK_SHIFT;
    if (Down(queuedKeys, VK_CONTROL)) flags |= MK_CONTROL;
    return flags;
}

// Keys whose messages carry the extended-key bit on Windows.
bool ExtendedKey(int key) {
    switch (key) {
    case VK_RCONTROL: case VK_RMENU: case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN:
    case VK_INSERT: case VK_DELETE: case VK_HOME: case VK_END: case VK_PRIOR: case VK_NEXT:
    case VK_DIVIDE: case VK_NUMLOCK:
        return true;
    default:
        return false;
    }
}

int ScanCode(int key) {
    switch (key) {
    case VK_LSHIFT: return 0x2A;
    case VK_RSHIFT: return 0x36;
    case VK_LCONTROL: case VK_RCONTROL: return 0x1D;
    case VK_LMENU: case VK_RMENU: return 0x38;
    case VK_ESCAPE: return 0x01;
    case VK_RETURN: return 0x1C;
    case VK_SPACE: return 0x39;
    case VK_TAB: return 0x0F;
    case VK_BACK: return 0x0E;
    default: return 0;
    }
}

// The character a key press types on a US layout, given Shift, Caps Lock and Ctrl; 0 for none.
WPARAM CharacterOf(int key) {
    bool shift = Down(retrievedKeys, VK_SHIFT);
    bool ctrl = Down(retrievedKeys, VK_CONTROL);
    bool caps = retrievedKeys[VK_CAPITAL] & 0x01;
    if (key >= 'A' && key <= 'Z') {
        if (ctrl) return static_cast<WPARAM>(key - 'A' + 1);
        return static_cast<WPARAM>(shift != caps ? key : key - 'A' + 'a');
    }
    if (ctrl) return 0;
    if (key >= '0' && key <= '9') return static_cast<WPARAM>(shift ? ")!@#$%^&*("[key - '0'] : key);
    if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9) return static_cast<WPARAM>('0' + key - VK_NUMPAD0);
    switch (key) {
    case VK_SPACE: return ' ';
    case VK_RETURN: return '\r';
    case VK_ESCAPE: return 0x1B;
    case VK_TAB: return '\t';
    case VK_BACK: return '\b';
    case VK_MULTIPLY: return '*';
    case VK_ADD: return '+';
    case VK_SUBTRACT: return '-';
    case VK_DECIMAL: return '.';
    case VK_DIVIDE: return '/';
    case VK_OEM_1: return shift ? ':' : ';';
    case VK_OEM_PLUS: return shift ? '+' : '=';
    case VK_OEM_COMMA: return shift ? '<' : ',';
    case VK_OEM_MINUS: return shift ? '_' : '-';
    case VK_OEM_PERIOD: return shift ? '>' : '.';
    case VK_OEM_2: return shift ? '?' : '/';
    case VK_OEM_3: return shift ? '~' : '`';
    case VK_OEM_4: return shift ? '{' : '[';
    case VK_OEM_5: return shift ? '|' : '\\';
    case VK_OEM_6: return shift ? '}' : ']';
    case VK_OEM_7: return shift ? '"' : '\'';
    default: return 0;
    }
}

// Finds the next message the filter admits, in the documented order; removes it when asked.
// WM_PAINT is never removed: it comes again until the window is validated.
bool NextMessage(MSG* out, HWND filter, UINT first, UINT last, bool remove) {
    platform::BackendPump();
    for (auto it = postedMessages.begin(); it != postedMessages.end(); ++it) {
        if (Admits(filter, first, last, *it)) {
            *out = *it;
            if (remove) postedMessages.erase(it);
            return true;
        }
    }
    if (quitPending) {  // retrieved whatever the filter, as documented
        *out = Stamp(nullptr, WM_QUIT, static_cast<WPARAM>(quitCode), 0);
        if (remove) quitPending = false;
        return true;
    }
    for (auto it = inputMessages.begin(); it != inputMessages.end(); ++it) {
        if (Admits(filter, first, last, *it)) {
            *out = *it;
            if (remove) {
                Retrieve(*it);
                inputMessages.erase(it);
            }
            return true;
        }
    }
    if (RangeAdmits(first, last, WM_PAINT)) {
        if (HWND window = platform::WindowNeedingPaint(filter)) {
            *out = Stamp(window, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

bool ValidFilter(HWND filter) {
    return filter == nullptr || filter == reinterpret_cast<HWND>(-1) || IsWindow(filter);
}

}  // namespace

// ---- input from the backend ------------------------------------------------------------------

void platform::QueueKey(HWND window, int sidedKey, bool down, bool autoRepeat) {
    sidedKey &= 0xff;
    int generic = GenericKey(sidedKey);
    bool wasDown = Down(queuedKeys, sidedKey) || autoRepeat;
    bool alt = Down(queuedKeys, VK_MENU) && !Down(queuedKeys, VK_CONTROL);
    ChangeKey(queuedKeys, sidedKey, down);
    // Alt and F10, and keys typed with Alt held, are system keys on Windows (Alt+F4 closes).
    bool system = alt || generic == VK_F1 + 9 /* F10 */ || (generic == VK_MENU && !Down(queuedKeys, VK_CONTROL));
    LPARAM lParam = 1 | LPARAM{ScanCode(sidedKey)} << 16;
    if (ExtendedKey(sidedKey)) lParam |= LPARAM{1} << 24;
    if (alt && generic != VK_MENU) lParam |= LPARAM{1} << 29;
    if (wasDown) lParam |= LPARAM{1} << 30;
    if (!down) lParam |= LPARAM{1} << 31;
    UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    Enqueue(inputMessages, Stamp(window, message, static_cast<WPARAM>(generic), lParam));
}

void platform::QueueMouseMove(HWND window, int x, int y) {
    lastPointer = POINT{x, y};
    MSG msg = Stamp(window, WM_MOUSEMOVE, MouseKeyFlags(), MAKELPARAM(x, y));
    if (!inputMessages.empty() && inputMessages.back().message == WM_MOUSEMOVE &&
        inputMessages.back().hwnd == window) {
        inputMessages.back() = msg;  // moves are coalesced, as on Windows
    } else {
        Enqueue(inputMessages, msg);
    }
}

void platform::QueueMouseButton(HWND window, UINT message, int x, int y) {
    switch (message) {
    case WM_LBUTTONDOWN: case WM_LBUTTONUP: SetKey(queuedKeys, VK_LBUTTON, message == WM_LBUTTONDOWN); break;
    case WM_RBUTTONDOWN: case WM_RBUTTONUP: SetKey(queuedKeys, VK_RBUTTON, message == WM_RBUTTONDOWN); break;
    case WM_MBUTTONDOWN: case WM_MBUTTONUP: SetKey(queuedKeys, VK_MBUTTON, message == WM_MBUTTONDOWN); break;
    default: return;
    }
    Enqueue(inputMessages, Stamp(window, message, MouseKeyFlags(), MAKELPARAM(x, y)));
}

void platform::QueueMouseWheel(HWND window, int delta, int screenX, int screenY) {
    if (delta == 0) return;
    if (delta > 32767) delta = 32767;
    if (delta < -32768) delta = -32768;
    WPARAM wParam = MAKEWPARAM(MouseKeyFlags(), static_cast<WORD>(static_cast<int16_t>(delta)));
    Enqueue(inputMessages, Stamp(window, WM_MOUSEWHEEL, wParam, MAKELPARAM(screenX, screenY)));
}

void platform::QueueCloseRequest(HWND window) {
    Enqueue(inputMessages, Stamp(window, WM_SYSCOMMAND, SC_CLOSE, 0));
}

void platform::DiscardMessagesFor(HWND window) {
    for (auto it = postedMessages.begin(); it != postedMessages.end();) {
        it = it->hwnd == window ? postedMessages.erase(it) : it + 1;
    }
    for (auto it = inputMessages.begin(); it != inputMessages.end();) {
        if (it->hwnd == window) {
            Retrieve(*it);  // the key state stays true to the device even for dropped input
            it = inputMessages.erase(it);
        } else {
            ++it;
        }
    }
}

void platform::ResetMessageQueue() {
    postedMessages.clear();
    inputMessages.clear();
    quitPending = false;
    quitCode = 0;
    std::memset(retrievedKeys, 0, sizeof retrievedKeys);
    std::memset(queuedKeys, 0, sizeof queuedKeys);
}

extern "C" {

// Called by the frame loop on every pass (PM_NOREMOVE) to see whether anything waits.
// Brings the backend's events in first. With nothing to return it lets the backend idle
// briefly, but not on the first empty look after a message: what a program does once its
// queue is empty (the frame after a tick's paint) then starts at once.
BOOL WINAPI PeekMessageA(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    static bool lastLookFound = false;
    if (msg == nullptr || !ValidFilter(window)) return FALSE;
    if (NextMessage(msg, window, first, last, (remove & PM_REMOVE) != 0)) {
        lastLookFound = true;
        return TRUE;
    }
    if (!lastLookFound) platform::BackendIdle();
    lastLookFound = false;
    return FALSE;
}

// Called by the frame loop once PeekMessage found a message. Waits for one when none is
// queued. Returns 0 for WM_QUIT, -1 for a filter naming no window, else 1.
BOOL WINAPI GetMessageA(LPMSG msg, HWND window, UINT first, UINT last) {
    if (msg == nullptr || !ValidFilter(window)) return -1;
    if (failNextGetMessage) {
        failNextGetMessage = false;
        return -1;
    }
    while (!NextMessage(msg, window, first, last, true)) platform::BackendWaitEvent(-1);
    return msg->message == WM_QUIT ? 0 : 1;
}

// Called by the frame loop for each retrieved message: posts WM_CHAR (WM_SYSCHAR) for a key
// that types a character. Nonzero for key messages, as documented.
BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (msg == nullptr) return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: {
        WPARAM character = CharacterOf(static_cast<int>(msg->wParam));
        if (character != 0) {
            UINT message = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
            Enqueue(postedMessages, Stamp(msg->hwnd, message, character, msg->lParam));
        }
        return TRUE;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP:
        return TRUE;
    default:
        return FALSE;
    }
}

// Called by the frame loop: hands the message to its window's procedure. Thread messages and
// messages of windows that no longer exist go nowhere.
LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (msg == nullptr) return 0;
    WNDPROC procedure = platform::WindowProcedure(msg->hwnd);
    return procedure ? procedure(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
}

// Calls the window procedure at once and returns its result; 0 for a dead window.
LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WNDPROC procedure = platform::WindowProcedure(window);
    return procedure ? procedure(window, message, wParam, lParam) : 0;
}

// Queues a message behind the other posted ones. A null window makes it a thread message;
// a dead window fails, and so does a queue with no memory left.
BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window != nullptr && !IsWindow(window)) return FALSE;
    return Enqueue(postedMessages, Stamp(window, message, wParam, lParam)) ? TRUE : FALSE;
}

// Called from WM_DESTROY: WM_QUIT comes once the posted messages ahead of it are taken.
void WINAPI PostQuitMessage(int exitCode) {
    quitPending = true;
    quitCode = exitCode;
}

// Called by input sampling once a frame. High bit: down as of the input messages retrieved so
// far; low bit: flips at every press. VK_SHIFT, VK_CONTROL, VK_MENU mean either side.
SHORT WINAPI GetKeyState(int key) {
    uint8_t state = retrievedKeys[key & 0xff];
    return static_cast<SHORT>(((state & 0x80) ? 0x8000 : 0) | (state & 0x01));
}

}  // extern "C"

#if NUBIRATEO_TEST_HOOKS  // the tests' build of the layer only (platform/testing.h)
// Called by tests of the program's handling of a failing queue.
void PlatformFailNextGetMessage() { failNextGetMessage = true; }
#endif  // NUBIRATEO_TEST_HOOKS

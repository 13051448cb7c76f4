// platform/ports/windows/key_state.cpp -- GetKeyState answered from one read of the keyboard between two looks at the queue
#include "platform/ports/windows/key_state.h"

#undef GetKeyState   // from here on, the system's
#undef GetMessageA

namespace {

bool keysRead = false;
BYTE keys[256];

}  // namespace

void KeyStateMayHaveChanged() { keysRead = false; }

// The high bit: the key is down; the low bit: toggled. GetKeyboardState keeps them in the same
// bits of a byte, and the system's GetKeyState answers that byte's two bits widened with its
// sign (a key held is 0xFF80, not 0x8000): ours answers the same value, for callers that test
// other bits than 0x8000 (& 0x80, == -128).
SHORT WINAPI GetKeyStateRead(int key) {
    if (!keysRead) keysRead = GetKeyboardState(keys) != 0;
    if (!keysRead || key < 0 || key > 255) return GetKeyState(key);
    return static_cast<SHORT>(static_cast<signed char>(keys[key] & 0x81));
}

BOOL WINAPI GetMessageTaking(LPMSG msg, HWND window, UINT first, UINT last) {
    BOOL got = GetMessageA(msg, window, first, last);
    KeyStateMayHaveChanged();
    return got;
}

// platform/ports/windows/key_state.cpp -- GetKeyState answered from one read of the keyboard per batch of messages
#include "platform/ports/windows/key_state.h"

#undef GetKeyState   // from here on, the system's
#undef GetMessageA

namespace {

bool keysRead = false;
BYTE keys[256];

}  // namespace

void KeyStateMayHaveChanged() { keysRead = false; }

// The high bit: the key is down; the low bit: toggled. GetKeyboardState keeps them in the same
// bits of a byte as GetKeyState does of its result's low byte and sign.
SHORT WINAPI GetKeyStateRead(int key) {
    if (!keysRead) keysRead = GetKeyboardState(keys) != 0;
    if (!keysRead || key < 0 || key > 255) return GetKeyState(key);
    return static_cast<SHORT>((keys[key] & 0x80 ? 0x8000 : 0) | (keys[key] & 0x01));
}

BOOL WINAPI GetMessageTaking(LPMSG msg, HWND window, UINT first, UINT last) {
    BOOL got = GetMessageA(msg, window, first, last);
    KeyStateMayHaveChanged();
    return got;
}

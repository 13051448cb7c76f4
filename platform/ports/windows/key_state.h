// platform/ports/windows/key_state.h -- the Windows build's GetKeyState, bound to ours: the keys
// read once between two looks at the queue
//
// Force-included (-include) into every source of the Windows build. The state GetKeyState
// reports changes only as the thread takes input messages from its queue, so between two
// messages taken every key reads the same. The shell samples a dozen keys each frame; under
// Wine each GetKeyState is a round trip to wineserver. Ours reads the whole keyboard once
// (GetKeyboardState, the same state) after each look at the queue, and answers from it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

SHORT WINAPI GetKeyStateRead(int key);
BOOL WINAPI GetMessageTaking(LPMSG msg, HWND window, UINT first, UINT last);

// Called by the bound PeekMessage and GetMessage on every call: the next GetKeyState reads the
// keyboard again.
void KeyStateMayHaveChanged();

#undef GetKeyState
#define GetKeyState GetKeyStateRead
#undef GetMessage
#define GetMessage GetMessageTaking
#define GetMessageA GetMessageTaking

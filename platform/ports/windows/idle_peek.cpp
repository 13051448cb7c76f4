// platform/ports/windows/idle_peek.cpp -- PeekMessage that waits up to a millisecond on an empty queue
#include "platform/ports/windows/idle_peek.h"

#undef PeekMessageA   // from here on, the system's

namespace {

// The wait: until anything is queued (MWMO_INPUTAVAILABLE counts messages already seen by an
// earlier look, which PM_NOREMOVE leaves in the queue, not only new ones) or the next
// millisecond, which the 1 ms timer period makes a 1 ms timeout end at, rather than at the next
// 15.6 ms tick. True when it ended with nothing queued.
bool WaitedInVain() {
    static bool periodSet = false;
    if (!periodSet) periodSet = timeBeginPeriod(1) == TIMERR_NOERROR;   // held until the process ends
    return MsgWaitForMultipleObjectsEx(0, nullptr, 1, QS_ALLINPUT, MWMO_INPUTAVAILABLE) == WAIT_TIMEOUT;
}

}  // namespace

// With nothing to return it waits, but not on the first empty look after a message: what a
// program does once its queue is empty (the frame after a tick's paint) then starts at once.
// A wait that ended with nothing queued has already looked: the next call waits again at once
// instead of asking the queue first, so an idle millisecond costs the system one call, not two
// (under Wine each is a round trip to wineserver).
BOOL WINAPI PeekMessageIdle(LPMSG msg, HWND window, UINT first, UINT last, UINT remove) {
    static bool lastLookFound = false;
    static bool knownEmpty = false;
    if (!knownEmpty && PeekMessageA(msg, window, first, last, remove)) {
        lastLookFound = true;
        return TRUE;
    }
    knownEmpty = !lastLookFound && WaitedInVain();
    lastLookFound = false;
    return FALSE;
}

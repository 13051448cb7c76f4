// platform/ports/windows/idle_peek.cpp -- PeekMessage that waits on an empty queue: until the next tick, or a millisecond
#include "platform/ports/windows/idle_peek.h"

#include "platform/backend/idle_pacer.h"
#include "platform/ports/windows/key_state.h"

#undef PeekMessageA   // from here on, the system's

namespace {

// The frame loop's tick, learnt from the paints it asks for: every tick invalidates the window,
// and the WM_PAINT that follows is looked at here first. Readings are of the clock the loop
// reads (timeGetTime), so that the pacer and the loop agree on where each millisecond begins.
platform::IdlePacer pacer;

double Seconds(const LARGE_INTEGER& counter) {
    static LARGE_INTEGER frequency = [] { LARGE_INTEGER f; QueryPerformanceFrequency(&f); return f; }();
    return static_cast<double>(counter.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// The wait: until anything is queued (MWMO_INPUTAVAILABLE counts messages already seen by an
// earlier look, which PM_NOREMOVE leaves in the queue, not only new ones), or until the next
// tick (IdlePacer), or else the next millisecond, which the 1 ms timer period makes a
// 1 ms timeout end at, rather than at the next 15.6 ms tick. True when it ended with nothing
// queued. How late a full wait ended is measured on the fine counter: the millisecond clock
// would round every lateness up.
bool WaitedInVain() {
    static bool periodSet = false;
    if (!periodSet) periodSet = timeBeginPeriod(1) == TIMERR_NOERROR;   // held until the process ends
    const double budget = pacer.SleepBudget(timeGetTime());
    const DWORD timeout = budget >= 1 ? static_cast<DWORD>(budget) : 1;
    LARGE_INTEGER before, after;
    QueryPerformanceCounter(&before);
    if (MsgWaitForMultipleObjectsEx(0, nullptr, timeout, QS_ALLINPUT, MWMO_INPUTAVAILABLE) != WAIT_TIMEOUT)
        return false;
    QueryPerformanceCounter(&after);
    pacer.WokeLate((Seconds(after) - Seconds(before)) * 1e3 - timeout);
    return true;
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
    // Every look at the queue reads the keys afresh at the next GetKeyState: a message may be
    // taken now, and Wine also sets the keys from the X keyboard when the window gains the focus.
    // The keys a frame samples after one look still come from one read.
    KeyStateMayHaveChanged();
    if (!knownEmpty && PeekMessageA(msg, window, first, last, remove)) {
        // A loop that looks before it takes (PM_NOREMOVE, then GetMessage) sees each paint once.
        if (msg->message == WM_PAINT) pacer.Painted(timeGetTime());
        lastLookFound = true;
        return TRUE;
    }
    knownEmpty = !lastLookFound && WaitedInVain();
    lastLookFound = false;
    return FALSE;
}

// platform/system/last_error.cpp -- GetLastError and SetLastError: the thread's last error code
//
// Set by the layer's calls that can say why they failed (no memory for a window, say); like
// Windows, a call that succeeds need not clear it.
#include "platform/win32.h"

namespace {

thread_local DWORD lastError = 0;

}  // namespace

extern "C" {

DWORD WINAPI GetLastError(void) { return lastError; }

void WINAPI SetLastError(DWORD dwErrCode) { lastError = dwErrCode; }

}  // extern "C"

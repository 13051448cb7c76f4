// platform/ports/template/template_backend.cpp -- a window backend that does nothing yet: what each function must do
//
// Start a new backend from a copy of this file. Each function below says what the layer expects
// of it (platform/backend/backend.h has the whole contract); as it stands, no window ever opens,
// so the program built on it (nubirateo_template, built and run by the tests) says there is no
// display and ends with exit code 1. To build a program on a copy: give it a list
// BACKEND_<NAME>_SOURCES in cmake/sources.cmake, and call nubirateo_program(<name>) in the
// port's cmake/platforms/<port>.cmake.
//
// Everything runs on the thread of the frame loop; only BackendWaitEvent may block.

#include "platform/backend/backend.h"
#include "platform/backend/present.h"
#include "platform/win32.h"

// The backend's own record of a window: the native handle, its client size, and the program's
// window (`owner`) that input for it is addressed to.
struct platform::NativeWindow {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    platform::ShownPicture shown;  // what the window shows, so only changed rows go up
};

// Open a hidden native window whose client area is width x height and cannot be resized. Null
// when none can be opened: no display (the program then says so), or no memory (then call
// SetLastError(ERROR_NOT_ENOUGH_MEMORY) first); either way leave nothing behind.
platform::NativeWindow* platform::BackendCreateWindow(HWND /*owner*/, int /*width*/, int /*height*/) {
    return nullptr;
}

// Close the native window and forget every reference to it (input still held for it too).
void platform::BackendDestroyWindow(NativeWindow* native) { delete native; }

// Set the title bar's text, given in UTF-8.
void platform::BackendSetTitle(NativeWindow* /*native*/, const char* /*utf8Title*/) {}

// Hide, show or minimize the window. Never wait for the window system without limit: a window
// manager may be slow or lose the request. Anything that may lose the window's content calls
// native->shown.Forget(), so the next picture goes up whole.
void platform::BackendShow(NativeWindow* native, BackendShowState /*state*/) { native->shown.Forget(); }

// Whether the window is minimized now, as the user or the program left it.
bool platform::BackendIsMinimized(NativeWindow* /*native*/) { return false; }

// Put the picture (top-down 24-bit BGR, the client size) on screen at once, never waiting for
// the vertical retrace. `changed` holds the rows that differ from the last call's picture;
// native->shown.TakeChanges(picture, changed) widens them to the whole picture when the window's
// content is not known, and CopyBlocks32 copies them into a 32-bit target at the window's scale.
void platform::BackendPresent(NativeWindow* native, const Surface& picture, RowBand changed) {
    RowBand rows = native->shown.TakeChanges(picture, changed);
    (void)rows;
}

// Hand every waiting native event to the layer and return; never block. Keys go to QueueKey,
// the pointer to QueueMouseMove / QueueMouseButton / QueueMouseWheel in client coordinates of the
// program's size, the close box to QueueCloseRequest; a lost picture calls WindowExposed.
void platform::BackendPump() {}

// Block until a native event may be waiting or timeoutMs has passed (negative: no limit).
void platform::BackendWaitEvent(int /*timeoutMs*/) {}

// Called when the program found its queue empty. May wait for native input a short while, but
// must come back soon enough that a caller polling the millisecond clock meets its deadlines;
// doing nothing at all is correct too.
void platform::BackendIdle() {}

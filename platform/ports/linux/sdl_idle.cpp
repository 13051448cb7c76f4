// platform/ports/linux/sdl_idle.cpp -- the SDL backend's idling: waiting for input when the program's queue is empty
//
// When the program finds its queue empty, BackendIdle waits for the display connection to have
// something to read, but never past the next millisecond of the clock, so a loop that polls the
// millisecond clock sees every new reading.

#include "platform/ports/linux/sdl_backend.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>

bool platform::sdl::connectionQuiet = false;

using namespace platform::sdl;

// Called by PeekMessage with nothing to return. Waits until the display connection has something
// to read, or until the clock's next millisecond at the latest: a caller polling the
// millisecond clock loses no reading, and input is handed on as soon as it arrives. Events that
// Xlib has already read off the connection are waiting: no wait then. Without X (Wayland, no
// window yet) it sleeps to the next millisecond only.
void platform::BackendIdle() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec timeout = {0, 1000000 - now.tv_nsec % 1000000};
    if (x11Socket >= 0) {
        if (QLength(x11Display) > 0) return;
        pollfd connection = {x11Socket, POLLIN, 0};
        connectionQuiet = ppoll(&connection, 1, &timeout, nullptr) == 0 && QLength(x11Display) == 0;
    } else {
        nanosleep(&timeout, nullptr);
    }
}

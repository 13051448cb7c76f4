// platform/ports/linux/sdl_idle.cpp -- the SDL backend's idling: waiting for input when the program's queue is empty
//
// When the program finds its queue empty, BackendIdle waits for the display connection to have
// something to read. Between ticks (IdlePacer, from the paints it is told of) the wait lasts
// until the next tick; once it is due, and while no tick is known, never past the next
// millisecond of the clock, so a loop that polls the millisecond clock sees every new reading.

#include "platform/ports/linux/sdl_backend.h"

#include "platform/backend/idle_pacer.h"

#include <X11/Xlib.h>

#include <poll.h>
#include <time.h>

bool platform::sdl::connectionQuiet = false;

using namespace platform::sdl;

namespace {

platform::IdlePacer pacer;

double Milliseconds(const timespec& t) { return t.tv_sec * 1e3 + t.tv_nsec / 1e6; }

}  // namespace

void platform::sdl::PaintAnswersExpose() { pacer.Exposed(); }

void platform::sdl::Painted() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    pacer.Painted(Milliseconds(now));
}

// Called by PeekMessage with nothing to return. Waits until the display connection has something
// to read, or until the tick is near (IdlePacer), or else the clock's next millisecond at the
// latest: a caller polling the millisecond clock loses no reading, and input is handed on as
// soon as it arrives. Events that Xlib has already read off the connection are waiting: no wait
// then. Without X (Wayland, no window yet) it sleeps the same time, input or not.
void platform::BackendIdle() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    timespec timeout = {0, 1000000 - now.tv_nsec % 1000000};
    const double sleep = pacer.SleepBudget(Milliseconds(now));
    if (sleep > 0) {
        const long long nanoseconds = static_cast<long long>(sleep * 1e6);
        timeout = {static_cast<time_t>(nanoseconds / 1000000000), static_cast<long>(nanoseconds % 1000000000)};
    }
    const double end = Milliseconds(now) + timeout.tv_sec * 1e3 + timeout.tv_nsec / 1e6;
    bool timedOut = true;
    if (x11Socket >= 0) {
        if (QLength(x11Display) > 0) return;
        pollfd connection = {x11Socket, POLLIN, 0};
        timedOut = ppoll(&connection, 1, &timeout, nullptr) == 0;
        connectionQuiet = timedOut && QLength(x11Display) == 0;
    } else {
        timedOut = nanosleep(&timeout, nullptr) == 0;
    }
    if (timedOut) {
        clock_gettime(CLOCK_MONOTONIC, &now);
        pacer.WokeLate(Milliseconds(now) - end);
    }
}

// tests/e2e/late_window_manager.cpp -- a window manager that loses the first map requests it is sent,
// as one busy starting up may, and then maps windows as asked
//
// Usage: late_window_manager LOST. Takes the screen's redirection, says "ready" on standard
// output once it holds it, drops the first LOST map requests (saying "lost" for each), maps
// every later one, and grants every configure request as asked. No frames, no focus.
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>

namespace {

void Grant(Display* display, const XConfigureRequestEvent& request) {
    XWindowChanges changes;
    changes.x = request.x;
    changes.y = request.y;
    changes.width = request.width;
    changes.height = request.height;
    changes.border_width = request.border_width;
    changes.sibling = request.above;
    changes.stack_mode = request.detail;
    XConfigureWindow(display, request.window, static_cast<unsigned>(request.value_mask), &changes);
}

}  // namespace

int main(int argc, char** argv) {
    int lost = argc > 1 ? std::atoi(argv[1]) : 1;
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "late_window_manager: no display\n");
        return 1;
    }
    XSelectInput(display, DefaultRootWindow(display), SubstructureRedirectMask | SubstructureNotifyMask);
    XSync(display, False);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == MapRequest) {
            if (lost > 0) {
                --lost;
                std::printf("lost\n");
                std::fflush(stdout);
            } else {
                XMapWindow(display, event.xmaprequest.window);
            }
        } else if (event.type == ConfigureRequest) {
            Grant(display, event.xconfigurerequest);
        }
        XFlush(display);
    }
}

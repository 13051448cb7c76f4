// tests/lib/headless/headless_backend.cpp -- a window backend without a display, for tests
//
// Windows "open" in memory, and the screen is a buffer that presenting copies the changed rows
// into, as a real backend does (platform/backend/present.h). What would be native events are
// queued by the tests (headless_hooks.cpp) and wait here until the message service pumps them,
// as a display's events would. A new backend starts from platform/ports/template/, not here.

#include "tests/lib/headless/headless.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace headless {

bool displayAvailable = true;
std::vector<platform::NativeWindow*> openWindows;
std::deque<std::function<void()>> pendingEvents;
void (*idleHook)() = nullptr;
void (*pumpHook)() = nullptr;

}  // namespace headless

using namespace headless;

platform::NativeWindow* platform::BackendCreateWindow(HWND owner, int width, int height) {
    if (!displayAvailable) return nullptr;
    NativeWindow* native = new (std::nothrow) NativeWindow;
    if (native == nullptr) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    native->owner = owner;
    native->width = width;
    native->height = height;
    try {
        openWindows.push_back(native);
    } catch (const std::bad_alloc&) {
        delete native;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return native;
}

void platform::BackendDestroyWindow(NativeWindow* native) {
    for (auto it = openWindows.begin(); it != openWindows.end(); ++it) {
        if (*it == native) {
            openWindows.erase(it);
            delete native;
            return;
        }
    }
}

void platform::BackendSetTitle(NativeWindow* native, const char* utf8Title) { native->title = utf8Title; }

void platform::BackendShow(NativeWindow* native, BackendShowState state) {
    native->shown.Forget();
    native->state = state;
}

bool platform::BackendIsMinimized(NativeWindow* native) { return native->state == BackendShowState::Minimized; }

// Puts up only the rows that changed, as the SDL and the canvas backend do. A picture there is
// no memory for a screen of is not shown (nor counted).
void platform::BackendPresent(NativeWindow* native, const Surface& picture, RowBand changed) {
    PlatformFrame& screen = native->screen;
    if (screen.width != picture.width || screen.height != picture.height) {
        try {
            screen.bgr.resize(static_cast<size_t>(picture.width) * 3 * picture.height);
        } catch (const std::bad_alloc&) {
            return;
        }
        screen.width = picture.width;
        screen.height = picture.height;
        native->shown.Forget();
    }
    RowBand rows = native->shown.TakeChanges(picture, changed);
    for (int y = rows.first; y < rows.last; ++y) {
        std::memcpy(&screen.bgr[static_cast<size_t>(y) * picture.width * 3], SurfaceRow(picture, y),
                    static_cast<size_t>(picture.width) * 3);
    }
    ++native->presentCount;
}

void platform::BackendPump() {
    if (pumpHook) pumpHook();
    while (!pendingEvents.empty()) {
        std::function<void()> event = std::move(pendingEvents.front());
        pendingEvents.pop_front();
        event();
    }
}

void platform::BackendWaitEvent(int /*timeoutMs*/) {
    if (!pendingEvents.empty()) return;
    if (idleHook) {
        idleHook();
        return;
    }
    std::fprintf(stderr, "headless backend: GetMessage would wait forever, nothing can arrive\n");
    std::abort();
}

// Tests drive the clock themselves: an idle look at the queue returns at once.
void platform::BackendIdle() {}

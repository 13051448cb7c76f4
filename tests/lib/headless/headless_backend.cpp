// tests/lib/headless/headless_backend.cpp -- a window backend without a display, for tests
//
// Windows "open" in memory. What would be native events are injected by tests (testing.h) and
// wait here until the message service pumps them, as a display's events would; presented
// pictures are kept so tests can look at what reached the screen.
//
// The smallest complete backend, and so the one to copy for a new one (backend.h says what it
// must do): replace the in-memory window with the native one and Inject with the native events.

#include "platform/backend/backend.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <new>
#include <vector>

struct platform::NativeWindow {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    std::string title;
    platform::BackendShowState state = platform::BackendShowState::Hidden;
    int presentCount = 0;
    PlatformFrame lastFrame;
};

namespace {

bool displayAvailable = true;
std::vector<platform::NativeWindow*> openWindows;  // oldest first
std::deque<std::function<void()>> pendingEvents;  // native events not yet pumped
void (*idleHook)() = nullptr;
void (*pumpHook)() = nullptr;

platform::NativeWindow* Newest() { return openWindows.empty() ? nullptr : openWindows.back(); }

// Queues a native event for the newest window; dropped when no window is open, as input to
// no window goes nowhere.
void Inject(std::function<void(platform::NativeWindow&)> event) {
    platform::NativeWindow* target = Newest();
    if (target == nullptr) return;
    pendingEvents.push_back([target, event] {
        for (platform::NativeWindow* w : openWindows) {
            if (w == target) event(*w);
        }
    });
}

}  // namespace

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

void platform::BackendShow(NativeWindow* native, BackendShowState state) { native->state = state; }

bool platform::BackendIsMinimized(NativeWindow* native) { return native->state == BackendShowState::Minimized; }

// A picture there is no memory to keep a copy of is not shown (nor counted).
void platform::BackendPresent(NativeWindow* native, const Surface& picture, RowBand /*changed*/) {
    PlatformFrame& frame = native->lastFrame;
    try {
        frame.bgr.resize(static_cast<size_t>(picture.width) * 3 * picture.height);
    } catch (const std::bad_alloc&) {
        return;
    }
    frame.width = picture.width;
    frame.height = picture.height;
    for (int y = 0; y < picture.height; ++y) {
        std::memcpy(&frame.bgr[static_cast<size_t>(y) * picture.width * 3], SurfaceRow(picture, y),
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

// ---- test hooks ------------------------------------------------------------------------------

void PlatformHeadlessSetDisplay(bool available) { displayAvailable = available; }

void PlatformInjectKey(int sidedKey, bool down) {
    Inject([sidedKey, down](platform::NativeWindow& w) { platform::QueueKey(w.owner, sidedKey, down, false); });
}

void PlatformInjectMouseMove(int x, int y) {
    Inject([x, y](platform::NativeWindow& w) {
        if (x >= 0 && y >= 0 && x < w.width && y < w.height) platform::QueueMouseMove(w.owner, x, y);
    });
}

void PlatformInjectMouseButton(UINT message, int x, int y) {
    Inject([message, x, y](platform::NativeWindow& w) { platform::QueueMouseButton(w.owner, message, x, y); });
}

void PlatformInjectMouseWheel(int delta) {
    Inject([delta](platform::NativeWindow& w) { platform::QueueMouseWheel(w.owner, delta, 0, 0); });
}

void PlatformInjectCloseRequest() {
    Inject([](platform::NativeWindow& w) { platform::QueueCloseRequest(w.owner); });
}

void PlatformSetIdleHook(void (*hook)()) { idleHook = hook; }

void PlatformSetPumpHook(void (*hook)()) { pumpHook = hook; }

int PlatformPresentCount() { return Newest() ? Newest()->presentCount : 0; }

PlatformFrame PlatformLastPresented() { return Newest() ? Newest()->lastFrame : PlatformFrame{}; }

std::string PlatformWindowTitle() { return Newest() ? Newest()->title : std::string(); }

bool PlatformWindowVisible() { return Newest() && Newest()->state != platform::BackendShowState::Hidden; }

bool PlatformWindowMinimized() { return Newest() && Newest()->state == platform::BackendShowState::Minimized; }

// Tests drive the clock themselves: an idle look at the queue returns at once.
void platform::BackendIdle() {}

// tests/lib/headless/headless_hooks.cpp -- what tests do with the headless backend: input as native events, the screen read back

#include "tests/lib/headless/headless.h"
#include "tests/lib/headless/headless_hooks.h"

using namespace headless;

namespace {

platform::NativeWindow* Newest() { return openWindows.empty() ? nullptr : openWindows.back(); }

// Queues a native event for the newest window; dropped when no window is open, as input to
// no window goes nowhere.
void Inject(std::function<void(platform::NativeWindow&)> event) {
    // The target is fixed when the event is queued, so a window opened before the pump does not
    // take it over.
    platform::NativeWindow* target = Newest();
    if (target == nullptr) return;
    pendingEvents.push_back([target, event] {
        // The target may be destroyed while the event waits, so its pointer is only compared until
        // it is found among the open windows; if it is gone, the event does nothing.
        for (platform::NativeWindow* w : openWindows) {
            if (w == target) event(*w);
        }
    });
}

}  // namespace

void PlatformHeadlessSetDisplay(bool available) { displayAvailable = available; }

void PlatformInjectKey(int sidedKey, bool down) {
    Inject([sidedKey, down](platform::NativeWindow& w) { platform::QueueKey(w.owner, sidedKey, down, false); });
}

void PlatformInjectMouseMove(int x, int y) {
    Inject([x, y](platform::NativeWindow& w) {
        // Checked at delivery, against the window's own size: with a width of 640, x 639 passes
        // and 640 is dropped.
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

// Runs when a wait finds no pending event; with no hook set, that wait aborts the program.
void PlatformSetIdleHook(void (*hook)()) { idleHook = hook; }

// Runs before the queue is drained, so events it injects arrive in the same pump.
void PlatformSetPumpHook(void (*hook)()) { pumpHook = hook; }

int PlatformPresentCount() { return Newest() ? Newest()->presentCount : 0; }

PlatformFrame PlatformLastPresented() { return Newest() ? Newest()->screen : PlatformFrame{}; }

std::string PlatformWindowTitle() { return Newest() ? Newest()->title : std::string(); }

// A minimized window counts as visible here.
bool PlatformWindowVisible() { return Newest() && Newest()->state != platform::BackendShowState::Hidden; }

bool PlatformWindowMinimized() { return Newest() && Newest()->state == platform::BackendShowState::Minimized; }

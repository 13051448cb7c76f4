// tests/lib/headless/headless.h -- what the headless backend shares with its hooks: the window record, the pending events
//
// Internal to tests/lib/headless/: headless_backend.cpp is the backend, headless_hooks.cpp what
// tests do with it (headless_hooks.h).
#pragma once

#include "platform/backend/backend.h"
#include "platform/backend/present.h"
#include "tests/lib/headless/headless_hooks.h"

#include <deque>
#include <functional>
#include <string>
#include <vector>

struct platform::NativeWindow {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    std::string title;
    platform::BackendShowState state = platform::BackendShowState::Hidden;
    int presentCount = 0;
    // The screen: what was put up last, rows copied in as the shared present code finds them changed.
    PlatformFrame screen;
    platform::ShownPicture shown;
};

namespace headless {

extern bool displayAvailable;
extern std::vector<platform::NativeWindow*> openWindows;   // oldest first
extern std::deque<std::function<void()>> pendingEvents;     // native events not yet pumped
extern void (*idleHook)();
extern void (*pumpHook)();

}  // namespace headless

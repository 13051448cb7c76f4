// platform/ports/web/canvas_backend.cpp -- the window backend in a web page: the canvas, its DOM events, its picture
//
// The one window is the page's <canvas id="canvas">, 640 x 480 pixels as the program sees it. The
// page decides how large it is shown and sets Module.drawScale, the whole factor the canvas's own
// pixels are drawn at (each client pixel an N x N block); the page shows that picture as it is or
// smoothed down to its size. Only the rows that changed are put up, nothing for a still frame.
// DOM events arrive only while the program has yielded to the browser (BackendIdle,
// BackendWaitEvent); they are kept here until BackendPump hands them to the message service, so
// the queue never changes under a caller, and each one ends the yield it arrived in. Motion is reported only over the canvas, as Win32 does
// for an uncaptured window.

#include "platform/backend/backend.h"
#include "platform/backend/idle_pacer.h"
#include "platform/backend/present.h"
#include "platform/win32.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

struct platform::NativeWindow {
    HWND owner = nullptr;
    int width = 0;
    int height = 0;
    int drawScale = 0;          // canvas pixels per client pixel, each way; 0 before the first picture
    std::vector<uint8_t> rgba;  // the picture as the canvas takes it, drawScale times as large
    platform::ShownPicture shown;
};

namespace {

const char* const CANVAS = "#canvas";  // the page's canvas, as a CSS selector

// One DOM event, kept until the next pump.
struct WebEvent {
    enum Kind { KEY, MOVE, BUTTON, WHEEL } kind;
    int key = 0;        // KEY: sided virtual key
    bool down = false;  // KEY
    bool repeat = false;
    UINT message = 0;   // BUTTON
    int x = 0, y = 0;   // client coordinates (MOVE, BUTTON), screen coordinates (WHEEL)
    int delta = 0;      // WHEEL
};

platform::NativeWindow* theWindow = nullptr;
std::vector<WebEvent> waiting;
unsigned buttonsPressedHere = 0;  // bit per DOM button pressed on the canvas and not yet released
platform::IdlePacer pacer;  // the ticks, from the paints (emscripten_get_now)

// The largest factor the canvas is drawn at: 640 x 480 at 8 is already 78 MB of pixels.
constexpr int MAX_DRAW_SCALE = 8;

// ---- JavaScript side ------------------------------------------------------------------------

// Gives the browser the processor for `ms`, or until JsWake is called (a DOM event came in).
// A browser holds timers set from inside a timer's callback, five deep and more, at least 4 ms
// apart; the program would set every one of its timers so. A short wait's timer therefore only
// posts a message, and the program runs on from that message's task, where its next timer is
// set afresh and keeps the millisecond asked for (a long wait is longer than 4 ms anyway, and
// ends in its timer's task: one task less). Timers count whole milliseconds (a fraction is dropped,
// and the clock itself may be coarse): the wait is rounded up, so it never ends before the time
// asked for. Returns how much later than asked the timer ended, or -1 when an event ended the
// sleep. Counts the sleeps for the page's figures (Module.idleSleeps: wake-ups a second).
EM_ASYNC_JS(double, JsSleepUntilEvent, (double ms), {
    Module.idleSleeps = (Module.idleSleeps || 0) + 1;
    if (!Module.nubiChannel) {
        Module.nubiChannel = new MessageChannel();
        Module.nubiChannel.port1.onmessage = function() { if (Module.nubiWake) Module.nubiWake(); };
    }
    var wait = Math.max(1, Math.ceil(ms));
    var end = performance.now() + wait;
    var timedOut = false;
    await new Promise(function(resolve) {
        var timer = setTimeout(function() {
            timedOut = true;
            if (wait < 4) Module.nubiChannel.port2.postMessage(0); else if (Module.nubiWake) Module.nubiWake();
        }, wait);
        Module.nubiWake = function() { clearTimeout(timer); Module.nubiWake = null; resolve(); };
    });
    return timedOut ? performance.now() - end : -1;
});

// Called by the event handlers while the program sleeps: it wakes as soon as they return.
EM_JS(void, JsWake, (), { if (Module.nubiWake) Module.nubiWake(); });

// Puts the rows [first, first + rows) of the width x height RGBA picture on the canvas.
EM_JS(void, JsPutRows, (const uint8_t* rgba, int width, int height, int first, int rows), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (!Module.nubiContext) Module.nubiContext = canvas.getContext('2d', {alpha: false});
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.nubiContext.putImageData(new ImageData(pixels, width, height), 0, 0, 0, first, width, rows);
    Module.rowPuts = (Module.rowPuts || 0) + 1;  // for the page's tests: still frames put up nothing
});

// Logs the moment of each paint for the frame-rhythm figure, changed or not. The first picture
// tells the page that loading is over.
EM_JS(void, JsPainted, (), {
    var log = Module.presentTimes || (Module.presentTimes = []);
    if (log.length >= 72000) log.splice(0, 36000);  // an hour of frames at most
    log.push(performance.now());
    if (log.length == 1 && Module['onFirstFrame']) Module['onFirstFrame']();
});

// The factor the page wants the canvas drawn at (Module.drawScale), 1 when it says nothing.
EM_JS(int, JsDrawScale, (), {
    var scale = (Module['currentDrawScale'] ? Module['currentDrawScale']() : Module['drawScale']) | 0;
    return scale >= 1 ? scale : 1;
});

EM_JS(void, JsSetTitle, (const char* utf8), { document.title = UTF8ToString(utf8); });

EM_JS(void, JsSizeCanvas, (int width, int height), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    canvas.width = width;
    canvas.height = height;
});

// ---- DOM events to Win32 ones -------------------------------------------------------------------

// The virtual key of a DOM key code (its position on the keyboard, as the game samples keys).
int VirtualKey(const char* code) {
    struct Named {
        const char* code;
        int key;
    };
    static const Named NAMED[] = {
        {"ArrowLeft", VK_LEFT},      {"ArrowUp", VK_UP},           {"ArrowRight", VK_RIGHT},
        {"ArrowDown", VK_DOWN},      {"Space", VK_SPACE},          {"Enter", VK_RETURN},
        {"NumpadEnter", VK_RETURN},  {"Escape", VK_ESCAPE},        {"Tab", VK_TAB},
        {"Backspace", VK_BACK},      {"ShiftLeft", VK_LSHIFT},     {"ShiftRight", VK_RSHIFT},
        {"ControlLeft", VK_LCONTROL}, {"ControlRight", VK_RCONTROL}, {"AltLeft", VK_LMENU},
        {"AltRight", VK_RMENU},      {"Pause", VK_PAUSE},          {"CapsLock", VK_CAPITAL},
        {"PageUp", VK_PRIOR},        {"PageDown", VK_NEXT},        {"End", VK_END},
        {"Home", VK_HOME},           {"Insert", VK_INSERT},        {"Delete", VK_DELETE},
        {"Numpad0", VK_NUMPAD0},     {"NumpadMultiply", VK_MULTIPLY}, {"NumpadAdd", VK_ADD},
        {"NumpadSubtract", VK_SUBTRACT}, {"NumpadDecimal", VK_DECIMAL}, {"NumpadDivide", VK_DIVIDE},
        {"Semicolon", VK_OEM_1},     {"Equal", VK_OEM_PLUS},       {"Comma", VK_OEM_COMMA},
        {"Minus", VK_OEM_MINUS},     {"Period", VK_OEM_PERIOD},    {"Slash", VK_OEM_2},
        {"Backquote", VK_OEM_3},     {"BracketLeft", VK_OEM_4},    {"Backslash", VK_OEM_5},
        {"BracketRight", VK_OEM_6},  {"Quote", VK_OEM_7},
    };
    if (std::strncmp(code, "Key", 3) == 0 && code[3] >= 'A' && code[3] <= 'Z' && code[4] == 0) return code[3];
    if (std::strncmp(code, "Digit", 5) == 0 && code[5] >= '0' && code[5] <= '9' && code[6] == 0) return code[5];
    if (std::strncmp(code, "Numpad", 6) == 0 && code[6] >= '1' && code[6] <= '9' && code[7] == 0) {
        return VK_NUMPAD0 + (code[6] - '0');
    }
    if (code[0] == 'F') {
        char* end = nullptr;
        long n = std::strtol(code + 1, &end, 10);
        if (end != code + 1 && *end == 0 && n >= 1 && n <= 12) return VK_F1 + int(n - 1);
    }
    for (const Named& n : NAMED) {
        if (std::strcmp(code, n.code) == 0) return n.key;
    }
    return 0;
}

// Keys whose browser action (scrolling, moving the focus) would get in the game's way.
bool KeepFromBrowser(int key) {
    switch (key) {
    case VK_LEFT: case VK_UP: case VK_RIGHT: case VK_DOWN: case VK_SPACE: case VK_RETURN:
    case VK_ESCAPE: case VK_TAB: case VK_BACK:
        return true;
    default:
        return false;
    }
}

// Keeps a DOM event for the next pump and ends the program's sleep, so the window procedure
// sees it at once, as a desktop's does.
void Keep(const WebEvent& event) {
    waiting.push_back(event);
    JsWake();
}

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    int key = VirtualKey(e->code);
    if (key == 0 || theWindow == nullptr) return EM_FALSE;
    WebEvent event{WebEvent::KEY};
    event.key = key;
    event.down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    event.repeat = e->repeat != 0;
    Keep(event);
    return KeepFromBrowser(key) ? EM_TRUE : EM_FALSE;
}

// Where the canvas is shown on the page, in CSS pixels: left, top, width, height.
EM_JS(void, JsCanvasBox, (double* box), {
    var r = (Module['canvas'] || document.getElementById('canvas')).getBoundingClientRect();
    HEAPF64[box >> 3] = r.left;
    HEAPF64[(box >> 3) + 1] = r.top;
    HEAPF64[(box >> 3) + 2] = r.width;
    HEAPF64[(box >> 3) + 3] = r.height;
});

// Client coordinates of a mouse event, whichever element it went to: the canvas may be shown
// scaled, so CSS pixels are turned back into its own pixels. True when they lie inside the
// client area; false also when the canvas is not shown at all.
bool ClientPoint(const EmscriptenMouseEvent* e, int* x, int* y) {
    double box[4];
    JsCanvasBox(box);
    if (box[2] <= 0 || box[3] <= 0) return false;
    *x = static_cast<int>(std::floor((e->clientX - box[0]) * theWindow->width / box[2]));
    *y = static_cast<int>(std::floor((e->clientY - box[1]) * theWindow->height / box[3]));
    return *x >= 0 && *y >= 0 && *x < theWindow->width && *y < theWindow->height;
}

UINT ButtonMessage(unsigned short button, bool down) {
    switch (button) {
    case 0: return down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
    case 1: return down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
    case 2: return down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
    default: return 0;
    }
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void*) {
    if (theWindow == nullptr) return EM_FALSE;
    int x = 0, y = 0;
    bool inside = ClientPoint(e, &x, &y);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        if (inside) Keep({WebEvent::MOVE, 0, false, false, 0, x, y, 0});
        return EM_FALSE;
    }
    bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    UINT message = ButtonMessage(e->button, down);
    if (message == 0) return EM_FALSE;
    unsigned bit = 1u << e->button;
    if (!down) {
        if ((buttonsPressedHere & bit) == 0) return EM_FALSE;  // pressed elsewhere on the page
        buttonsPressedHere &= ~bit;
        Keep({WebEvent::BUTTON, 0, false, false, message, x, y, 0});
        return EM_FALSE;
    }
    buttonsPressedHere |= bit;
    // A press also moves the pointer there: a tap on a touch screen comes with no move before it.
    if (inside) Keep({WebEvent::MOVE, 0, false, false, 0, x, y, 0});
    Keep({WebEvent::BUTTON, 0, false, false, message, x, y, 0});
    return EM_TRUE;  // no text selection, no focus moving away from the canvas
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (theWindow == nullptr || e->deltaY == 0) return EM_FALSE;
    // The page's wheel delta points at the user; a Win32 notch of 120 points away from them.
    int notches = e->deltaY > 0 ? -1 : 1;
    Keep({WebEvent::WHEEL, 0, false, false, 0, static_cast<int>(e->mouse.screenX),
                       static_cast<int>(e->mouse.screenY), notches * WHEEL_DELTA});
    return EM_TRUE;
}

// Keys are taken from the whole document, so Escape works wherever the focus went on the page.
// A release is taken from the whole document too, but only of a button pressed on the canvas:
// the window that saw a press sees its release, as the pointer grab of a desktop gives it.
void Listen() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKey);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnKey);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_FALSE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, OnMouse);
    emscripten_set_wheel_callback(CANVAS, nullptr, EM_FALSE, OnWheel);
}

void StopListening() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousemove_callback(CANVAS, nullptr, EM_FALSE, nullptr);
    emscripten_set_mousedown_callback(CANVAS, nullptr, EM_FALSE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE, nullptr);
    emscripten_set_wheel_callback(CANVAS, nullptr, EM_FALSE, nullptr);
}

}  // namespace

// Called by CreateWindowExA. The page has one canvas, so there is one window at a time.
platform::NativeWindow* platform::BackendCreateWindow(HWND owner, int width, int height) {
    if (theWindow != nullptr || width <= 0 || height <= 0) return nullptr;
    theWindow = new NativeWindow;
    theWindow->owner = owner;
    theWindow->width = width;
    theWindow->height = height;
    JsSizeCanvas(width, height);
    Listen();
    return theWindow;
}

void platform::BackendDestroyWindow(NativeWindow* native) {
    if (native == nullptr || native != theWindow) return;
    StopListening();
    waiting.clear();
    delete theWindow;
    theWindow = nullptr;
}

void platform::BackendSetTitle(NativeWindow*, const char* utf8Title) { JsSetTitle(utf8Title); }

// The canvas is always on the page; the page itself decides when it shows it.
void platform::BackendShow(NativeWindow*, BackendShowState) {}

bool platform::BackendIsMinimized(NativeWindow*) { return false; }

namespace {

// A new drawing factor: the canvas gets that many times the client size, and the next picture
// goes up whole (resizing a canvas clears it).
void SetDrawScale(platform::NativeWindow& w, int scale) {
    w.drawScale = scale;
    w.rgba.assign(static_cast<size_t>(w.width) * scale * w.height * scale * 4, 0);
    for (size_t i = 3; i < w.rgba.size(); i += 4) w.rgba[i] = 255;
    JsSizeCanvas(w.width * scale, w.height * scale);
    w.shown.Forget();
}

}  // namespace

// Called on WM_PAINT: converts the rows of the top-down BGR picture that changed into the
// canvas's RGBA, each pixel a block of the page's factor, and puts them up.
void platform::BackendPresent(NativeWindow* native, const Surface& picture, RowBand changedRows) {
    pacer.Painted(emscripten_get_now());
    int scale = JsDrawScale();
    if (scale > MAX_DRAW_SCALE) scale = MAX_DRAW_SCALE;
    if (scale != native->drawScale) SetDrawScale(*native, scale);
    RowBand changed = native->shown.TakeChanges(picture, changedRows);
    if (!changed.Empty()) {
        // Red in the lowest byte, then green, blue and an opaque alpha: RGBA in memory.
        Target32 target{native->rgba.data(), native->width * scale * 4, native->width * scale,
                        native->height * scale, Pixel32Layout{0, 8, 16, 0xFF000000u}};
        CopyBlocks32(picture, target, scale, changed.first, changed.last);
        JsPutRows(native->rgba.data(), target.width, target.height, changed.first * scale,
                  (changed.last - changed.first) * scale);
    }
    JsPainted();
}

// Called by the message service before it looks at its queue. DOM events come in only while the
// program has yielded, so nothing is added to the list while it is handed on.
void platform::BackendPump() {
    if (theWindow != nullptr) {
        HWND owner = theWindow->owner;
        for (const WebEvent& e : waiting) {
            switch (e.kind) {
            case WebEvent::KEY: platform::QueueKey(owner, e.key, e.down, e.repeat); break;
            case WebEvent::MOVE: platform::QueueMouseMove(owner, e.x, e.y); break;
            case WebEvent::BUTTON: platform::QueueMouseButton(owner, e.message, e.x, e.y); break;
            case WebEvent::WHEEL: platform::QueueMouseWheel(owner, e.delta, e.x, e.y); break;
            }
        }
    }
    waiting.clear();
}

// Called by GetMessage with nothing queued: gives the browser the processor until an event has
// come in or the time is up.
void platform::BackendWaitEvent(int timeoutMs) {
    const double start = emscripten_get_now();
    while (waiting.empty()) {
        double left = timeoutMs < 0 ? 1000 : timeoutMs - (emscripten_get_now() - start);
        if (left <= 0) return;
        JsSleepUntilEvent(left);  // how late it ended matters to no tick here
    }
}

// Called by PeekMessage when the queue is empty, on every pass of the frame loop. The loop would
// otherwise never return to the browser: yielding here lets the page draw and deliver input.
// Between ticks it sleeps until the next tick in one go (IdlePacer), ending early when an event
// comes in, and the loop finds its tick due as it wakes: one wake-up a tick. A sleep that ends
// before the tick, and every one while no tick is known (the first paints), goes on to the
// clock's next millisecond, where the loop looks for its tick again.
void platform::BackendIdle() {
    const double now = emscripten_get_now();
    const double sleep = pacer.SleepBudget(now);
    double late = JsSleepUntilEvent(sleep > 0 ? sleep : std::floor(now) + 1 - now);
    if (late >= 0) pacer.WokeLate(late);
}

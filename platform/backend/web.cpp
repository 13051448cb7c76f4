// platform/backend/web.cpp -- the window backend in a web page: the canvas, its DOM events, its picture
//
// The one window is the page's <canvas id="canvas">, 640 x 480 in its own pixels; the page may
// show it larger, by whole factors. DOM events arrive only while the program has yielded to the
// browser (BackendIdle, BackendWaitEvent); they are kept here until BackendPump hands them to
// the message service, so the queue never changes under a caller. Motion is reported only over
// the canvas, as Win32 does for an uncaptured window.

#include "platform/backend/backend.h"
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
    std::vector<uint8_t> rgba;  // the picture as the canvas takes it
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

// ---- JavaScript side ------------------------------------------------------------------------

// Puts width x height RGBA pixels on the canvas and logs the moment for the frame-rhythm figure.
// The first picture tells the page that loading is over.
EM_JS(void, JsPresent, (const uint8_t* rgba, int width, int height), {
    var canvas = Module['canvas'] || document.getElementById('canvas');
    if (!Module.nubiContext) Module.nubiContext = canvas.getContext('2d', {alpha: false});
    var pixels = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.nubiContext.putImageData(new ImageData(pixels, width, height), 0, 0);
    var log = Module.presentTimes || (Module.presentTimes = []);
    if (log.length >= 72000) log.splice(0, 36000);  // an hour of frames at most
    log.push(performance.now());
    if (log.length == 1 && Module['onFirstFrame']) Module['onFirstFrame']();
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

EM_BOOL OnKey(int type, const EmscriptenKeyboardEvent* e, void*) {
    int key = VirtualKey(e->code);
    if (key == 0 || theWindow == nullptr) return EM_FALSE;
    WebEvent event{WebEvent::KEY};
    event.key = key;
    event.down = type == EMSCRIPTEN_EVENT_KEYDOWN;
    event.repeat = e->repeat != 0;
    waiting.push_back(event);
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
        if (inside) waiting.push_back({WebEvent::MOVE, 0, false, false, 0, x, y, 0});
        return EM_FALSE;
    }
    bool down = type == EMSCRIPTEN_EVENT_MOUSEDOWN;
    UINT message = ButtonMessage(e->button, down);
    if (message == 0) return EM_FALSE;
    unsigned bit = 1u << e->button;
    if (!down) {
        if ((buttonsPressedHere & bit) == 0) return EM_FALSE;  // pressed elsewhere on the page
        buttonsPressedHere &= ~bit;
        waiting.push_back({WebEvent::BUTTON, 0, false, false, message, x, y, 0});
        return EM_FALSE;
    }
    buttonsPressedHere |= bit;
    // A press also moves the pointer there: a tap on a touch screen comes with no move before it.
    if (inside) waiting.push_back({WebEvent::MOVE, 0, false, false, 0, x, y, 0});
    waiting.push_back({WebEvent::BUTTON, 0, false, false, message, x, y, 0});
    return EM_TRUE;  // no text selection, no focus moving away from the canvas
}

EM_BOOL OnWheel(int, const EmscriptenWheelEvent* e, void*) {
    if (theWindow == nullptr || e->deltaY == 0) return EM_FALSE;
    // The page's wheel delta points at the user; a Win32 notch of 120 points away from them.
    int notches = e->deltaY > 0 ? -1 : 1;
    waiting.push_back({WebEvent::WHEEL, 0, false, false, 0, static_cast<int>(e->mouse.screenX),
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
    theWindow->rgba.assign(static_cast<size_t>(width) * height * 4, 0);
    for (size_t i = 3; i < theWindow->rgba.size(); i += 4) theWindow->rgba[i] = 255;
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

// Called on WM_PAINT: converts the top-down BGR picture into the canvas's RGBA and puts it up.
void platform::BackendPresent(NativeWindow* native, const Surface& picture) {
    const int width = picture.width < native->width ? picture.width : native->width;
    const int height = picture.height < native->height ? picture.height : native->height;
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = SurfaceRow(picture, y);
        uint8_t* out = native->rgba.data() + static_cast<size_t>(y) * native->width * 4;
        for (int x = 0; x < width; ++x, in += 3, out += 4) {
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    JsPresent(native->rgba.data(), native->width, native->height);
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
    double start = emscripten_get_now();
    while (waiting.empty()) {
        emscripten_sleep(1);
        if (timeoutMs >= 0 && emscripten_get_now() - start >= timeoutMs) return;
    }
}

// Called by PeekMessage when the queue is empty, on every pass of the frame loop. The loop would
// otherwise never return to the browser: yielding here lets the page draw and deliver input,
// and a 1 ms timer keeps the tab from spinning a core while the loop waits for its next tick.
void platform::BackendIdle() { emscripten_sleep(1); }

// platform/user/window.cpp -- window classes, windows, their screen image and painting
//
// A window is a slot in a small table; its handle carries the slot and a generation count, so a
// destroyed or made-up handle is refused rather than followed. Each window owns a top-down
// 24-bit picture of its client area: BeginPaint hands out a DC that draws into it, and EndPaint
// puts it on screen through the backend. The native window has no decorations of ours; the
// caption and border sizes below exist only to keep AdjustWindowRectEx and CreateWindowExA
// consistent, so that the client area comes out exactly as asked.

#include "platform/backend/backend.h"
#include "platform/text/codepage.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/testing.h"
#include "platform/services.h"
#include "platform/win32.h"

#include <cstring>
#include <new>
#include <string>
#include <strings.h>
#include <vector>

namespace {

using platform::NativeWindow;
using platform::Surface;

// Frame metrics of the styles, in pixels.
constexpr int CAPTION_HEIGHT = 20;
constexpr int MENU_HEIGHT = 20;
constexpr int SIZING_FRAME = 4;
constexpr int FIXED_FRAME = 3;
constexpr int THIN_BORDER = 1;
// Client size of a window created with CW_USEDEFAULT as its width.
constexpr int DEFAULT_CLIENT_WIDTH = 640;
constexpr int DEFAULT_CLIENT_HEIGHT = 480;
// Client areas beyond this are refused rather than allocated.
constexpr int MAX_CLIENT_SIDE = 16384;

struct WindowClass {
    ATOM atom = 0;
    std::string name;
    WNDPROC procedure = nullptr;
    HINSTANCE instance = nullptr;
    HBRUSH background = nullptr;
};

struct WindowRecord {
    bool live = false;
    bool destroying = false;
    uint32_t generation = 1;
    HWND handle = nullptr;
    WNDPROC procedure = nullptr;
    HBRUSH background = nullptr;
    DWORD style = 0;
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    Surface surface;
    NativeWindow* native = nullptr;
    std::string title;  // as given, code page 932
    bool visible = false;
    bool minimized = false;
    bool updatePending = false;
    bool erasePending = false;
    RECT update = {0, 0, 0, 0};
};

constexpr int MAX_WINDOWS = 64;
std::vector<WindowClass> classes;
ATOM nextAtom = 0xC000;  // the range Windows gives registered classes
WindowRecord windows[MAX_WINDOWS];

HWND MakeHandle(int slot, uint32_t generation) {
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(generation) << 8 | static_cast<uintptr_t>(slot + 1));
}

WindowRecord* Lookup(HWND handle) {
    uintptr_t value = reinterpret_cast<uintptr_t>(handle);
    uintptr_t slot = (value & 0xff) - 1;
    if (value == 0 || slot >= MAX_WINDOWS) return nullptr;
    WindowRecord& record = windows[slot];
    if (!record.live || record.handle != handle) return nullptr;
    return &record;
}

const WindowClass* FindClass(LPCSTR name) {
    if (name == nullptr) return nullptr;
    for (const WindowClass& c : classes) {
        if (IS_INTRESOURCE(name) ? c.atom == reinterpret_cast<uintptr_t>(name)
                                 : strcasecmp(c.name.c_str(), name) == 0) {
            return &c;
        }
    }
    return nullptr;
}

// Width and height that the frame of `style` adds around the client area.
void FrameSize(DWORD style, BOOL menu, int* left, int* top, int* right, int* bottom) {
    int frame = 0;
    if (style & WS_THICKFRAME) {
        frame = SIZING_FRAME;
    } else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME)) {
        frame = FIXED_FRAME;
    } else if (style & WS_BORDER) {
        frame = THIN_BORDER;
    }
    *left = *right = *bottom = frame;
    *top = frame + ((style & WS_CAPTION) == WS_CAPTION ? CAPTION_HEIGHT : 0) + (menu ? MENU_HEIGHT : 0);
}

// False, with the title as it was, when there is no memory for the new one.
bool SetTitle(WindowRecord& record, LPCSTR text) {
    const char* title = text ? text : "";
    if (record.title == title) return true;  // set every frame by the game: only changes reach the screen
    try {
        std::string kept = title;
        std::string utf8 = platform::Cp932ToUtf8(kept.data(), kept.size());
        platform::BackendSetTitle(record.native, utf8.c_str());
        record.title.swap(kept);
        return true;
    } catch (const std::bad_alloc&) {
        return false;
    }
}

void Invalidate(WindowRecord& record, const RECT* rect, BOOL erase) {
    RECT area = {0, 0, record.width, record.height};
    if (rect) {
        area.left = rect->left > 0 ? rect->left : 0;
        area.top = rect->top > 0 ? rect->top : 0;
        area.right = rect->right < record.width ? rect->right : record.width;
        area.bottom = rect->bottom < record.height ? rect->bottom : record.height;
    }
    if (area.left >= area.right || area.top >= area.bottom) return;
    if (record.updatePending) {
        RECT& u = record.update;
        if (area.left < u.left) u.left = area.left;
        if (area.top < u.top) u.top = area.top;
        if (area.right > u.right) u.right = area.right;
        if (area.bottom > u.bottom) u.bottom = area.bottom;
    } else {
        record.update = area;
        record.updatePending = true;
    }
    if (erase) record.erasePending = true;
}

void FillSurface(Surface& surface, COLORREF color) {
    for (int y = 0; y < surface.height; ++y) {
        uint8_t* p = platform::SurfaceRow(surface, y);
        for (int x = 0; x < surface.width; ++x, p += 3) {
            p[0] = GetBValue(color);
            p[1] = GetGValue(color);
            p[2] = GetRValue(color);
        }
    }
}

}  // namespace

WNDPROC platform::WindowProcedure(HWND window) {
    WindowRecord* record = Lookup(window);
    return record ? record->procedure : nullptr;
}

HWND platform::WindowNeedingPaint(HWND filter) {
    if (filter == reinterpret_cast<HWND>(-1)) return nullptr;
    for (WindowRecord& record : windows) {
        if (record.live && record.visible && record.updatePending && (!filter || filter == record.handle)) {
            return record.handle;
        }
    }
    return nullptr;
}

// Called by the window procedure's WM_SETTEXT default processing and by SetWindowTextA.
static bool StoreTitle(HWND window, LPCSTR text) {
    WindowRecord* record = Lookup(window);
    return record && SetTitle(*record, text);
}

extern "C" {

// Called once by the shell at start. Registers a class by name (names compare without regard
// to case, as on Windows); 0 for a malformed record, a name already taken, or no memory.
ATOM WINAPI RegisterClassExA(const WNDCLASSEXA* wc) {
    if (wc == nullptr || wc->cbSize != sizeof(WNDCLASSEXA) || wc->lpfnWndProc == nullptr ||
        wc->lpszClassName == nullptr || IS_INTRESOURCE(wc->lpszClassName) || wc->lpszClassName[0] == 0 ||
        FindClass(wc->lpszClassName) != nullptr || nextAtom == 0xFFFF) {
        return 0;
    }
    try {
        WindowClass c;
        c.atom = nextAtom;
        c.name = wc->lpszClassName;
        c.procedure = wc->lpfnWndProc;
        c.instance = wc->hInstance;
        c.background = wc->hbrBackground;
        classes.push_back(c);
        ++nextAtom;
        return c.atom;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

// Called by the shell before creating its window: grows a client rectangle to the outer
// rectangle of a window of this style, by the same amounts CreateWindowExA takes off again.
BOOL WINAPI AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD /*exStyle*/) {
    if (rect == nullptr) return FALSE;
    int left, top, right, bottom;
    FrameSize(style, menu, &left, &top, &right, &bottom);
    rect->left -= left;
    rect->top -= top;
    rect->right += right;
    rect->bottom += bottom;
    return TRUE;
}

// Called once by the shell. Opens the native window with the client area that the outer size
// leaves inside the style's frame, sends WM_CREATE before returning, and shows the window at
// once only for WS_VISIBLE. Null for an unknown class, no display, no memory for the window
// (the last error is then ERROR_NOT_ENOUGH_MEMORY), or a WM_CREATE of -1.
HWND WINAPI CreateWindowExA(DWORD /*exStyle*/, LPCSTR className, LPCSTR windowName, DWORD style, int /*x*/,
                            int /*y*/, int width, int height, HWND /*parent*/, HMENU menu, HINSTANCE /*instance*/,
                            LPVOID /*param*/) {
    const WindowClass* c = FindClass(className);
    if (c == nullptr) return nullptr;
    int left, top, right, bottom;
    FrameSize(style, menu != nullptr, &left, &top, &right, &bottom);
    int clientWidth = DEFAULT_CLIENT_WIDTH, clientHeight = DEFAULT_CLIENT_HEIGHT;
    if (width != CW_USEDEFAULT) {
        clientWidth = width - left - right;
        clientHeight = height - top - bottom;
    }
    if (clientWidth < 1) clientWidth = 1;
    if (clientHeight < 1) clientHeight = 1;
    if (clientWidth > MAX_CLIENT_SIDE || clientHeight > MAX_CLIENT_SIDE) return nullptr;

    int slot = 0;
    while (slot < MAX_WINDOWS && windows[slot].live) ++slot;
    if (slot == MAX_WINDOWS) return nullptr;
    WindowRecord& record = windows[slot];
    HWND handle = MakeHandle(slot, record.generation);
    // The picture first: without it there is no window to show, and nothing to undo yet.
    std::vector<uint8_t> pixels;
    size_t stride = platform::DibRowLength(clientWidth);
    try {
        pixels.assign(stride * size_t(clientHeight), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    NativeWindow* native = platform::BackendCreateWindow(handle, clientWidth, clientHeight);
    if (native == nullptr) return nullptr;

    record.live = true;
    record.destroying = false;
    record.handle = handle;
    record.procedure = c->procedure;
    record.background = c->background;
    record.style = style;
    record.width = clientWidth;
    record.height = clientHeight;
    record.surface.stride = static_cast<int>(stride);
    record.pixels.swap(pixels);
    record.surface.bits = record.pixels.data();
    record.surface.width = clientWidth;
    record.surface.height = clientHeight;
    record.surface.bottomUp = false;
    record.surface.tracksChanges = true;
    record.surface.changed = platform::RowBand{0, clientHeight};
    record.native = native;
    record.title.clear();
    record.visible = record.minimized = false;
    record.updatePending = record.erasePending = false;
    SetTitle(record, windowName);

    if (record.procedure(handle, WM_CREATE, 0, 0) == -1) {
        DestroyWindow(handle);
        return nullptr;
    }
    if (!Lookup(handle)) return nullptr;  // destroyed during its own creation
    if (style & WS_VISIBLE) ShowWindow(handle, SW_SHOW);
    return handle;
}

// Called by the shell after creation. Hides, minimizes or shows; a window that becomes visible
// gets its whole client area invalidated with erase, so the next WM_PAINT draws all of it.
// Returns whether the window was visible before.
BOOL WINAPI ShowWindow(HWND window, int command) {
    WindowRecord* record = Lookup(window);
    if (record == nullptr) return FALSE;
    BOOL wasVisible = record->visible;
    platform::BackendShowState state = platform::BackendShowState::Normal;
    switch (command) {
    case SW_HIDE: state = platform::BackendShowState::Hidden; break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE: state = platform::BackendShowState::Minimized; break;
    default: break;  // every other command shows the window normally (it cannot be maximized)
    }
    record->visible = state != platform::BackendShowState::Hidden;
    record->minimized = state == platform::BackendShowState::Minimized;
    platform::BackendShow(record->native, state);
    if (record->visible && !wasVisible) Invalidate(*record, nullptr, TRUE);
    return wasVisible;
}

// Called by the shell after ShowWindow: paints at once (WM_PAINT sent, not queued) when the
// window has something to paint.
BOOL WINAPI UpdateWindow(HWND window) {
    WindowRecord* record = Lookup(window);
    if (record == nullptr) return FALSE;
    if (record->visible && record->updatePending) SendMessageA(window, WM_PAINT, 0, 0);
    return TRUE;
}

// Called by the default close processing. Sends WM_DESTROY while the handle is still valid,
// then closes the native window and drops the window's queued messages; the handle is dead
// afterwards.
BOOL WINAPI DestroyWindow(HWND window) {
    WindowRecord* record = Lookup(window);
    if (record == nullptr) return FALSE;
    if (record->destroying) return TRUE;
    record->destroying = true;
    record->procedure(window, WM_DESTROY, 0, 0);
    platform::BackendDestroyWindow(record->native);
    platform::DiscardMessagesFor(window);
    record->native = nullptr;
    record->live = false;
    record->handle = nullptr;
    record->pixels.clear();
    record->pixels.shrink_to_fit();
    record->surface = Surface{};
    ++record->generation;
    if (record->generation >= (uint32_t{1} << 23)) record->generation = 1;
    return TRUE;
}

BOOL WINAPI IsWindow(HWND window) { return Lookup(window) != nullptr; }

// Called by window procedures for every message they leave alone. Close box -> WM_CLOSE ->
// destroyed; Alt+F4 as the close box; WM_ERASEBKGND fills with the class brush; WM_PAINT
// validates so an unhandled paint does not come back forever; everything else 0.
LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    WindowRecord* record = Lookup(window);
    if (record == nullptr) return 0;
    switch (message) {
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE: SendMessageA(window, WM_CLOSE, 0, 0); break;
        case SC_MINIMIZE: ShowWindow(window, SW_MINIMIZE); break;
        default: break;
        }
        return 0;
    case WM_SYSKEYDOWN:
        if (wParam == VK_F1 + 3 && (lParam & (LPARAM{1} << 29))) {  // Alt+F4
            SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
        }
        return 0;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_ERASEBKGND: {
        platform::GdiObject* brush = platform::GdiLookup(record->background, platform::GdiKind::Brush);
        if (brush == nullptr || brush->brush.hollow) return 0;
        FillSurface(record->surface, brush->brush.color);
        platform::MarkAllChanged(record->surface);
        return 1;
    }
    case WM_PAINT: {
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        return 0;
    }
    case WM_SETTEXT:
        return StoreTitle(window, reinterpret_cast<LPCSTR>(lParam)) ? TRUE : FALSE;
    default:
        return 0;
    }
}

// Called by the game every frame with a code page 932 title; the title bar shows it decoded.
// Goes through WM_SETTEXT as on Windows, so the window procedure sees it.
BOOL WINAPI SetWindowTextA(HWND window, LPCSTR text) {
    if (Lookup(window) == nullptr) return FALSE;
    return SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

BOOL WINAPI SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    if (rect == nullptr) return FALSE;
    *rect = RECT{left, top, right, bottom};
    return TRUE;
}

BOOL WINAPI GetClientRect(HWND window, LPRECT rect) {
    WindowRecord* record = Lookup(window);
    if (record == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, record->width, record->height};
    return TRUE;
}

// Called by the window procedure on WM_PAINT. Validates the window, has the background erased
// first when an erase was asked for (WM_ERASEBKGND; fErase tells whether it was left undone),
// and returns a DC that draws into the window's picture. Null for a dead window.
HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint) {
    WindowRecord* record = Lookup(window);
    if (record == nullptr || paint == nullptr) return nullptr;
    std::memset(paint, 0, sizeof *paint);
    HDC dc = platform::GdiCreateWindowDc(window, &record->surface);
    paint->hdc = dc;
    paint->rcPaint = record->updatePending ? record->update : RECT{0, 0, 0, 0};
    bool erase = record->erasePending;
    record->updatePending = record->erasePending = false;
    if (erase && dc) {
        paint->fErase = SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) == 0;
    }
    return dc;
}

// Called by the window procedure after drawing: frees the paint DC and puts the window's
// picture on screen, with the rows drawing changed in it since it was last put up.
BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint) {
    WindowRecord* record = Lookup(window);
    if (paint && paint->hdc) platform::GdiDeleteWindowDc(paint->hdc);
    if (record == nullptr) return FALSE;
    if (record->visible) {
        platform::BackendPresent(record->native, record->surface, record->surface.changed);
        record->surface.changed = platform::RowBand{};
    }
    return TRUE;
}

// Called by the frame loop at every tick. Adds the rectangle (null: the whole client area)
// to the update region; WM_PAINT follows once nothing else waits. A null window means all.
BOOL WINAPI InvalidateRect(HWND window, const RECT* rect, BOOL erase) {
    if (window == nullptr) {
        for (WindowRecord& record : windows) {
            if (record.live) Invalidate(record, rect, erase);
        }
        return TRUE;
    }
    WindowRecord* record = Lookup(window);
    if (record == nullptr) return FALSE;
    Invalidate(*record, rect, erase);
    return TRUE;
}

}  // extern "C"

// Called by backends when the native picture was lost (uncovered, restored).
void platform::WindowExposed(HWND window) { InvalidateRect(window, nullptr, TRUE); }

#if NUBIRATEO_TEST_HOOKS  // the tests' build of the layer only (platform/testing.h)
// Called by tests between runs of the program's set-up.
void PlatformResetWindows() {
    for (WindowRecord& record : windows) {
        if (record.live) DestroyWindow(record.handle);
    }
    classes.clear();
    platform::ResetMessageQueue();
}
#endif  // NUBIRATEO_TEST_HOOKS

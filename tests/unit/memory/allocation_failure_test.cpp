// tests/unit/memory/allocation_failure_test.cpp -- the layer's calls with each of their C++
// allocations failing in turn: a call fails as a Win32 call fails (FALSE, NULL, 0) or copes,
// never lets std::bad_alloc out, and works as before once memory is back

#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// The allocation that fails: how many more succeed first; negative: none fails.
long allocationsBeforeFailure = -1;
bool failureMade = false;

}  // namespace

// The replacement below takes its memory from malloc, which the compiler cannot see when it
// inlines the library's deletes.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Every operator new of the program comes here (the array and nothrow forms included, which
// the library builds on this one).
void* operator new(std::size_t size) {
    if (allocationsBeforeFailure == 0) {
        failureMade = true;
        allocationsBeforeFailure = -1;   // one failure a run: what follows may allocate again
        throw std::bad_alloc();
    }
    if (allocationsBeforeFailure > 0) --allocationsBeforeFailure;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    try {
        return ::operator new(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// Test-side work inside a run, which must not take the failure meant for the layer.
struct PausedFailure {
    long kept = allocationsBeforeFailure;
    PausedFailure() { allocationsBeforeFailure = -1; }
    ~PausedFailure() { allocationsBeforeFailure = kept; }
};

constexpr int MAX_RUNS = 5000;   // far more allocations than any of these calls makes

// Runs `call(run)` with the run-th allocation from its start failing, for run = 0, 1, ... until
// a run in which no allocation failed (the call made fewer). `call` checks its own results;
// here only that no std::bad_alloc gets out of the layer.
template <class Call>
void WithEachAllocationFailing(Call call) {
    for (int run = 0; run < MAX_RUNS; ++run) {
        failureMade = false;
        allocationsBeforeFailure = run;
        try {
            call(run);
        } catch (const std::bad_alloc&) {
            allocationsBeforeFailure = -1;
            ADD_FAILURE() << "std::bad_alloc got out of the call when allocation " << run << " failed";
            return;
        }
        allocationsBeforeFailure = -1;
        if (!failureMade) return;
    }
    ADD_FAILURE() << "the call still allocates after " << MAX_RUNS << " runs";
}

LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

ATOM RegisterPlainClass(const char* name) {
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PlainProc;
    wc.lpszClassName = name;
    return RegisterClassExA(&wc);
}

HWND CreatePlainWindow(const char* className) {
    return CreateWindowExA(0, className, "", WS_CAPTION, CW_USEDEFAULT, CW_USEDEFAULT, 646, 509, nullptr, nullptr,
                           nullptr, nullptr);
}

class AllocationFailure : public ::testing::Test {
protected:
    void SetUp() override { PlatformResetWindows(); }
    void TearDown() override {
        allocationsBeforeFailure = -1;
        PlatformResetWindows();
    }
};

TEST_F(AllocationFailure, RegisteringAClassFailsWithZeroAndRegistersNothing) {
    WithEachAllocationFailing([](int run) {
        std::string name;
        {
            PausedFailure paused;
            name = "a window class of the program, number " + std::to_string(run);   // beyond a short string
        }
        ATOM atom = RegisterPlainClass(name.c_str());
        allocationsBeforeFailure = -1;
        HWND window = CreatePlainWindow(name.c_str());
        EXPECT_EQ(window != nullptr, atom != 0) << "a class exists exactly when registering it succeeded";
        if (window) DestroyWindow(window);
    });
}

TEST_F(AllocationFailure, CreatingAWindowFailsWithNullAndLeavesNoWindowBehind) {
    ASSERT_NE(RegisterPlainClass("window class"), 0);
    WithEachAllocationFailing([](int) {
        SetLastError(0);
        HWND window = CreatePlainWindow("window class");
        allocationsBeforeFailure = -1;
        if (window) {
            EXPECT_TRUE(IsWindow(window));
            EXPECT_TRUE(DestroyWindow(window));
        } else {
            EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_ENOUGH_MEMORY)) << "the failure says why";
        }
    });
    // A failed creation that kept its slot would use the table up: 64 windows at once must open.
    std::vector<HWND> windows;
    for (int i = 0; i < 64; ++i) windows.push_back(CreatePlainWindow("window class"));
    for (HWND w : windows) EXPECT_NE(w, nullptr);
}

TEST_F(AllocationFailure, ATitleThatCannotBeSetLeavesTheOldOne) {
    ASSERT_NE(RegisterPlainClass("title class"), 0);
    HWND window = CreatePlainWindow("title class");
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(SetWindowTextA(window, "ヌビラテオ"));
    std::string shown = PlatformWindowTitle();
    WithEachAllocationFailing([&](int run) {
        std::string title;
        {
            PausedFailure paused;
            title = "ヌビラテオ　ステージ " + std::to_string(run);   // beyond a short string, both ways
        }
        BOOL set = SetWindowTextA(window, title.c_str());
        allocationsBeforeFailure = -1;
        if (set) {
            EXPECT_NE(PlatformWindowTitle(), shown);
            ASSERT_TRUE(SetWindowTextA(window, "ヌビラテオ"));
        }
        EXPECT_EQ(PlatformWindowTitle(), shown);
        // The title it could not take is taken once memory is back (nothing remembers it as set).
        ASSERT_TRUE(SetWindowTextA(window, title.c_str()));
        EXPECT_NE(PlatformWindowTitle(), shown);
        ASSERT_TRUE(SetWindowTextA(window, "ヌビラテオ"));
    });
}

TEST_F(AllocationFailure, PostedMessagesThatCannotBeQueuedAreLostAloneAndInOrder) {
    WithEachAllocationFailing([](int) {
        // Enough to make the queue grow several times.
        std::vector<WPARAM> queued;
        {
            PausedFailure paused;
            queued.reserve(300);
        }
        for (WPARAM i = 0; i < 300; ++i) {
            if (PostMessageA(nullptr, WM_NULL, i, 0)) queued.push_back(i);
        }
        allocationsBeforeFailure = -1;
        std::vector<WPARAM> retrieved;
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) retrieved.push_back(msg.wParam);
        EXPECT_EQ(retrieved, queued);
    });
}

TEST_F(AllocationFailure, InputThatCannotBeQueuedIsDropped) {
    ASSERT_NE(RegisterPlainClass("input class"), 0);
    ASSERT_NE(CreatePlainWindow("input class"), nullptr);
    WithEachAllocationFailing([](int) {
        {
            PausedFailure paused;
            for (int i = 0; i < 100; ++i) PlatformInjectMouseWheel(WHEEL_DELTA);
        }
        MSG msg;
        int wheels = 0;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) wheels += msg.message == WM_MOUSEWHEEL;
        allocationsBeforeFailure = -1;
        EXPECT_LE(wheels, 100);
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    });
}

TEST_F(AllocationFailure, GdiObjectsThatCannotBeMadeAreNullAndNothingLeaks) {
    int baseline = PlatformLiveGdiObjectCount();
    WithEachAllocationFailing([&](int) {
        // More objects than the table has room for until it grows.
        std::vector<HGDIOBJ> made;
        {
            PausedFailure paused;
            made.reserve(1200);
        }
        for (int i = 0; i < 600; ++i) {
            HGDIOBJ pen = CreatePen(PS_SOLID, 1, RGB(i % 256, 0, 0));
            HGDIOBJ dc = CreateCompatibleDC(nullptr);
            if (pen) made.push_back(pen);
            if (dc) made.push_back(dc);
        }
        for (HGDIOBJ object : made) {
            BOOL deleted = GetObjectA(object, 0, nullptr) ? DeleteObject(object) : DeleteDC(static_cast<HDC>(object));
            if (!deleted) DeleteObject(object);
        }
        allocationsBeforeFailure = -1;
        EXPECT_EQ(PlatformLiveGdiObjectCount(), baseline);
        HPEN pen = CreatePen(PS_SOLID, 1, 0);
        EXPECT_NE(pen, nullptr);
        DeleteObject(pen);
    });
}

// A surface of the text's size drawn on, and its pixels.
struct TextSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    uint8_t* bits = nullptr;
    static constexpr int WIDTH = 400;
    static constexpr int HEIGHT = 80;

    TextSurface() {
        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = WIDTH;
        info.bmiHeader.biHeight = HEIGHT;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* pixels = nullptr;
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &pixels, nullptr, 0);
        bits = static_cast<uint8_t*>(pixels);
        SelectObject(dc, bitmap);
        SetBkMode(dc, TRANSPARENT);
        SetTextColor(dc, RGB(255, 255, 255));
    }
    ~TextSurface() {
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    // Clears the surface and draws the text in a font of `height`.
    void Draw(int height) {
        std::memset(bits, 0, size_t(RowBytes()) * HEIGHT);
        HFONT font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN | FIXED_PITCH, "ＭＳ ゴシック");
        HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
        const char* text = "ヌビラテオ　済 AB12";
        TextOutA(dc, 4, 4, text, int(std::strlen(text)));
        if (previous) SelectObject(dc, previous);
        if (font) DeleteObject(font);
    }
    std::vector<uint8_t> Pixels() const { return std::vector<uint8_t>(bits, bits + size_t(RowBytes()) * HEIGHT); }
    static int RowBytes() { return (WIDTH * 3 + 3) & ~3; }
};

TEST_F(AllocationFailure, TextThatCannotBeLookedUpFailsAndLaterDrawsAsEver) {
    TextSurface surface;
    WithEachAllocationFailing([&](int run) {
        // A size not drawn before, and the faces looked up afresh: every table on the way grows.
        int height = 10 + run % 50;
        {
            PausedFailure paused;
            PlatformSetFontsUnavailable(false);
            PlatformSetGlyphCacheEnabled(false);
            PlatformSetGlyphCacheEnabled(true);
        }
        surface.Draw(height);
        allocationsBeforeFailure = -1;
        surface.Draw(height);   // from what the cache kept meanwhile
        std::vector<uint8_t> afterwards = surface.Pixels();
        PlatformSetGlyphCacheEnabled(false);
        surface.Draw(height);   // every glyph rendered anew
        std::vector<uint8_t> fresh = surface.Pixels();
        PlatformSetGlyphCacheEnabled(true);
        EXPECT_EQ(afterwards, fresh) << "height " << height;
        EXPECT_NE(fresh, std::vector<uint8_t>(fresh.size(), 0)) << "the text draws at all";
    });
}

TEST_F(AllocationFailure, APictureThatCannotBeLoadedIsNull) {
    std::string path = std::string(SOURCE_DIR) + "/assets/1-c.bmp";
    WithEachAllocationFailing([&](int) {
        HANDLE picture = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
        if (picture) DeleteObject(picture);
    });
    HANDLE picture = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    ASSERT_NE(picture, nullptr);
    BITMAP description = {};
    ASSERT_NE(GetObjectA(picture, sizeof description, &description), 0);
    EXPECT_GT(description.bmWidth, 0);
    DeleteObject(picture);
}

TEST_F(AllocationFailure, TheWorkingDirectoryIsZeroOrRight) {
    char expected[4096];
    ASSERT_NE(getcwd(expected, sizeof expected), nullptr);
    WithEachAllocationFailing([&](int) {
        char buffer[4096] = {};
        DWORD length = GetCurrentDirectoryA(sizeof buffer, buffer);
        allocationsBeforeFailure = -1;
        if (length != 0) {
            EXPECT_STREQ(buffer, expected);
        }
    });
}

TEST_F(AllocationFailure, ATimerPeriodThatCannotBeRecordedIsRefused) {
    WithEachAllocationFailing([](int) {
        MMRESULT begun = timeBeginPeriod(1);
        allocationsBeforeFailure = -1;
        if (begun == TIMERR_NOERROR) {
            EXPECT_EQ(timeEndPeriod(1), MMRESULT(TIMERR_NOERROR));
        } else {
            EXPECT_EQ(begun, MMRESULT(TIMERR_NOCANDO));
        }
        EXPECT_EQ(timeEndPeriod(1), MMRESULT(TIMERR_NOCANDO)) << "nothing is left outstanding";
    });
}

}  // namespace

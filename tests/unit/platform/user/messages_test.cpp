// tests/unit/platform/user/messages_test.cpp -- queue order, painting, key state, closing, on the
// headless backend

#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

constexpr UINT WM_TEST_A = 0x0400;  // WM_USER
constexpr UINT WM_TEST_B = 0x0401;
// WS_VISIBLE is not among the styles, so a window starts hidden and a test that wants painting
// shows it first.
constexpr DWORD GAME_STYLE = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

struct Seen {
    UINT message;
    WPARAM wParam;
};
// The window procedure is a plain callback that cannot reach the fixture, so what it records and
// how it answers live in globals, which SetUp puts back before a test.
std::vector<Seen> seen;             // every message the test window procedure received
bool paintWithBeginPaint = true;    // WM_PAINT handled by the procedure (else default processing)
bool lastPaintErase = false;
// The answer to WM_CREATE: 0 lets the creation go on, -1 makes CreateWindowExA give up and return
// null.
LRESULT createResult = 0;

// A message is recorded before it is handled, so one sent from inside the handling comes after its
// cause: WM_PAINT, then the WM_ERASEBKGND that BeginPaint sends.
LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    seen.push_back({message, wParam});
    switch (message) {
    case WM_CREATE:
        return createResult;
    case WM_PAINT:
        if (!paintWithBeginPaint) break;
        {
            PAINTSTRUCT paint;
            BeginPaint(window, &paint);
            lastPaintErase = paint.fErase;
            EndPaint(window, &paint);
        }
        return 0;
    case WM_TEST_A:
        // A value that default processing would not give, so a test can tell that the procedure's
        // own result came back through SendMessageA or DispatchMessageA.
        return 1234;
    case WM_DESTROY:
        // Destroying any window of this class therefore leaves a WM_QUIT with code 7 behind, which
        // tests that go on afterwards have to drain.
        PostQuitMessage(7);
        return 0;
    default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

bool Saw(UINT message) {
    for (const Seen& s : seen) {
        if (s.message == message) return true;
    }
    return false;
}

// Each test starts with one hidden window of 640 x 480 client pixels, no waiting messages and an
// empty record. Tests inject input or post messages, then either take them one by one or let Run
// dispatch them, and compare the order with what the procedure saw.
class Messages : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformResetWindows();
        // A WM_QUIT left over from before would end the first GetMessageA of the new test.
        Drain();
        seen.clear();
        paintWithBeginPaint = true;
        // This has to be 0 before Create below, or the window would be refused after a test that
        // set it to -1.
        createResult = 0;
        background = CreateSolidBrush(RGB(10, 20, 30));
        WNDCLASSEXA wc = {};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = RecordingProc;
        wc.hbrBackground = background;
        wc.lpszClassName = "test class";
        ASSERT_NE(RegisterClassExA(&wc), 0);
        window = Create(GAME_STYLE, 640, 480);
        ASSERT_NE(window, nullptr);
        // Creating the window already sent messages such as WM_CREATE; the record should hold only
        // what the test itself causes.
        seen.clear();
    }
    void TearDown() override {
        PlatformResetWindows();
        Drain();
        // The next SetUp needs a display to create its window.
        PlatformHeadlessSetDisplay(true);
        // The window class paints its background with this brush, so the windows go first.
        DeleteObject(background);
    }
    // Messages are thrown away without dispatching, so the procedure does not see them. A WM_PAINT
    // is not removed by taking it, so this would never end while a visible window waits to be
    // painted.
    static void Drain() {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    static HWND Create(DWORD style, int clientWidth, int clientHeight) {
        RECT r;
        SetRect(&r, 0, 0, clientWidth, clientHeight);
        // The rectangle grows outwards and its left and top may become negative, so the window
        // size is the difference of the edges and not right and bottom alone.
        AdjustWindowRectEx(&r, style, FALSE, 0);
        return CreateWindowExA(0, "test class", "", style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                               r.bottom - r.top, nullptr, nullptr, nullptr, nullptr);
    }
    // The messages GetMessage hands out until the queue is empty, dispatched as a program would.
    std::vector<UINT> Run() {
        std::vector<UINT> order;
        MSG msg;
        // Peeking first keeps GetMessageA from blocking on an empty queue.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            BOOL got = GetMessageA(&msg, nullptr, 0, 0);
            order.push_back(msg.message);
            // WM_QUIT is listed in the result but not dispatched, and whatever is queued behind it
            // stays there.
            if (got <= 0) break;
            TranslateMessage(&msg);
            // Dispatching is what validates a window that waits for painting; without it the same
            // WM_PAINT would come back for ever.
            DispatchMessageA(&msg);
        }
        return order;
    }
    HBRUSH background = nullptr;
    HWND window = nullptr;
};

TEST_F(Messages, PostedFirstThenQuitThenInputThenPaint) {
    ShowWindow(window, SW_SHOW);
    // Uses up the paint that showing the window asked for, so the WM_PAINT expected later comes
    // from InvalidateRect below.
    UpdateWindow(window);
    // The click is injected before everything else and still expected fourth: the kind of message
    // decides the order, not the time it arrived.
    PlatformInjectMouseButton(WM_LBUTTONDOWN, 5, 5);
    InvalidateRect(window, nullptr, FALSE);
    PostMessageA(window, WM_TEST_A, 0, 0);
    PostQuitMessage(3);
    PostMessageA(window, WM_TEST_B, 0, 0);  // posted after the quit request, still taken before it
    MSG msg;
    std::vector<UINT> order;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        order.push_back(msg.message);
        if (msg.message == WM_QUIT) {
            EXPECT_EQ(msg.wParam, 3u);
        }
    }
    EXPECT_EQ(order, (std::vector<UINT>{WM_TEST_A, WM_TEST_B, WM_QUIT, WM_LBUTTONDOWN}));
    // WM_PAINT is last, and it is not removed by taking it: it comes until the window is painted.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{WM_PAINT});
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, UINT{WM_PAINT});
    // The procedure's BeginPaint and EndPaint validate the window, and only then does the queue
    // run empty.
    DispatchMessageA(&msg);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    // The button counts as up only once the release has been retrieved, hence the Run after it.
    PlatformInjectMouseButton(WM_LBUTTONUP, 5, 5);
    Run();
}

TEST_F(Messages, PeekWithoutRemovingLeavesTheMessageAndFiltersApply) {
    PostMessageA(window, WM_TEST_A, 1, 2);
    PostMessageA(nullptr, WM_TEST_B, 0, 0);  // a thread message
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_TEST_A);
    EXPECT_EQ(msg.hwnd, window);
    // Equal lower and upper bounds select a single message number, so the peek passes over the
    // WM_TEST_A waiting in front.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_TEST_B, WM_TEST_B, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_TEST_B);
    ASSERT_TRUE(PeekMessageA(&msg, reinterpret_cast<HWND>(-1), 0, 0, PM_NOREMOVE));  // thread messages only
    EXPECT_EQ(msg.message, WM_TEST_B);
    // None of the three peeks took anything, so the first message posted is still the first to
    // come.
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, WM_TEST_A);
    EXPECT_EQ(msg.wParam, 1u);
    EXPECT_EQ(msg.lParam, 2);
    EXPECT_EQ(DispatchMessageA(&msg), 1234);
}

TEST_F(Messages, GetMessageFailsForAWindowFilterNamingNoWindow) {
    MSG msg;
    HWND dead = window;
    DestroyWindow(dead);
    // Destroying the window posted a WM_QUIT through the procedure. With that gone, the -1 below
    // can only come from the filter.
    Drain();
    EXPECT_EQ(GetMessageA(&msg, dead, 0, 0), -1);
    // This handle was never given to a window, while the one above belonged to a window that has
    // been destroyed.
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(uintptr_t{0x777}), 0, 0), -1);
    EXPECT_EQ(GetMessageA(nullptr, nullptr, 0, 0), -1);
    EXPECT_FALSE(PostMessageA(dead, WM_TEST_A, 0, 0));
    EXPECT_EQ(SendMessageA(dead, WM_TEST_A, 0, 0), 0);
}

TEST_F(Messages, QuitEndsGetMessageWithTheExitCode) {
    PostQuitMessage(5);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, window, WM_TEST_A, WM_TEST_A), 0);  // whatever the filter
    EXPECT_EQ(msg.message, UINT{WM_QUIT});
    EXPECT_EQ(msg.wParam, 5u);
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // only once
}

TEST_F(Messages, SendMessageRunsTheProcedureAtOnce) {
    EXPECT_EQ(SendMessageA(window, WM_TEST_A, 9, 0), 1234);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].message, WM_TEST_A);
    MSG msg;
    // A sent message goes straight to the procedure and leaves nothing in the queue.
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, ShowAndUpdateEraseAndPaintOnceAtOnce) {
    EXPECT_FALSE(PlatformWindowVisible());
    EXPECT_EQ(PlatformPresentCount(), 0);
    ShowWindow(window, SW_SHOWDEFAULT);
    EXPECT_TRUE(seen.empty());  // ShowWindow only invalidates
    UpdateWindow(window);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, UINT{WM_PAINT});
    EXPECT_EQ(seen[1].message, UINT{WM_ERASEBKGND});  // from BeginPaint
    EXPECT_FALSE(lastPaintErase);                        // the default processing erased
    EXPECT_TRUE(PlatformWindowVisible());
    ASSERT_EQ(PlatformPresentCount(), 1);
    PlatformFrame frame = PlatformLastPresented();
    ASSERT_EQ(frame.width, 640);
    ASSERT_EQ(frame.height, 480);
    // Filled with the class brush, RGB(10, 20, 30), stored blue, green, red.
    for (size_t i = 0; i < frame.bgr.size(); i += 3) {
        ASSERT_EQ(frame.bgr[i], 30) << "pixel " << i / 3;
        ASSERT_EQ(frame.bgr[i + 1], 20) << "pixel " << i / 3;
        ASSERT_EQ(frame.bgr[i + 2], 10) << "pixel " << i / 3;
    }
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // nothing left to paint
}

TEST_F(Messages, InvalidateWithoutEraseRepaintsWithoutErasing) {
    ShowWindow(window, SW_SHOW);
    UpdateWindow(window);
    seen.clear();
    PostMessageA(window, WM_TEST_A, 0, 0);
    InvalidateRect(window, nullptr, FALSE);
    // The posted message is dispatched first and the paint follows once nothing else waits.
    EXPECT_EQ(Run(), (std::vector<UINT>{WM_TEST_A, WM_PAINT}));
    EXPECT_FALSE(Saw(WM_ERASEBKGND));
    // One present for the UpdateWindow above and one for this repaint.
    EXPECT_EQ(PlatformPresentCount(), 2);
    // Several invalidations before the paint make one WM_PAINT.
    RECT strip = {0, 470, 640, 480};
    InvalidateRect(window, &strip, FALSE);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(Run(), (std::vector<UINT>{WM_PAINT}));
    // A hidden window is not painted; the default WM_PAINT processing validates it.
    paintWithBeginPaint = false;
    InvalidateRect(window, nullptr, FALSE);
    // This also shows that DefWindowProcA validates: otherwise Run would be handed WM_PAINT
    // without end.
    EXPECT_EQ(Run(), (std::vector<UINT>{WM_PAINT}));
    ShowWindow(window, SW_HIDE);
    InvalidateRect(window, nullptr, FALSE);
    EXPECT_EQ(Run(), std::vector<UINT>{});
}

TEST_F(Messages, KeyStateFollowsRetrievedMessagesOnly) {
    // The left key is injected, but the message names the generic VK_SHIFT; which side is down
    // shows only in the key state.
    PlatformInjectKey(VK_LSHIFT, true);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));  // in the queue, not retrieved
    EXPECT_EQ(msg.message, UINT{WM_KEYDOWN});
    EXPECT_EQ(msg.wParam, WPARAM{VK_SHIFT});
    // Bit 0x8000 means the key is down. The peek left the message in the queue, so the state has
    // not moved yet.
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_NE(GetKeyState(VK_SHIFT) & 0x8000, 0);
    EXPECT_NE(GetKeyState(VK_LSHIFT) & 0x8000, 0);
    EXPECT_EQ(GetKeyState(VK_RSHIFT) & 0x8000, 0);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);  // the high bit makes the SHORT negative, as documented
    PlatformInjectKey(VK_LSHIFT, false);
    Run();
    EXPECT_EQ(GetKeyState(VK_SHIFT) & 0x8000, 0);
}

TEST_F(Messages, EitherSideHoldsTheGenericKey) {
    struct Case {
        int left, right, generic;
    };
    for (Case c : {Case{VK_LSHIFT, VK_RSHIFT, VK_SHIFT}, Case{VK_LCONTROL, VK_RCONTROL, VK_CONTROL}}) {
        SCOPED_TRACE(c.generic);
        PlatformInjectKey(c.left, true);
        PlatformInjectKey(c.right, true);
        // The right key is still down at this point, so the generic key must stay down although a
        // release of the same generic key was just retrieved.
        PlatformInjectKey(c.left, false);
        Run();
        EXPECT_NE(GetKeyState(c.generic) & 0x8000, 0) << "right side still held";
        PlatformInjectKey(c.right, false);
        Run();
        EXPECT_EQ(GetKeyState(c.generic) & 0x8000, 0);
        // The right side is also tried alone, so that a generic state following only the left key
        // would be noticed.
        PlatformInjectKey(c.right, true);
        Run();
        EXPECT_NE(GetKeyState(c.generic) & 0x8000, 0) << "right side alone";
        PlatformInjectKey(c.right, false);
        Run();
    }
}

TEST_F(Messages, ToggleBitFlipsOnEachPressAndButtonsHaveState) {
    // Earlier presses may have left the toggle bit either way, so the test compares with the
    // starting value: 0 becomes 1 and 1 becomes 0.
    int before = GetKeyState(VK_SPACE) & 1;
    PlatformInjectKey(VK_SPACE, true);
    PlatformInjectKey(VK_SPACE, false);
    Run();
    // Comparing the whole value, not just the low bit, also checks that the down bit is clear
    // again.
    EXPECT_EQ(GetKeyState(VK_SPACE), before ^ 1);  // up, toggled
    for (auto [down, up, key] : {std::tuple{WM_LBUTTONDOWN, WM_LBUTTONUP, VK_LBUTTON},
                                 std::tuple{WM_RBUTTONDOWN, WM_RBUTTONUP, VK_RBUTTON}}) {
        PlatformInjectMouseButton(down, 1, 1);
        Run();
        EXPECT_NE(GetKeyState(key) & 0x8000, 0) << key;
        PlatformInjectMouseButton(up, 1, 1);
        Run();
        EXPECT_EQ(GetKeyState(key) & 0x8000, 0) << key;
    }
}

TEST_F(Messages, TranslateMessageTypesCharactersBeforeTheNextInput) {
    PlatformInjectKey('A', true);
    PlatformInjectKey('A', false);
    PlatformInjectKey(VK_RSHIFT, true);
    PlatformInjectKey('A', true);
    PlatformInjectKey('A', false);
    PlatformInjectKey(VK_RSHIFT, false);
    PlatformInjectKey(VK_LEFT, true);  // no character
    PlatformInjectKey(VK_LEFT, false);
    // All the input is queued before the first TranslateMessage. The WM_CHAR still lands between
    // its WM_KEYDOWN and the waiting WM_KEYUP, because posted messages are taken before input.
    Run();
    std::vector<WPARAM> chars;
    std::vector<UINT> order;
    for (const Seen& s : seen) {
        order.push_back(s.message);
        if (s.message == WM_CHAR) chars.push_back(s.wParam);
    }
    // The first press comes without Shift and gives 'a'; the second comes while the right Shift is
    // held and gives 'A'.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 'A'}));
    // In order: three messages for the plain letter, Shift down, three for the shifted letter,
    // Shift up, and the arrow key's press and release without a WM_CHAR.
    EXPECT_EQ(order, (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_KEYDOWN, WM_CHAR, WM_KEYUP,
                                        WM_KEYUP, WM_KEYDOWN, WM_KEYUP}));
}

TEST_F(Messages, MouseMessagesCarryClientCoordinatesAndWheelNotches) {
    // The last pixel of a 640 x 480 client area; one further to the right is already outside.
    PlatformInjectMouseMove(639, 479);
    PlatformInjectMouseMove(640, 10);   // outside the client area: not reported
    PlatformInjectMouseMove(-1, 10);
    PlatformInjectMouseWheel(-2 * WHEEL_DELTA);
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, UINT{WM_MOUSEMOVE});
    EXPECT_EQ(LOWORD(msg.lParam), 639);
    EXPECT_EQ(HIWORD(msg.lParam), 479);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    // The wheel comes directly after the first move, so the two moves outside left nothing in the
    // queue.
    EXPECT_EQ(msg.message, UINT{WM_MOUSEWHEEL});
    // A notch is WHEEL_DELTA, 120, and turning towards the user is negative: -2 * 120 = -240.
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(msg.wParam), -240);
    // Moves waiting together come as one, at the last position.
    PlatformInjectMouseMove(1, 2);
    PlatformInjectMouseMove(3, 4);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    // The low word holds x and the high word y, so the position is that of the second move.
    EXPECT_EQ(msg.lParam, MAKELPARAM(3, 4));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

TEST_F(Messages, CloseBoxGoesThroughDefaultProcessingToDestroy) {
    PostMessageA(window, WM_TEST_B, 0, 0);
    PlatformInjectCloseRequest();
    MSG msg;
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);  // the posted message first
    EXPECT_EQ(msg.message, WM_TEST_B);
    ASSERT_EQ(GetMessageA(&msg, nullptr, 0, 0), 1);
    EXPECT_EQ(msg.message, UINT{WM_SYSCOMMAND});
    // The system uses the low four bits of a WM_SYSCOMMAND wParam for itself, so they are masked
    // off before comparing.
    EXPECT_EQ(msg.wParam & 0xFFF0, WPARAM{SC_CLOSE});
    PostMessageA(window, WM_TEST_A, 0, 0);  // queued for a window about to go: dropped with it
    // This one dispatch runs the whole chain: default processing turns SC_CLOSE into WM_CLOSE,
    // then WM_CLOSE into DestroyWindow, and the procedure answers WM_DESTROY with
    // PostQuitMessage(7).
    DispatchMessageA(&msg);
    std::vector<UINT> order;
    for (const Seen& s : seen) order.push_back(s.message);
    // WM_TEST_B is absent because it was taken from the queue above but not dispatched.
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), 0);  // WM_QUIT from WM_DESTROY, nothing before it
    EXPECT_EQ(msg.wParam, 7u);
}

TEST_F(Messages, AltF4ClosesLikeTheCloseBox) {
    PlatformInjectKey(VK_LMENU, true);
    // Function keys are numbered in a row, so VK_F1 + 3 is VK_F4.
    PlatformInjectKey(VK_F1 + 3, true);
    Run();
    EXPECT_FALSE(IsWindow(window));
    std::vector<UINT> order;
    for (const Seen& s : seen) order.push_back(s.message);
    // The first WM_SYSKEYDOWN is Alt itself and the second is F4 with Alt held, which default
    // processing turns into the close command.
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSKEYDOWN, WM_SYSKEYDOWN, WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(Messages, ClientAreaIsWhatTheAdjustedRectangleAskedFor) {
    // Frames of different thickness, with and without a caption, down to no frame at all; the
    // client area must come out the same for each.
    for (DWORD style : {GAME_STYLE, DWORD{WS_CAPTION | WS_THICKFRAME}, DWORD{WS_BORDER}, DWORD{0}}) {
        HWND w = Create(style, 640, 480);
        ASSERT_NE(w, nullptr);
        RECT client;
        ASSERT_TRUE(GetClientRect(w, &client));
        EXPECT_EQ(client.right - client.left, 640) << std::hex << style;
        EXPECT_EQ(client.bottom - client.top, 480) << std::hex << style;
        DestroyWindow(w);
    }
    RECT r = {0, 0, 640, 480};
    AdjustWindowRectEx(&r, GAME_STYLE, FALSE, 0);
    // The frame adds to both directions, but the caption adds only to the height, so the height
    // has to grow by more than the width.
    EXPECT_GT(r.bottom - r.top - 480, r.right - r.left - 640) << "a caption adds to the height";
}

TEST_F(Messages, CreationFailsWithoutDisplayOrWhenWmCreateRefuses) {
    PlatformHeadlessSetDisplay(false);
    EXPECT_EQ(Create(GAME_STYLE, 640, 480), nullptr);
    PlatformHeadlessSetDisplay(true);
    createResult = -1;
    // Both Saw checks below must be answered by this attempt alone.
    seen.clear();
    EXPECT_EQ(Create(GAME_STYLE, 640, 480), nullptr);
    EXPECT_TRUE(Saw(WM_CREATE));
    // The window already exists when WM_CREATE is sent, so refusing it means destroying it again.
    EXPECT_TRUE(Saw(WM_DESTROY));
    // The refused window's WM_DESTROY posted a WM_QUIT.
    Drain();
    EXPECT_EQ(CreateWindowExA(0, "no such class", "", GAME_STYLE, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                              nullptr),
              nullptr);
    WNDCLASSEXA again = {};
    again.cbSize = sizeof again;
    again.lpfnWndProc = RecordingProc;
    again.lpszClassName = "TEST CLASS";  // class names compare without regard to case
    // Zero means the registration failed: SetUp has already registered "test class", which differs
    // only in case.
    EXPECT_EQ(RegisterClassExA(&again), 0);
}

TEST_F(Messages, TitleIsDecodedFromCodePage932) {
    EXPECT_TRUE(SetWindowTextA(window, "ヌビラテオ"));  // the literal is Shift-JIS in the binary
    // The expected title is UTF-8; the cast lets the u8 literal build a std::string also where its
    // characters are char8_t.
    EXPECT_EQ(PlatformWindowTitle(), std::string(reinterpret_cast<const char*>(u8"ヌビラテオ")));
    // The title travels as a message through the window procedure, which hands it on to default
    // processing.
    EXPECT_TRUE(Saw(WM_SETTEXT));
    EXPECT_FALSE(SetWindowTextA(reinterpret_cast<HWND>(uintptr_t{0x55}), "x"));
}

TEST(Clock, ReplaceableAndMonotonic) {
    DWORD first = timeGetTime();
    DWORD second = timeGetTime();
    // The unsigned difference read as signed survives the counter's wrap: from 0xFFFFFFF0 to 0x10
    // it is 32.
    EXPECT_GE(static_cast<int32_t>(second - first), 0);
    PlatformSetClock([] { return DWORD{0xFFFFFFF0u}; });
    EXPECT_EQ(timeGetTime(), 0xFFFFFFF0u);
    // Null brings the real clock back; without it, later calls would go on reading the fixed
    // value.
    PlatformSetClock(nullptr);
    // Measured against the reading from before the replacement, so the fixed value must leave no
    // trace in the real clock.
    EXPECT_GE(static_cast<int32_t>(timeGetTime() - second), 0);
    EXPECT_EQ(timeBeginPeriod(1), MMRESULT{TIMERR_NOERROR});
    EXPECT_EQ(timeEndPeriod(1), MMRESULT{TIMERR_NOERROR});
}

}  // namespace

// tests/unit/shell/frame_loop_test.cpp -- WinMain's schedule against a clock the test drives, its
// ways out, and what reaches the window

#include "fake_game.h"

#include "canvas/canvas.h"
#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

HINSTANCE TestInstance() {
    static char marker;
    return reinterpret_cast<HINSTANCE>(&marker);
}

int RunWinMain() {
    char commandLine[] = "";
    return WinMain(TestInstance(), nullptr, commandLine, SW_SHOWDEFAULT);
}

class FrameLoop : public ::testing::Test {
protected:
    void TearDown() override { EndShellTest(); }
};

// The clock advances 1 ms a reading. Start-up reads it once (1000 -> nextTick 1000), the first
// frame runs at once (1001), the first tick at the reading 1001, and from then on a tick at the
// first reading past each deadline: 1051, 1101, ... with its frame 1 ms after.
struct ScheduleCase {
    const char* name;
    DWORD start;
    std::function<void(int frame)> during;  // what the frame does to the clock
    std::vector<DWORD> expectedOffsets;     // frame starts minus `start`
};

void PrintTo(const ScheduleCase& c, std::ostream* os) { *os << c.name; }

class Schedule : public FrameLoop, public ::testing::WithParamInterface<ScheduleCase> {};

TEST_P(Schedule, FramesStartOnTheGrid) {
    const ScheduleCase& c = GetParam();
    ResetShell(c.start);
    size_t frames = c.expectedOffsets.size();
    onFrame = [&](int frame) {
        if (c.during) c.during(frame);
        return frame == static_cast<int>(frames) ? 1 : 0;
    };
    EXPECT_EQ(RunWinMain(), 0);
    std::vector<DWORD> offsets;
    for (DWORD t : frameStarts) offsets.push_back(t - c.start);
    EXPECT_EQ(offsets, c.expectedOffsets);
}

INSTANTIATE_TEST_SUITE_P(
    Ticks, Schedule,
    ::testing::Values(
        // A reading exactly at the deadline is no tick: 1050 passes, 1051 ticks, the frame is at 1052.
        ScheduleCase{"grid", 1000, nullptr, {1, 2, 52, 102, 152}},
        // A 120 ms frame right after its tick (1002 -> 1122): the deadline 1050 has passed, so a tick
        // at once; 1100 has passed too, so the schedule restarts at 1122 + 50 and 1100 is dropped.
        ScheduleCase{"frame of 120 ms",
                     1000,
                     [](int frame) {
                         if (frame == 2) clockNow += 120;
                     },
                     {1, 2, 123, 174, 224}},
        // The tick is taken exactly one period late (reading 1100 for the deadline 1050): nextTick
        // becomes exactly 1100 and the next tick comes at the reading after it.
        ScheduleCase{"one period late",
                     1000,
                     [](int frame) {
                         if (frame == 2) clockNow = 1100;
                     },
                     {1, 2, 101, 102, 152}},
        // 1 ms more than a period late (1101): the schedule restarts at 1101 + 50.
        ScheduleCase{"more than one period late",
                     1000,
                     [](int frame) {
                         if (frame == 2) clockNow = 1101;
                     },
                     {1, 2, 102, 153, 203}},
        // The millisecond clock wraps between the third and fourth frames: ticks go on regardless.
        ScheduleCase{"across the wrap", 0xFFFFFFFFu - 60, nullptr, {1, 2, 52, 102, 152, 202}},
        ScheduleCase{"deadline on the wrap", 0xFFFFFFFFu - 99, nullptr, {1, 2, 52, 102, 152}}),
    [](const ::testing::TestParamInfo<ScheduleCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return name;
    });

// Input arriving from just after the tick at 1051 until 1200: the frame of that tick waits for
// the queue to empty (1200), then the tick found due at that reading runs one more frame.
TEST_F(FrameLoop, MessagesArrivingKeepTheFrameWaiting) {
    ResetShell(1000);
    PlatformSetPumpHook([] {
        if (clockNow >= 1052 && clockNow < 1200) {
            ++clockNow;
            PlatformInjectMouseMove(static_cast<int>(clockNow % 600), 10);
        }
    });
    onFrame = [](int frame) { return frame == 5 ? 1 : 0; };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(frameStarts, (std::vector<DWORD>{1001, 1002, 1200, 1201, 1252}));
    EXPECT_EQ(mouseX, 1200 % 600) << "every message was handled before the frame";
}

TEST_F(FrameLoop, NonzeroGameFrameClosesAtOnceAndNoFrameFollows) {
    ResetShell(1000);
    onFrame = [](int frame) { return frame == 3 ? 1 : 0; };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(frameStarts.size(), 3u);
    EXPECT_FALSE(IsWindow(mainWindow));
}

// The game has said on standard error why it cannot run; the loop says nothing more.
TEST_F(FrameLoop, AGameThatCannotRunEndsWithOneAndNoFrameFollows) {
    ResetShell(1000);
    onFrame = [](int frame) { return frame == 3 ? GAME_CANNOT_RUN : 0; };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWinMain(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(frameStarts.size(), 3u);
    EXPECT_FALSE(IsWindow(mainWindow));
}

TEST_F(FrameLoop, EscapeAndTheCloseBoxEndWithZero) {
    for (bool escape : {true, false}) {
        SCOPED_TRACE(escape ? "Escape" : "close box");
        ResetShell(1000);
        onFrame = [escape](int frame) {
            if (frame == 2) {
                if (escape) {
                    PlatformInjectKey(VK_ESCAPE, true);
                } else {
                    PlatformInjectCloseRequest();
                }
            }
            return frame > 10 ? 1 : 0;
        };
        EXPECT_EQ(RunWinMain(), 0);
        EXPECT_EQ(frameStarts.size(), 2u) << "no frame after the close";
    }
}

// The first paint (UpdateWindow) shows the back buffer as created, black, before any frame;
// after that each tick's paint shows the frame drawn before the tick.
TEST_F(FrameLoop, EachPaintShowsTheFrameDrawnBeforeTheTick) {
    ResetShell(1000);
    std::vector<int> shown;  // at the start of each frame: the byte value on screen, -1 mixed
    std::vector<int> presents;
    onFrame = [&](int frame) {
        PlatformFrame screen = PlatformLastPresented();
        int value = screen.bgr.empty() ? -1 : screen.bgr[0];
        for (uint8_t b : screen.bgr) {
            if (b != value) value = -1;
        }
        EXPECT_EQ(screen.width, SCREEN_WIDTH);
        EXPECT_EQ(screen.height, SCREEN_HEIGHT);
        shown.push_back(value);
        presents.push_back(PlatformPresentCount());
        Canvas& back = canvases[BACK_BUFFER];
        std::memset(back.bits, frame * 10, static_cast<size_t>(RowLength(back.width)) * back.height);
        return frame == 5 ? 1 : 0;
    };
    EXPECT_EQ(RunWinMain(), 0);
    EXPECT_EQ(shown, (std::vector<int>{0, 10, 20, 30, 40}));
    EXPECT_EQ(presents, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_F(FrameLoop, StartUpFailuresSayWhatFailedAndExitWithOne) {
    ResetShell(1000);
    PlatformHeadlessSetDisplay(false);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWinMain(), 1);
    std::string noDisplay = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(noDisplay.find("window"), std::string::npos) << noDisplay;

    ResetShell(1000);
    WNDCLASSEX taken = {};
    taken.cbSize = sizeof taken;
    taken.lpfnWndProc = DefWindowProcA;
    taken.lpszClassName = GAME_CLASS_NAME;
    ASSERT_NE(RegisterClassEx(&taken), 0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWinMain(), 1);
    std::string noClass = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(noClass.find("class"), std::string::npos) << noClass;

    // No memory for the back buffer: the window is not made, and the line says why.
    ResetShell(1000);
    PlatformFailDibSectionsAfter(0);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWinMain(), 1);
    std::string noBackBuffer = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(noBackBuffer.find("640 x 480 back buffer"), std::string::npos) << noBackBuffer;
    EXPECT_FALSE(IsWindow(mainWindow));
    PlatformFailDibSectionsAfter(-1);

    // The same window made again afterwards says nothing of a back buffer.
    ResetShell(1000);
    PlatformHeadlessSetDisplay(false);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWinMain(), 1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), noDisplay) << "a reason from an earlier run is not kept";

    for (const std::string& line : {noDisplay, noClass, noBackBuffer}) {
        EXPECT_EQ(line.rfind("nubirateo: ", 0), 0u) << line;
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "one line: " << line;
    }
    EXPECT_TRUE(frameStarts.empty());
}

TEST_F(FrameLoop, AFailingMessageQueueEndsWithOne) {
    ResetShell(1000);
    onFrame = [](int frame) {
        if (frame == 2) {
            PlatformFailNextGetMessage();
            PostMessage(mainWindow, WM_NULL, 0, 0);
        }
        return frame > 10 ? 1 : 0;
    };
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(RunWinMain(), 1);
    std::string error = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(error.rfind("nubirateo: ", 0), 0u) << error;
    EXPECT_EQ(frameStarts.size(), 2u);
}

TEST_F(FrameLoop, WindowHasTheGameClassAndAFixedClientArea) {
    ResetShell(1000);
    ASSERT_NE(RegisterGameClass(TestInstance()), 0);
    ASSERT_TRUE(CreateGameWindow(TestInstance(), SW_SHOWDEFAULT));
    RECT client;
    ASSERT_TRUE(GetClientRect(mainWindow, &client));
    EXPECT_EQ(client.right, SCREEN_WIDTH);
    EXPECT_EQ(client.bottom, SCREEN_HEIGHT);
    EXPECT_EQ(clientWidth, SCREEN_WIDTH);
    EXPECT_EQ(clientHeight, SCREEN_HEIGHT);
    EXPECT_EQ(canvases[BACK_BUFFER].width, SCREEN_WIDTH);
    EXPECT_EQ(canvases[BACK_BUFFER].height, SCREEN_HEIGHT);
    EXPECT_TRUE(PlatformWindowVisible());
    EXPECT_EQ(PlatformPresentCount(), 1);
    // Keys other than Escape end without default processing; characters are swallowed.
    EXPECT_EQ(SendMessage(mainWindow, WM_KEYDOWN, VK_SPACE, 0), 0);
    EXPECT_EQ(SendMessage(mainWindow, WM_CHAR, 'a', 0), 0);
    MSG msg;
    EXPECT_FALSE(PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
}

}  // namespace

// tests/unit/game/short_press_test.cpp -- clicks as input messages through the window and
// PollInput to GameFrame: a press and release inside one frame is a click, a held press one only
#include "game_harness.h"

#include "platform/testing.h"

using namespace game_test;

namespace {

constexpr int START_X = 320, START_Y = 305;  // inside the title's start button
constexpr int RULES_X = 320, RULES_Y = 375;  // inside its rules button

class ShortPress : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformResetWindows();
        ResetProgram();
        static char marker;
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(&marker);
        ASSERT_NE(RegisterGameClass(instance), 0);
        ASSERT_TRUE(CreateGameWindow(instance, SW_SHOWDEFAULT));
        Frame();  // loads (no pictures here) and draws the first title frame
    }
    void TearDown() override { PlatformResetWindows(); }

    // One frame as the frame loop runs it: every waiting message, then the sample, then the game.
    static int Frame() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        PollInput();
        return GameFrame();
    }
    static void Button(bool down, int x, int y) {
        PlatformInjectMouseMove(x, y);
        PlatformInjectMouseButton(down ? WM_LBUTTONDOWN : WM_LBUTTONUP, x, y);
    }

    TemporaryWorkingDirectory folder_;
};

TEST_F(ShortPress, PressAndReleaseInsideOneFrameStartTheGame) {
    Button(true, START_X, START_Y);
    Button(false, START_X, START_Y);
    Frame();
    EXPECT_EQ(gameState.mode, MODE_PLAY) << DumpState();
}

TEST_F(ShortPress, AHeldPressCountsOnce) {
    Button(true, RULES_X, RULES_Y);
    Button(false, RULES_X, RULES_Y);
    Frame();
    ASSERT_EQ(gameState.mode, MODE_RULES) << DumpState();
    // Held down on the rules page: back to the title, and held on over the rules button there,
    // it opens nothing.
    Button(true, RULES_X, RULES_Y);
    Frame();
    EXPECT_EQ(gameState.mode, MODE_TITLE) << DumpState();
    for (int frame = 0; frame < 4; ++frame) {
        PlatformInjectMouseMove(RULES_X + frame, RULES_Y);
        Frame();
        EXPECT_EQ(gameState.mode, MODE_TITLE) << "held frame " << frame;
    }
    // Released, then a tap: counts again.
    Button(false, RULES_X, RULES_Y);
    Frame();
    EXPECT_EQ(gameState.mode, MODE_TITLE);
    Button(true, RULES_X, RULES_Y);
    Button(false, RULES_X, RULES_Y);
    Frame();
    EXPECT_EQ(gameState.mode, MODE_RULES) << DumpState();
}

}  // namespace

// tests/unit/game/short_press_test.cpp -- clicks as input messages through the window and
// PollInput to GameFrame: a press and release inside one frame is a click, a held press one only,
// a quick tap counts where it was made, two taps inside one frame count twice
#include "game_harness.h"

#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
#include "tests/lib/stage_points.h"

#include <string>
#include <vector>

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

// Quick taps: the pointer moving on before the frame samples, and two taps inside one frame.
// The messages of each step all come between two frames.
struct Move {
    int x, y;
};
struct Tap {
    int x, y;
};
struct Step {
    std::vector<Tap> taps;  // each a press and release at that place, in order
    Move after;             // where the pointer goes once they are done
};
struct Expected {
    int mode;
    int remaining;  // checked in play only
};
struct QuickCase {
    const char* name;
    bool inPlay;  // starts on stage 1 rather than the title
    std::vector<Step> steps;
    std::vector<Expected> frames;
};

void PrintTo(const QuickCase& c, std::ostream* os) { *os << c.name; }

class QuickTaps : public ShortPress, public ::testing::WithParamInterface<QuickCase> {};

TEST_P(QuickTaps, CountWhereTheyWereMadeAndEachOnce) {
    const QuickCase& c = GetParam();
    if (c.inPlay) {
        Button(true, START_X, START_Y);
        Button(false, START_X, START_Y);
        Frame();
        ASSERT_EQ(gameState.mode, MODE_PLAY) << DumpState();
    }
    for (size_t frame = 0; frame < c.steps.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        for (const Tap& tap : c.steps[frame].taps) {
            Button(true, tap.x, tap.y);
            PlatformInjectMouseButton(WM_LBUTTONUP, tap.x, tap.y);
        }
        PlatformInjectMouseMove(c.steps[frame].after.x, c.steps[frame].after.y);
        Frame();
        EXPECT_EQ(gameState.mode, c.frames[frame].mode) << DumpState();
        if (c.frames[frame].mode == MODE_PLAY) {
            EXPECT_EQ(gameState.remaining, c.frames[frame].remaining) << DumpState();
        }
    }
}

// Stage 1's first two differences, and a place in its left picture off every difference.
const stage_points::Point DIFF1 = stage_points::ClickPoint(0, 0);
const stage_points::Point DIFF2 = stage_points::ClickPoint(0, 1);
constexpr int PICTURE_X = 60, PICTURE_Y = 150;

INSTANTIATE_TEST_SUITE_P(
    Game, QuickTaps,
    ::testing::Values(
        QuickCase{"rules_then_off_the_button", false, {{{{RULES_X, RULES_Y}}, {RULES_X, RULES_Y + 30}}},
                  {{MODE_RULES, 0}}},
        QuickCase{"start_then_onto_rules", false, {{{{START_X, START_Y}}, {RULES_X, RULES_Y}}},
                  {{MODE_PLAY, 3}}},
        QuickCase{"off_the_buttons_then_onto_start", false, {{{{100, 100}}, {START_X, START_Y}}, {{}, {START_X, START_Y}}},
                  {{MODE_TITLE, 0}, {MODE_TITLE, 0}}},
        // The rules page opens, and the second tap closes it a frame later.
        QuickCase{"rules_twice_in_a_frame", false,
                  {{{{RULES_X, RULES_Y}, {RULES_X, RULES_Y}}, {RULES_X, RULES_Y}}, {{}, {RULES_X, RULES_Y}}, {{}, {RULES_X, RULES_Y}}},
                  {{MODE_RULES, 0}, {MODE_TITLE, 0}, {MODE_TITLE, 0}}},
        QuickCase{"difference_then_off_it", true, {{{{DIFF1.x, DIFF1.y}}, {PICTURE_X, PICTURE_Y}}, {{}, {PICTURE_X, PICTURE_Y}}},
                  {{MODE_PLAY, 2}, {MODE_PLAY, 2}}},
        QuickCase{"two_differences_in_a_frame", true,
                  {{{{DIFF1.x, DIFF1.y}, {DIFF2.x, DIFF2.y}}, {PICTURE_X, PICTURE_Y}}, {{}, {PICTURE_X, PICTURE_Y}}, {{}, {PICTURE_X, PICTURE_Y}}},
                  {{MODE_PLAY, 2}, {MODE_PLAY, 1}, {MODE_PLAY, 1}}}),
    [](const ::testing::TestParamInfo<QuickCase>& info) { return std::string(info.param.name); });

}  // namespace

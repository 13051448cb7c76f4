// tests/unit/shell/input_test.cpp -- PollInput's masks and TrackMouse's pointer and wheel, fed by
// real input messages through the game's window procedure

#include "fake_game.h"

#include "platform/testing.h"
#include "shell/shell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Input : public ::testing::Test {
protected:
    void SetUp() override {
        ResetShell(1000);
        static char marker;
        HINSTANCE instance = reinterpret_cast<HINSTANCE>(&marker);
        ASSERT_NE(RegisterGameClass(instance), 0);
        ASSERT_TRUE(CreateGameWindow(instance, SW_SHOWDEFAULT));
    }
    void TearDown() override { EndShellTest(); }
    // Handles every waiting message as the frame loop does, then samples like a frame.
    static uint32_t Frame() {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        PollInput();
        return keysNow & ~keysBefore;  // keysPressed, as the game derives it
    }
    static void Press(int key, bool down) {
        if (key == VK_LBUTTON || key == VK_RBUTTON) {
            UINT message = key == VK_LBUTTON ? (down ? WM_LBUTTONDOWN : WM_LBUTTONUP)
                                             : (down ? WM_RBUTTONDOWN : WM_RBUTTONUP);
            PlatformInjectMouseButton(message, 10, 10);
        } else {
            PlatformInjectKey(key, down);
        }
    }
};

TEST_F(Input, EachInputSetsItsOwnBit) {
    struct Case {
        int key;  // sided where the input means either side
        uint32_t bit;
    };
    const Case cases[] = {
        {VK_LEFT, INPUT_LEFT},         {VK_UP, INPUT_UP},           {VK_RIGHT, INPUT_RIGHT},
        {VK_DOWN, INPUT_DOWN},         {VK_SPACE, INPUT_SPACE},     {VK_RETURN, INPUT_RETURN},
        {VK_LCONTROL, INPUT_CONTROL},  {VK_RCONTROL, INPUT_CONTROL}, {VK_LBUTTON, INPUT_LBUTTON},
        {VK_RBUTTON, INPUT_RBUTTON},   {VK_TAB, INPUT_TAB},         {VK_LSHIFT, INPUT_SHIFT},
        {VK_RSHIFT, INPUT_SHIFT},      {VK_ESCAPE, INPUT_ESCAPE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Press(c.key, true);
        EXPECT_EQ(Frame(), c.bit);
        EXPECT_EQ(keysNow, c.bit);
        if (c.key == VK_ESCAPE) {  // last: it has closed the window as well
            EXPECT_FALSE(IsWindow(mainWindow));
            break;
        }
        Press(c.key, false);
        EXPECT_EQ(Frame(), 0u);
        EXPECT_EQ(keysNow, 0u);
        EXPECT_EQ(keysBefore, c.bit);
    }
}

TEST_F(Input, AHeldButtonIsPressedOnlyInItsFirstFrame) {
    Press(VK_LBUTTON, true);
    EXPECT_EQ(Frame(), INPUT_LBUTTON);  // already down at the first sample: a press
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(Frame(), 0u);
    EXPECT_EQ(keysNow, INPUT_LBUTTON);
    Press(VK_LBUTTON, false);
    EXPECT_EQ(Frame(), 0u);
    Press(VK_LBUTTON, true);
    EXPECT_EQ(Frame(), INPUT_LBUTTON);  // released and pressed again: counts again
}

// A tap can go down and up again inside one 50 ms frame; the sample alone sees the button up.
// Every case starts with the button up and sampled; the inputs of each step all come between
// two samples.
struct TapCase {
    const char* name;
    int button;
    std::vector<std::vector<bool>> steps;  // per frame, the button's messages in order (true: down)
    std::vector<uint32_t> pressed;         // keysPressed of each frame
};

void PrintTo(const TapCase& c, std::ostream* os) { *os << c.name; }

class Taps : public Input, public ::testing::WithParamInterface<TapCase> {};

TEST_P(Taps, APressBetweenSamplesCountsOnceInTheNextFrame) {
    const TapCase& c = GetParam();
    const uint32_t bit = c.button == VK_LBUTTON ? INPUT_LBUTTON : INPUT_RBUTTON;
    ASSERT_EQ(Frame(), 0u);
    for (size_t frame = 0; frame < c.steps.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        for (bool down : c.steps[frame]) Press(c.button, down);
        EXPECT_EQ(Frame(), c.pressed[frame] ? bit : 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Taps,
    ::testing::Values(
        TapCase{"left_tap", VK_LBUTTON, {{true, false}, {}, {}}, {1, 0, 0}},
        TapCase{"right_tap", VK_RBUTTON, {{true, false}, {}}, {1, 0}},
        // Two taps in one frame are one press: the game sees presses per frame.
        TapCase{"two_taps_in_a_frame", VK_LBUTTON, {{true, false, true, false}, {}}, {1, 0}},
        // Taps in successive frames each count.
        TapCase{"tap_every_frame", VK_LBUTTON, {{true, false}, {true, false}, {true, false}}, {1, 1, 1}},
        // Held across frames: only the first counts, as before.
        TapCase{"held", VK_LBUTTON, {{true}, {}, {}, {false}, {}}, {1, 0, 0, 0, 0}},
        // Held, then let go and pressed again before the next sample: a new press, though the
        // button is down at both samples.
        TapCase{"held_then_pressed_again", VK_LBUTTON, {{true}, {false, true}, {}, {false}}, {1, 1, 0, 0}},
        // Pressed at the end of one frame and still held: counted there, not again.
        TapCase{"pressed_then_tapped_later", VK_LBUTTON, {{true}, {}, {false}, {true, false}, {}},
                {1, 0, 0, 1, 0}}),
    [](const ::testing::TestParamInfo<TapCase>& info) { return std::string(info.param.name); });

TEST_F(Input, ATapIsDownInItsSnapshotAndUpInTheNext) {
    Frame();
    Press(VK_LBUTTON, true);
    Press(VK_LBUTTON, false);
    Frame();
    EXPECT_EQ(keysNow, INPUT_LBUTTON);
    EXPECT_EQ(keysBefore, 0u);
    EXPECT_FALSE(GetKeyState(VK_LBUTTON) & 0x8000) << "the layer's key state is not touched";
    Frame();
    EXPECT_EQ(keysNow, 0u);
    EXPECT_EQ(keysBefore, INPUT_LBUTTON);
}

TEST_F(Input, WheelNotchesBetweenFramesAddUp) {
    PlatformInjectMouseWheel(WHEEL_DELTA);
    PlatformInjectMouseWheel(WHEEL_DELTA);
    PlatformInjectMouseWheel(WHEEL_DELTA);
    PlatformInjectMouseWheel(-WHEEL_DELTA);
    Frame();
    EXPECT_EQ(wheelDelta, 240);
    EXPECT_EQ(wheelAccum, 0);
    Frame();
    EXPECT_EQ(wheelDelta, 0);
    PlatformInjectMouseWheel(-3 * WHEEL_DELTA);
    Frame();
    EXPECT_EQ(wheelDelta, -360);
}

TEST_F(Input, PointerKeepsTheLastPositionInsideTheClientArea) {
    Frame();
    EXPECT_EQ(mouseX, 0);
    EXPECT_EQ(mouseY, 0);
    PlatformInjectMouseMove(100, 200);
    Frame();
    EXPECT_EQ(mouseX, 100);
    EXPECT_EQ(mouseY, 200);
    PlatformInjectMouseMove(639, 479);
    PlatformInjectMouseMove(700, 300);  // left the window: no message
    PlatformInjectMouseMove(-4, -4);
    Frame();
    EXPECT_EQ(mouseX, 639);
    EXPECT_EQ(mouseY, 479);
    // The coordinates are taken as unsigned 16-bit numbers.
    TrackMouse(WM_MOUSEMOVE, 0, MAKELPARAM(0xFFFF, 0x8000));
    EXPECT_EQ(mouseX, 65535);
    EXPECT_EQ(mouseY, 32768);
}

}  // namespace

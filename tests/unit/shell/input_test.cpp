// tests/unit/shell/input_test.cpp -- PollInput's masks and TrackMouse's pointer and wheel, fed by
// real input messages through the game's window procedure

#include "fake_game.h"

#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"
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
        // Two taps in one frame: the second is handed on in the next frame.
        TapCase{"two_taps_in_a_frame", VK_LBUTTON, {{true, false, true, false}, {}, {}}, {1, 1, 0}},
        // The second tap still held: a press in the next frame, then held.
        TapCase{"tap_then_press_in_a_frame", VK_LBUTTON, {{true, false, true}, {}, {}, {false}}, {1, 1, 0, 0}},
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

// Where the frame that reports a press says the pointer is. Each case starts with the pointer
// at (0, 0), no button down, sampled; the messages of each step all come between two samples.
struct Event {
    enum Kind { MOVE, LEFT_DOWN, LEFT_UP, RIGHT_DOWN, RIGHT_UP } kind;
    int x = 0, y = 0;
};
struct Seen {
    uint32_t pressed;  // keysPressed
    int32_t x, y;      // mouseX, mouseY
};
struct PositionCase {
    const char* name;
    std::vector<std::vector<Event>> steps;  // per frame
    std::vector<Seen> frames;
};

void PrintTo(const PositionCase& c, std::ostream* os) { *os << c.name; }

class PressPositions : public Input, public ::testing::WithParamInterface<PositionCase> {};

TEST_P(PressPositions, AFrameReportsThePointerWhereItsPressWasMade) {
    const PositionCase& c = GetParam();
    ASSERT_EQ(Frame(), 0u);
    for (size_t frame = 0; frame < c.steps.size(); ++frame) {
        SCOPED_TRACE("frame " + std::to_string(frame + 1));
        for (const Event& e : c.steps[frame]) {
            switch (e.kind) {
            case Event::MOVE: PlatformInjectMouseMove(e.x, e.y); break;
            case Event::LEFT_DOWN: PlatformInjectMouseButton(WM_LBUTTONDOWN, e.x, e.y); break;
            case Event::LEFT_UP: PlatformInjectMouseButton(WM_LBUTTONUP, e.x, e.y); break;
            case Event::RIGHT_DOWN: PlatformInjectMouseButton(WM_RBUTTONDOWN, e.x, e.y); break;
            case Event::RIGHT_UP: PlatformInjectMouseButton(WM_RBUTTONUP, e.x, e.y); break;
            }
        }
        const uint32_t pressed = Frame();
        EXPECT_EQ(pressed, c.frames[frame].pressed);
        EXPECT_EQ(mouseX, c.frames[frame].x);
        EXPECT_EQ(mouseY, c.frames[frame].y);
    }
}

constexpr uint32_t L = INPUT_LBUTTON, R = INPUT_RBUTTON;
constexpr Event::Kind MOVE = Event::MOVE, LD = Event::LEFT_DOWN, LU = Event::LEFT_UP, RD = Event::RIGHT_DOWN,
                      RU = Event::RIGHT_UP;

// Twelve taps inside one frame: the first eight are handed on, one a frame.
PositionCase Burst() {
    PositionCase c{"burst_of_twelve", {{}}, {}};
    for (int i = 0; i < 12; ++i) {
        c.steps[0].push_back({MOVE, 10 * i, 5});
        c.steps[0].push_back({LD, 10 * i, 5});
        c.steps[0].push_back({LU, 10 * i, 5});
    }
    c.steps[0].push_back({MOVE, 300, 300});
    for (int i = 0; i < 8; ++i) c.frames.push_back({L, 10 * i, 5});
    c.steps.resize(10);
    c.frames.push_back({0, 300, 300});
    c.frames.push_back({0, 300, 300});
    return c;
}

INSTANTIATE_TEST_SUITE_P(
    Taps, PressPositions,
    ::testing::Values(
        // A quick tap and the pointer moving on before the sample: the press counts where it was.
        PositionCase{"tap_then_move_off",
                     {{{MOVE, 100, 100}, {LD, 100, 100}, {LU, 100, 100}, {MOVE, 130, 100}}, {}},
                     {{L, 100, 100}, {0, 130, 100}}},
        // Moved off while still held: the same, and the held frames follow the pointer.
        PositionCase{"press_then_move_off",
                     {{{MOVE, 100, 100}, {LD, 100, 100}, {MOVE, 140, 120}}, {{MOVE, 150, 130}}, {{LU, 150, 130}}},
                     {{L, 100, 100}, {0, 150, 130}, {0, 150, 130}}},
        // Two taps at two places in one frame: each in a frame of its own, at its own place.
        PositionCase{"two_taps_two_places",
                     {{{MOVE, 10, 20}, {LD, 10, 20}, {LU, 10, 20}, {MOVE, 300, 400}, {LD, 300, 400},
                       {LU, 300, 400}, {MOVE, 310, 410}},
                      {},
                      {}},
                     {{L, 10, 20}, {L, 300, 400}, {0, 310, 410}}},
        // A press with no move before it: the pointer is where it pressed, then and after.
        PositionCase{"press_without_a_move", {{{LD, 50, 60}, {LU, 50, 60}}, {}}, {{L, 50, 60}, {0, 50, 60}}},
        // Both buttons in one frame: both reported at once, at the left press's place.
        PositionCase{"right_then_left",
                     {{{RD, 5, 5}, {RU, 5, 5}, {LD, 70, 80}, {LU, 70, 80}, {MOVE, 90, 90}}, {}},
                     {{L | R, 70, 80}, {0, 90, 90}}},
        // A second left press waits for the next frame; the right one goes with the first.
        PositionCase{"left_left_right",
                     {{{LD, 1, 2}, {LU, 1, 2}, {LD, 3, 4}, {LU, 3, 4}, {RD, 7, 8}, {RU, 7, 8}}, {}, {}},
                     {{L | R, 1, 2}, {L, 3, 4}, {0, 7, 8}}},
        // A move in a later frame replaces the press's place as usual.
        PositionCase{"move_after_the_press_frame",
                     {{{LD, 200, 200}}, {{MOVE, 220, 200}}, {{LU, 220, 200}, {MOVE, 240, 200}}},
                     {{L, 200, 200}, {0, 220, 200}, {0, 240, 200}}},
        Burst()),
    [](const ::testing::TestParamInfo<PositionCase>& info) { return std::string(info.param.name); });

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

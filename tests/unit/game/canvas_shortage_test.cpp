// tests/unit/game/canvas_shortage_test.cpp -- the first frame when surfaces run out: without the
// back buffer or the blank canvas the game cannot run and says so once; without a picture's
// surface it goes on with that picture black, counted as unreadable

#include "game_harness.h"

#include "platform/testing.h"

#include <string>

using namespace game_test;

namespace {

struct ShortageCase {
    const char* name;
    int surfacesMade;          // DIB sections that can still be had when the first frame starts
    int expectedResult;        // GameFrame's result for the first frame
    const char* failureLine;   // what a game that cannot run says; null for one that goes on
    int unreadable;            // pictures without a surface, counted in the usual line
};

void PrintTo(const ShortageCase& c, std::ostream* os) { *os << c.name; }

class CanvasShortage : public ::testing::TestWithParam<ShortageCase> {
protected:
    void TearDown() override { PlatformFailDibSectionsAfter(-1); }
};

std::string Unreadable(int count, const TemporaryWorkingDirectory& folder) {
    return "nubirateo: " + std::to_string(count) + " of " + std::to_string(PICTURE_COUNT) +
           " pictures not found or unreadable in " + folder.path().string() + " (start the game in the folder that holds " +
           PictureFileOfSlot(FIRST_PICTURE_SLOT).text + " ... " +
           PictureFileOfSlot(FIRST_PICTURE_SLOT + PICTURE_COUNT - 1).text + ")\n";
}

// The loading makes the 32 canvases in slot order (back buffer first, blank canvas last), then
// one surface per picture read.
TEST_P(CanvasShortage, TheFirstFrameSaysWhatIsMissing) {
    const ShortageCase& c = GetParam();
    TemporaryWorkingDirectory folder;
    WriteAllFixtures();
    ResetProgram();
    PlatformFailDibSectionsAfter(c.surfacesMade);
    ::testing::internal::CaptureStderr();
    int result = Step(0, 0, false);
    std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, c.expectedResult);
    std::string expected = c.failureLine ? c.failureLine : c.unreadable ? Unreadable(c.unreadable, folder) : "";
    EXPECT_EQ(said, expected);
    if (result != 0) return;

    // Pictures are read in slot order: the first ones got surfaces, the rest stay black.
    for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + PICTURE_COUNT; ++slot) {
        EXPECT_EQ(canvases[slot].live, slot < FIRST_PICTURE_SLOT + PICTURE_COUNT - c.unreadable) << slot;
    }

    // A game that goes on plays as usual, and says nothing more.
    PlatformFailDibSectionsAfter(-1);
    ::testing::internal::CaptureStderr();
    Replay(Click(START_AT.x, START_AT.y));   // スタート
    Step(0, 0, false);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "") << "said once, at the loading";
    EXPECT_EQ(gameState.mode, MODE_PLAY);
}

INSTANTIATE_TEST_SUITE_P(
    FirstFrame, CanvasShortage,
    ::testing::Values(
        ShortageCase{"no back buffer", 0, GAME_CANNOT_RUN,
                     "nubirateo: cannot make the 2000 x 480 back buffer (not enough memory?)\n", PICTURE_COUNT},
        ShortageCase{"none from slot 5 on", 5, GAME_CANNOT_RUN,
                     "nubirateo: cannot make the 2000 x 480 blank canvas (not enough memory?)\n", PICTURE_COUNT},
        ShortageCase{"no blank canvas", CANVAS_COUNT - 1, GAME_CANNOT_RUN,
                     "nubirateo: cannot make the 2000 x 480 blank canvas (not enough memory?)\n", PICTURE_COUNT},
        ShortageCase{"no picture surfaces", CANVAS_COUNT, 0, nullptr, PICTURE_COUNT},
        ShortageCase{"none for the last picture", CANVAS_COUNT + PICTURE_COUNT - 1, 0, nullptr, 1},
        ShortageCase{"enough for all", CANVAS_COUNT + PICTURE_COUNT, 0, nullptr, 0}),
    [](const ::testing::TestParamInfo<ShortageCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

}  // namespace

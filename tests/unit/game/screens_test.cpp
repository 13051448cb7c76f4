// tests/unit/game/screens_test.cpp -- the frame driver, title, rules, play, clear and ending edge cases
#include "game_harness.h"
#include "tests/lib/stage_points.h"

#include <fstream>
#include <set>
#include <tuple>

#include "platform/testing.h"
#include "tests/lib/headless/headless_hooks.h"

using namespace game_test;

namespace {


// The fixture starts each test on the title screen with the loading frame already run, the pointer
// at (0, 0) and the button up. A first Step(..., true) in a test is therefore a new press, and
// frame counts begin after loading.
class GameScreens : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProgram();
        Step(0, 0, false);  // loads (no pictures here) and draws the first title frame
    }

    // Enters stage `stage` directly, as the start click and the clears would have left it.
    void EnterStage(int stage) {
        // Only the mode and stage are set. The found flags and the remaining count keep their
        // values, so a test that enters a stage after finding differences has to restore gameState
        // first, as BoxBoundsAreExclusive does.
        gameState.mode = MODE_PLAY;
        gameState.stage = stage;
    }

    // As a member it is constructed before SetUp runs, so the loading frame already looks for its
    // pictures in this empty folder.
    TemporaryWorkingDirectory folder_;
};

// ---- frame driver ---------------------------------------------------------------------------

TEST_F(GameScreens, FirstFrameMakesEveryCanvasWorkingSizeAndLeavesTheBackBufferCurrent) {
    // SetUp's frame did the work checked here. With no files to load, the canvases all have the
    // blank working size; a picture that loads brings its own size, as the GamePictures test
    // shows.
    for (int slot = 0; slot < CANVAS_COUNT; ++slot) {
        EXPECT_TRUE(canvases[slot].live) << "slot " << slot;
        EXPECT_EQ(canvases[slot].width, 2000) << "slot " << slot;
        EXPECT_EQ(canvases[slot].height, 480) << "slot " << slot;
    }
    EXPECT_EQ(currentCanvas, BACK_BUFFER);
    EXPECT_FALSE(gameState.loadPending);
}

TEST_F(GameScreens, ModeOutsideTheScreensDrawsABlackFrameAndGoesOn) {
    for (int mode : {0, 5, -1, 100}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        gameState.mode = mode;
        // Something left over from before: inside the window it is cleared, outside it is not.
        Canvas& screen = canvases[BACK_BUFFER];
        screen.UseColor(200, 200, 200);
        // The fill spans the whole 2000-wide canvas, not just the 640 pixels of the window, so
        // both outcomes can be seen: columns 0 to 639 must turn black while column 640 stays grey.
        Rectangle(screen.dc, 0, 0, 2000, 480);
        // A return of 0 means carry on; the ending returns 1 to ask for closing. An unknown mode
        // must neither end the program nor be replaced by another mode.
        EXPECT_EQ(Step(300, 300, true), 0);
        EXPECT_EQ(MaxChannel(0, 0, 640, 480), 0);
        EXPECT_EQ(Screen(640, 10), Grey(200)) << "the part right of the window is never cleared";
        EXPECT_EQ(Step(300, 300, false), 0);
        EXPECT_EQ(gameState.mode, mode);
    }
}

TEST_F(GameScreens, FrameLeavesNoGdiObjectsBehind) {
    // The baseline is taken after the loading frame because the canvases keep their objects for
    // good. Whatever the later frames create must be gone again by the final count.
    int afterLoading = PlatformLiveGdiObjectCount();
    EXPECT_EQ(afterLoading, CANVAS_COUNT * 5) << "each canvas: DC, bitmap, font, pen, brush";
    // The button is down on even frames, which makes ten separate presses. Each one switches
    // between title and rules, because any click leaves the rules page and this spot is the rules
    // button on the title. The tenth ends on the title.
    for (int frame = 0; frame < 20; ++frame) Step(RULES_AT.x, RULES_AT.y, frame % 2 == 0);  // title and rules
    EnterStage(1);
    // This point lies in the left box of stage 1's first difference (x 136 to 194, y 141 to 189
    // count), so the following frames run with one difference found.
    Replay(Click(150, 150));
    for (int frame = 0; frame < 5; ++frame) Step(0, 0, false);
    EXPECT_EQ(PlatformLiveGdiObjectCount(), afterLoading);
}

// This does not use the GameScreens fixture, since the files must exist before the first frame
// loads them. The bad ones fail in different ways: a picture signature followed by junk, a
// directory under a picture's name, and an empty file.
TEST(GamePictures, UnreadableFilesLeaveTheirPicturesBlackAndTheOthersLoad) {
    TemporaryWorkingDirectory folder;
    std::ofstream("1-c.bmp", std::ios::binary) << "BM this is no picture";
    std::filesystem::create_directory("1-l.bmp");
    std::ofstream("1-r.bmp", std::ios::binary).flush();   // zero bytes
    // The 4 selects the fixture's colours and must match the first argument of FixtureColour
    // below. It is also the slot this file loads into.
    WriteFixtureBmp("2-c.bmp", 4, 200, 200);
    ResetProgram();
    EXPECT_EQ(Step(0, 0, false), 0);
    for (int slot : {1, 2, 3, 5}) {
        EXPECT_EQ(canvases[slot].width, 2000) << "slot " << slot;
        EXPECT_EQ(canvases[slot].height, 480) << "slot " << slot;
    }
    // A loaded picture's canvas has the picture's own width of 200, whereas the failed slots above
    // stay at 2000.
    EXPECT_EQ(canvases[4].width, 200);
    EXPECT_EQ(PixelOf(canvases[4], 10, 20), FixtureColour(4, 10, 20));
    gameState.mode = MODE_PLAY;
    Step(0, 0, false);
    // The rectangle covers only the picture area. The play screen also writes white text, such as
    // the remaining line from y 400 down, which would spoil the check for black.
    EXPECT_EQ(MaxChannel(15, 130, 625, 320), 0) << "stage 1's pictures are black";
    EXPECT_EQ(PlatformLiveGdiObjectCount(), CANVAS_COUNT * 5) << "failed loads leave nothing behind";
}

TEST(GameWindow, TitleReadsTheGameNameFromTheFirstFrameOn) {
    TemporaryWorkingDirectory folder;
    ResetProgram();
    // Only the address of this static is used, as a non-null instance handle.
    static char moduleMarker;
    HINSTANCE instance = reinterpret_cast<HINSTANCE>(&moduleMarker);
    ASSERT_NE(RegisterGameClass(instance), 0);
    ASSERT_TRUE(CreateGameWindow(instance, SW_SHOWNORMAL));
    // Creating the window leaves the title empty; it is the first game frame that sets it.
    EXPECT_EQ(PlatformWindowTitle(), "");
    Step(0, 0, false);
    EXPECT_EQ(PlatformWindowTitle(), reinterpret_cast<const char*>(u8"ヌビラテオ"));
    DestroyWindow(mainWindow);
    // mainWindow is global and outlives the test, so it must not keep the handle of a destroyed
    // window.
    mainWindow = nullptr;
}

// ---- title and rules -------------------------------------------------------------------------

TEST_F(GameScreens, HeldButtonClicksOnceAndOnlyWhereItWentDown) {
    // Pressed outside, then carried onto the start button: starts nothing.
    Step(100, 100, true);
    // The button went down at (100, 100) and has stayed down, so none of these frames holds a new
    // press, even with the pointer on the start button.
    for (int frame = 0; frame < 5; ++frame) Step(START_AT.x, START_AT.y, true);
    EXPECT_EQ(gameState.mode, MODE_TITLE);
    // Letting go over the button starts nothing either: a click is taken when the button goes
    // down, not when it comes up.
    Step(START_AT.x, START_AT.y, false);
    // The right button does nothing either.
    Step(START_AT.x, START_AT.y, false, INPUT_RBUTTON);
    EXPECT_EQ(gameState.mode, MODE_TITLE);
    Step(START_AT.x, START_AT.y, true);
    EXPECT_EQ(gameState.mode, MODE_PLAY);
}

TEST_F(GameScreens, ButtonAlreadyDownAtTheFirstFrameCountsAsAPress) {
    // The reset discards SetUp's frame, so the next Step is again the program's first. It both
    // loads and handles input, and with no earlier sample the button counts as having been up.
    ResetProgram();
    Step(RULES_AT.x, RULES_AT.y, true);
    EXPECT_EQ(gameState.mode, MODE_RULES);
}

TEST_F(GameScreens, PointerPassingStraightFromOneButtonToTheOtherKeepsBothLit) {
    Step(START_AT.x, START_AT.y, false);  // start
    Step(RULES_AT.x, RULES_AT.y, false);  // rules, with no frame outside in between
    // Moving onto one button does not darken the other. The highlights go out only in a frame with
    // the pointer on neither, so a direct jump leaves both at 150.
    EXPECT_EQ(gameState.startHighlight, 150);
    EXPECT_EQ(gameState.rulesHighlight, 150);
    // Drawing trails the highlight state by one frame, so this extra frame is needed before the
    // pixels show what the previous one set.
    Step(RULES_AT.x, RULES_AT.y, false);
    EXPECT_EQ(Screen(255, 285), Grey(150));
    EXPECT_EQ(Screen(255, 355), Grey(150));
    Step(300, 340, false);  // between the buttons: both go dark, drawn a frame later
    EXPECT_EQ(Screen(255, 285), Grey(150));
    Step(300, 340, false);
    EXPECT_EQ(Screen(255, 285), BLACK);
    EXPECT_EQ(Screen(255, 355), BLACK);
}

TEST_F(GameScreens, ClickOutsideTheButtonsChangesNothing) {
    // The points include the gap between the buttons, places level with each button but beside it,
    // two opposite window corners and a spot above the start button.
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {300, 340}, {250, 300}, {390, 375}, {0, 0}, {639, 479}, {320, 150}}) {
        Replay(Click(x, y));
        EXPECT_EQ(gameState.mode, MODE_TITLE) << "click at (" << x << ", " << y << ")";
    }
}

TEST_F(GameScreens, RulesPageDrawsItsNineRowsAndReturnsOnAnyClick) {
    Replay(Click(RULES_AT.x, RULES_AT.y));
    ASSERT_EQ(gameState.mode, MODE_RULES);
    Step(10, 10, false);
    struct Row {
        int32_t x, y, height;
    };
    for (const Row& row : std::vector<Row>{{250, 70, 50},
                                           {70, 180, 20},
                                           {50, 210, 20},
                                           {50, 240, 20},
                                           {50, 270, 20},
                                           {50, 300, 20},
                                           {50, 330, 20},
                                           {50, 360, 20},
                                           {190, 430, 20}}) {
        // The pair of checks pins each row's left edge: there must be ink from x onwards and none
        // before it. For the last row that means white in y 430 to 449, but only from x 190.
        EXPECT_GT(CountScreen(row.x, row.y, 640, row.y + row.height, IsWhite), 0) << "row at y " << row.y;
        EXPECT_EQ(CountScreen(0, row.y, row.x, row.y + row.height, IsWhite), 0)
            << "ink left of row at y " << row.y;
    }
    // "Let`s Click !" follows five full-width spaces.
    EXPECT_EQ(CountScreen(50, 360, 145, 380, IsWhite), 0);
    // Holding the button does not return; a click anywhere does, the right button does not.
    Step(10, 10, false, INPUT_RBUTTON);
    EXPECT_EQ(gameState.mode, MODE_RULES);
    // The press alone returns to the title; no release frame is needed.
    Step(630, 470, true);
    EXPECT_EQ(gameState.mode, MODE_TITLE);
}

// ---- stage table and play ----------------------------------------------------------------

TEST(StageTable, EveryBoxAndMarkLiesInItsOwnPictureAndNoTwoBoxesOfAStageOverlap) {
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        // Holds the pixels taken by the stage's boxes across its differences and pictures.
        // Inserting a pixel a second time reports false, which is how an overlap shows up.
        std::set<std::pair<int, int>> covered;
        for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d) {
            for (int p = 0; p < PICTURES_PER_STAGE; ++p) {
                SCOPED_TRACE("stage " + std::to_string(stage + 1) + " difference " + std::to_string(d + 1) +
                             " picture " + std::to_string(p));
                const HitBox& box = stageTable[stage].differences[d].boxes[p];
                const MarkDef& mark = stageTable[stage].differences[d].marks[p];
                // Box bounds are exclusive, so the clickable pixels run from low + 1 to high - 1.
                // A box from 135 to 195 accepts 136 to 194, and those are the values that must lie
                // in the picture.
                EXPECT_GE(box.xLow + 1, PICTURE_X[p]);
                EXPECT_LE(box.xHigh - 1, PICTURE_X[p] + PICTURE_SIZE - 1);
                EXPECT_GE(box.yLow + 1, PICTURE_Y);
                EXPECT_LE(box.yHigh - 1, PICTURE_Y + PICTURE_SIZE - 1);
                // With exclusive bounds a difference of 1 leaves no pixel between them, so at
                // least 2 is needed for a box that can be hit.
                EXPECT_GT(box.xHigh - box.xLow, 1);
                EXPECT_GT(box.yHigh - box.yLow, 1);
                // Only the mark's own position is checked against the picture; its height is not
                // taken into account.
                EXPECT_GE(mark.markX, PICTURE_X[p]);
                EXPECT_LT(mark.markX, PICTURE_X[p] + PICTURE_SIZE);
                EXPECT_GE(mark.markY, PICTURE_Y);
                EXPECT_LT(mark.markY, PICTURE_Y + PICTURE_SIZE);
                for (int y = box.yLow + 1; y < box.yHigh; ++y)
                    for (int x = box.xLow + 1; x < box.xHigh; ++x)
                        EXPECT_TRUE(covered.insert({x, y}).second)
                            << "(" << x << ", " << y << ") in two boxes";
            }
        }
        // Left, centre and right show the stage's "-l", "-c" and "-r" files.
        EXPECT_EQ(PictureFileOfSlot(PictureSlot(stage, 0)).text, std::to_string(stage + 1) + "-l.bmp");
        EXPECT_EQ(PictureFileOfSlot(PictureSlot(stage, 1)).text, std::to_string(stage + 1) + "-c.bmp");
        EXPECT_EQ(PictureFileOfSlot(PictureSlot(stage, 2)).text, std::to_string(stage + 1) + "-r.bmp");
    }
}

// The drivers (stage_points) click these: each must find its own difference and no other.
TEST(StageTable, EveryClickPointOfTheDriversLiesInItsOwnDifferenceOnly) {
    // This repeats the game's strict comparisons, so a point lying on a bound counts as outside.
    auto inside = [](const HitBox& box, stage_points::Point p) {
        return p.x > box.xLow && p.x < box.xHigh && p.y > box.yLow && p.y < box.yHigh;
    };
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d) {
            stage_points::Point point = stage_points::ClickPoint(stage, d);
            SCOPED_TRACE("stage " + std::to_string(stage + 1) + " difference " + std::to_string(d + 1) + " at (" +
                         std::to_string(point.x) + ", " + std::to_string(point.y) + ")");
            // The point must hit its own difference in the one picture it was chosen for, while
            // the loop below rules out the other differences in all pictures.
            EXPECT_TRUE(inside(stageTable[stage].differences[d].boxes[stage_points::ClickedPicture(stage, d)], point));
            for (int other = 0; other < DIFFERENCES_PER_STAGE; ++other) {
                if (other == d) continue;
                for (int p = 0; p < PICTURES_PER_STAGE; ++p)
                    EXPECT_FALSE(inside(stageTable[stage].differences[other].boxes[p], point));
            }
        }
    }
}

TEST(StageTable, StageOneAndStageTwoDifferenceThreeRepeatEveryPlace210PixelsToTheRight) {
    auto expectRepeated = [](const DifferenceDef& difference) {
        // Each picture is compared with the one to its left, so the right picture ends up 420 from
        // the first. Stage 1's first box, x 135 to 195, becomes 345 to 405 in the centre.
        for (int p = 1; p < PICTURES_PER_STAGE; ++p) {
            const HitBox& a = difference.boxes[p - 1];
            const HitBox& b = difference.boxes[p];
            EXPECT_EQ(std::tie(b.xLow, b.xHigh, b.yLow, b.yHigh),
                      std::make_tuple(a.xLow + 210, a.xHigh + 210, a.yLow, a.yHigh));
            const MarkDef& m = difference.marks[p - 1];
            const MarkDef& n = difference.marks[p];
            EXPECT_EQ(std::tie(n.markX, n.markY, n.markHeight),
                      std::make_tuple(m.markX + 210, m.markY, m.markHeight));
        }
    };
    for (const DifferenceDef& difference : stageTable[0].differences) expectRepeated(difference);
    // The table counts from 0, so this is stage 2, difference 3.
    expectRepeated(stageTable[1].differences[2]);
}

TEST_F(GameScreens, BoxBoundsAreExclusive) {
    struct Case {
        int stage;
        int32_t x, y;
        int difference;  // 0 for none
    };
    // The first rows probe both sides of each bound of stage 1's box at x 135 to 195, y 140 to
    // 190. The stage 4 rows do so for a box only four rows high, 201 to 204. The last four click
    // in the strips between the pictures.
    for (const Case& c : std::vector<Case>{{1, 136, 141, 1},
                                           {1, 194, 189, 1},
                                           {1, 135, 150, 0},
                                           {1, 195, 150, 0},
                                           {1, 150, 140, 0},
                                           {1, 150, 190, 0},
                                           {1, 350, 150, 1},
                                           {1, 345, 150, 0},
                                           {4, 316, 201, 2},
                                           {4, 316, 204, 2},
                                           {4, 316, 200, 0},
                                           {4, 316, 205, 0},
                                           {1, 210, 200, 0},
                                           {2, 210, 290, 0},
                                           {3, 420, 190, 0},
                                           {5, 210, 230, 0}}) {
        SCOPED_TRACE("stage " + std::to_string(c.stage) + " click at (" + std::to_string(c.x) + ", " +
                     std::to_string(c.y) + ")");
        // Differences found by the previous case would otherwise carry over. The canvases are
        // still loaded, so loadPending is cleared to keep the next frame from loading again.
        gameState = INITIAL_GAME_STATE;
        gameState.loadPending = false;
        EnterStage(c.stage);
        Replay(Click(c.x, c.y));
        // The flags are compared one by one, so a click that also marked a second difference would
        // fail. For difference 0 all of them must stay false.
        for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d) EXPECT_EQ(gameState.found[d], d + 1 == c.difference);
        EXPECT_EQ(gameState.remaining, c.difference ? 2 : 3);
    }
}

TEST(StageTable, TheStripsBetweenThePicturesLieInNoBox) {
    // Only x is tested, which is stricter than clicking: no box may span these columns at any
    // height. The values are the two edges and a point inside each strip.
    for (const StageDef& stage : stageTable)
        for (const DifferenceDef& difference : stage.differences)
            for (const HitBox& box : difference.boxes)
                for (int32_t x : {205, 210, 224, 415, 420, 434})
                    EXPECT_FALSE(x > box.xLow && x < box.xHigh) << stage.heading << " x " << x;
}

TEST_F(GameScreens, OnlyANewLeftPressOverABoxCounts) {
    EnterStage(1);
    // Pressed elsewhere and dragged onto the box.
    Step(10, 10, true);
    // (350, 150) is inside the first difference's centre box, so only the missing new press keeps
    // it from counting.
    for (int frame = 0; frame < 3; ++frame) Step(350, 150, true);
    EXPECT_EQ(gameState.remaining, 3);
    // The right button.
    Step(350, 150, false);
    Step(350, 150, false, INPUT_RBUTTON);
    EXPECT_EQ(gameState.remaining, 3);
    // Held still over the box: once.
    for (int frame = 0; frame < 5; ++frame) Step(350, 150, true);
    EXPECT_EQ(gameState.remaining, 2);
    EXPECT_TRUE(gameState.found[0]);
}

TEST_F(GameScreens, StageOutsideTheTableShowsOnlyTheRemainingLine) {
    // These are the stages just below and just past the table, and one well below it. Taken as
    // stage - 1 they would index outside stageTable.
    for (int stage : {0, STAGE_COUNT + 1, -3}) {
        SCOPED_TRACE("stage " + std::to_string(stage));
        EnterStage(stage);
        Replay(Click(350, 150));
        // The click would find a difference on stage 1. As nothing is found here, the count stays
        // at 3 for the next pass without a reset.
        EXPECT_EQ(gameState.remaining, 3);
        EXPECT_EQ(gameState.mode, MODE_PLAY);
        EXPECT_GT(CountScreen(130, 400, 640, 430, IsWhite), 0);
        EXPECT_EQ(CountScreen(0, 0, 640, 400, IsWhite), 0) << "no heading";
    }
}

TEST_F(GameScreens, ClicksDuringTheClearSequenceDoNothing) {
    EnterStage(2);
    for (const DifferenceDef& difference : stageTable[1].differences) {
        const HitBox& box = difference.boxes[0];
        // The midpoint of the exclusive bounds lies inside the box, so these clicks find all the
        // differences through the left picture.
        Replay(Click((box.xLow + box.xHigh) / 2, (box.yLow + box.yHigh) / 2));
    }
    ASSERT_EQ(gameState.remaining, 0);
    // 2 frames of the sequence are behind; click every box during the rest.
    int frames = 2;
    while (gameState.stage == 2) {
        const HitBox& box = stageTable[1].differences[frames % 3].boxes[frames % 2];
        Step((box.xLow + box.xHigh) / 2, (box.yLow + box.yHigh) / 2, frames % 2 == 0);
        ++frames;
        // The frame that ends the sequence also moves to the next stage and restores the count to
        // 3, so zero can be expected only while the stage is still 2.
        if (gameState.stage == 2) {
            ASSERT_EQ(gameState.remaining, 0);
        }
    }
    // The total includes the 2 frames counted before the loop, so the loop itself runs 139 times.
    EXPECT_EQ(frames, 141);
    EXPECT_EQ(gameState.remaining, 3);
}

// ---- ending --------------------------------------------------------------------------------

TEST_F(GameScreens, EndingIgnoresInputAndKeepsAskingToCloseOnceDone) {
    gameState.mode = MODE_ENDING;
    gameState.stage = 5;
    int closeAt = 0;
    // The limit of 600 ends the loop even if closing is never asked for; closeAt then stays 0 and
    // the check below fails.
    for (int frame = 1; frame <= 600 && closeAt == 0; ++frame) {
        // Clicks and every other key, on and off.
        if (Step(300, 300, frame % 2 == 1, frame % 2 ? 0xFFF : 0) == 1) closeAt = frame;
    }
    EXPECT_EQ(closeAt, 576);
    EXPECT_EQ(Step(0, 0, true), 1) << "were it called again, it would ask again";
    // These values are read after the extra call, so they belong to the ending's frame 577, not to
    // frame 576.
    EXPECT_EQ(gameState.endFrames, 27);
    EXPECT_EQ(gameState.creditsY, -1150);
    EXPECT_EQ(gameState.mode, MODE_ENDING);
}

TEST_F(GameScreens, EndingRollFirstReachesTheWindowAtItsEighthFrame) {
    gameState.mode = MODE_ENDING;
    // The credits start below the window, so the first seven frames must be entirely black rather
    // than merely free of white.
    for (int frame = 1; frame <= 7; ++frame) {
        Step(0, 0, false);
        EXPECT_EQ(MaxChannel(0, 0, 640, 480), 0) << "ending frame " << frame;
    }
    for (int frame = 8; frame <= 20; ++frame) Step(0, 0, false);
    // By frame 20 the text must show in the lowest 40 rows, which proves that the roll enters from
    // the bottom edge.
    EXPECT_GT(CountScreen(210, 440, 640, 480, IsWhite), 0) << "the first line rises into view";
}

}  // namespace

// tests/unit/game/playthrough_test.cpp -- the whole game from the first frame to the close, frame by frame
#include "game_harness.h"

#include <vector>

using namespace game_test;

namespace {

bool IsNotBlack(const Rgb& c) {
    return !(c == BLACK);
}

std::string State(int mode, int stage, int remaining, const char* found, int start, int rules, int clearTextY,
                  int creditsY = 500, int endFrames = 0) {
    return "mode=" + std::to_string(mode) + " stage=" + std::to_string(stage) +
           " remaining=" + std::to_string(remaining) + " found=" + found + " start=" + std::to_string(start) +
           " rules=" + std::to_string(rules) + " clearTextY=" + std::to_string(clearTextY) +
           " creditsY=" + std::to_string(creditsY) + " endFrames=" + std::to_string(endFrames) +
           " loadPending=0";
}

Rgb Darkened(const Rgb& c) {
    auto down = [](uint8_t v) { return uint8_t(v > 150 ? v - 150 : 0); };
    return {down(c.red), down(c.green), down(c.blue)};
}

// What play shows at client (x, y) inside picture `picture` of `stage`: the top-left 190 x 190
// of the picture's canvas, black where the picture is smaller.
Rgb ExpectedPicturePixel(int stage, int picture, int32_t x, int32_t y) {
    const Canvas& source = canvases[PictureSlot(stage - 1, picture)];
    int32_t i = x - PICTURE_X[picture], j = y - PICTURE_Y;
    if (i >= source.width || j >= source.height) return BLACK;
    return PixelOf(source, i, j);
}

std::string firstMismatch;  // described by PictureMismatches, for failure messages

// Number of pixels of picture `picture` in the rectangle that differ from the picture itself.
int PictureMismatches(int stage, int picture, int32_t left, int32_t top, int32_t right, int32_t bottom,
                      bool darkened = false) {
    int mismatches = 0;
    for (int32_t y = std::max(top, PICTURE_Y); y < std::min(bottom, PICTURE_Y + PICTURE_SIZE); ++y) {
        for (int32_t x = std::max(left, PICTURE_X[picture]);
             x < std::min(right, PICTURE_X[picture] + PICTURE_SIZE); ++x) {
            Rgb expected = ExpectedPicturePixel(stage, picture, x, y);
            if (darkened) expected = Darkened(expected);
            if (!(Screen(x, y) == expected)) {
                if (mismatches == 0)
                    firstMismatch = "first at (" + std::to_string(x) + ", " + std::to_string(y) +
                                    "): expected " + ToString(expected) + ", got " + ToString(Screen(x, y));
                ++mismatches;
            }
        }
    }
    return mismatches;
}

void ExpectPicturesShown(int stage) {
    for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
        EXPECT_EQ(PictureMismatches(stage, picture, 0, 0, 640, 480), 0)
            << firstMismatch << "; stage " << stage << " picture " << picture
            << " is not the top-left 190 x 190 of slot " << PictureSlot(stage - 1, picture);
    }
}

void ExpectPictureAreasBlack() {
    for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture)
        EXPECT_EQ(MaxChannel(PICTURE_X[picture], PICTURE_Y, PICTURE_X[picture] + PICTURE_SIZE,
                             PICTURE_Y + PICTURE_SIZE),
                  0)
            << "picture " << picture << " should be black without picture files";
}

// Pixels of the mark's cell that differ from the picture under it (the mark is drawn in black).
int MarkPixels(int stage, int difference, int picture, bool darkened = false) {
    const MarkDef& mark = stageTable[stage - 1].differences[difference].marks[picture];
    return PictureMismatches(stage, picture, mark.markX, mark.markY, mark.markX + mark.markHeight,
                             mark.markY + mark.markHeight, darkened);
}

std::vector<Rgb> Region(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    std::vector<Rgb> pixels;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) pixels.push_back(Screen(x, y));
    return pixels;
}

// The screen under the three marks of a difference.
std::vector<Rgb> MarkCells(int stage, int difference) {
    std::vector<Rgb> pixels;
    for (const MarkDef& mark : stageTable[stage - 1].differences[difference].marks) {
        std::vector<Rgb> cell =
            Region(mark.markX, mark.markY, mark.markX + mark.markHeight, mark.markY + mark.markHeight);
        pixels.insert(pixels.end(), cell.begin(), cell.end());
    }
    return pixels;
}

// The remaining line's band on the screen.
std::vector<Rgb> RemainingLine() {
    return Region(130, 400, 640, 430);
}

void ExpectTitleButtons(int startGrey, int rulesGrey) {
    // Frames: corners and edges white, one pixel wide; outside them black.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{250, 280},
                                                        {389, 280},
                                                        {250, 329},
                                                        {389, 329},
                                                        {300, 280},
                                                        {250, 300},
                                                        {389, 300},
                                                        {300, 329},
                                                        {250, 350},
                                                        {389, 350},
                                                        {250, 399},
                                                        {389, 399}}) {
        EXPECT_EQ(Screen(x, y), WHITE) << "button frame at (" << x << ", " << y << ")";
    }
    for (auto [x, y] : std::vector<std::pair<int, int>>{
             {249, 300}, {390, 300}, {300, 279}, {300, 330}, {300, 349}, {300, 400}, {300, 340}}) {
        EXPECT_EQ(Screen(x, y), BLACK) << "outside the buttons at (" << x << ", " << y << ")";
    }
    // Interiors, away from the labels.
    for (auto [x, y] : std::vector<std::pair<int, int>>{{251, 281}, {255, 285}, {388, 328}, {385, 300}}) {
        EXPECT_EQ(Screen(x, y), Grey(uint8_t(startGrey))) << "start interior at (" << x << ", " << y << ")";
    }
    for (auto [x, y] : std::vector<std::pair<int, int>>{{251, 351}, {255, 355}, {388, 398}, {385, 370}}) {
        EXPECT_EQ(Screen(x, y), Grey(uint8_t(rulesGrey))) << "rules interior at (" << x << ", " << y << ")";
    }
}

// A position strictly inside a box: its centre.
std::pair<int32_t, int32_t> Centre(const HitBox& box) {
    return {(box.xLow + box.xHigh) / 2, (box.yLow + box.yHigh) / 2};
}

// Plays one stage from its first frame (already the next to run) to the end of its clear
// sequence. Leaves the game at the first frame of what follows, not yet drawn.
void PlayStage(int stage, bool withPictures) {
    SCOPED_TRACE("stage " + std::to_string(stage));
    const StageDef& def = stageTable[stage - 1];
    std::string found = "000";

    Step(0, 0, false);
    ASSERT_EQ(DumpState(), State(3, stage, 3, "000", 150, 150, 500));
    if (withPictures) {
        ExpectPicturesShown(stage);
    } else {
        ExpectPictureAreasBlack();
    }
    EXPECT_GT(CountScreen(250, 30, 640, 60, IsWhite), 0) << "heading";
    EXPECT_GT(CountScreen(130, 400, 640, 430, IsWhite), 0) << "remaining line";

    // A click on any of a box's four bounds counts for nothing.
    const HitBox& first = def.differences[0].boxes[1];
    auto [midX, midY] = Centre(first);
    for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{
             {first.xLow, midY}, {first.xHigh, midY}, {midX, first.yLow}, {midX, first.yHigh}}) {
        Replay(Click(x, y));
        EXPECT_EQ(DumpState(), State(3, stage, 3, "000", 150, 150, 500))
            << "click on a bound (" << x << ", " << y << ")";
    }

    for (int difference = 0; difference < DIFFERENCES_PER_STAGE; ++difference) {
        SCOPED_TRACE("difference " + std::to_string(difference + 1));
        int picture = (stage + difference) % PICTURES_PER_STAGE;  // left, centre or right, varied
        auto [x, y] = Centre(def.differences[difference].boxes[picture]);
        std::vector<Rgb> lineBefore = RemainingLine();
        std::vector<Rgb> cellsBefore = MarkCells(stage, difference);
        int remainingBefore = gameState.remaining;

        Step(x, y, true);
        found[difference] = '1';
        if (difference < DIFFERENCES_PER_STAGE - 1) {
            // One click finds one difference; the frame of the click shows nothing new.
            EXPECT_EQ(DumpState(), State(3, stage, remainingBefore - 1, found.c_str(), 150, 150, 500));
            EXPECT_EQ(RemainingLine(), lineBefore) << "the count is drawn before the hit test";
            EXPECT_EQ(MarkCells(stage, difference), cellsBefore) << "marks drawn before the next frame";

            Step(x, y, false);
            EXPECT_NE(RemainingLine(), lineBefore) << "the lower count shows from the next frame";
            for (int p = 0; p < PICTURES_PER_STAGE; ++p) {
                if (withPictures) {
                    EXPECT_GT(MarkPixels(stage, difference, p), 0) << "no mark in picture " << p;
                }
            }

            // The found difference again, in the same picture and in another: nothing changes.
            std::string settled = DumpState();
            Replay(Click(x, y));
            auto [otherX, otherY] =
                Centre(def.differences[difference].boxes[(picture + 1) % PICTURES_PER_STAGE]);
            Replay(Click(otherX, otherY));
            EXPECT_EQ(DumpState(), settled) << "a found difference counted again";
            continue;
        }

        // The last find starts the clear sequence in the same frame (its frame 1): dimmed, the old
        // count still drawn, the text at 496.
        ASSERT_EQ(DumpState(), State(3, stage, 0, "111", 150, 150, 496));
        std::vector<Rgb> dimmedLine;
        for (const Rgb& c : lineBefore) dimmedLine.push_back(Darkened(c));
        EXPECT_EQ(RemainingLine(), dimmedLine) << "frame 1 of the clear shows the previous count, dimmed";
        EXPECT_LE(MaxChannel(0, 0, 640, 480), 105);

        Step(x, y, false);  // frame 2: the count 0 and all nine marks, dimmed
        EXPECT_NE(RemainingLine(), dimmedLine);
        EXPECT_EQ(MaxChannel(0, 0, 640, 480), 105) << "white shows as 105 while dimmed";
        EXPECT_GT(CountScreen(250, 30, 640, 60, [](const Rgb& c) { return c == Grey(105); }), 0) << "heading";
        EXPECT_EQ(Screen(210, 200), BLACK) << "black stays black";
        if (withPictures) {
            for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d)
                for (int p = 0; p < PICTURES_PER_STAGE; ++p)
                    EXPECT_GT(MarkPixels(stage, d, p, true), 0) << "difference " << d + 1 << " picture " << p;
            for (int p = 0; p < PICTURES_PER_STAGE; ++p)
                EXPECT_EQ(Screen(PICTURE_X[p] + 2, PICTURE_Y + 2),
                          Darkened(ExpectedPicturePixel(stage, p, PICTURE_X[p] + 2, PICTURE_Y + 2)));
        } else {
            ExpectPictureAreasBlack();
        }

        for (int frame = 3; frame <= 140; ++frame) {
            Step(x, y, false);
            if (frame == 60) {  // text at y 260, drawn after the dimming: full white
                EXPECT_GT(CountScreen(100, 260, 640, 310, IsWhite), 0) << "rising text at frame 60";
                EXPECT_EQ(CountScreen(0, 0, 640, 255, IsWhite), 0);
            }
        }
        ASSERT_EQ(DumpState(), State(3, stage, 0, "111", 150, 150, -60))
            << "frame 140 does not end the sequence";
        Step(x, y, false);  // frame 141
        if (stage < STAGE_COUNT) {
            EXPECT_EQ(DumpState(), State(3, stage + 1, 3, "000", 150, 150, 500));
        } else {
            EXPECT_EQ(DumpState(), State(4, STAGE_COUNT, 3, "000", 150, 150, 500));
        }
    }
}

void PlayTitleAndRules() {
    // Frame 1 loads and draws the title.
    EXPECT_EQ(Step(0, 0, false), 0);
    ASSERT_EQ(DumpState(), State(1, 1, 3, "000", 0, 0, 500));
    ExpectTitleButtons(0, 0);
    EXPECT_GT(CountScreen(140, 130, 640, 220, IsWhite), 0) << "title";
    EXPECT_GT(CountScreen(150, 140, 640, 220, [](const Rgb& c) { return c == Grey(100); }), 0)
        << "title shadow";

    // Edges of the buttons, each seen from outside both; the highlight is drawn a frame later.
    struct Edge {
        int32_t x, y;
        int start, rules;
    };
    for (const Edge& edge : std::vector<Edge>{{250, 300, 0, 0},
                                              {389, 300, 150, 0},
                                              {390, 300, 0, 0},
                                              {300, 280, 0, 0},
                                              {300, 281, 150, 0},
                                              {300, 329, 150, 0},
                                              {300, 330, 0, 0},
                                              {300, 350, 0, 0},
                                              {300, 351, 0, 150},
                                              {300, 399, 0, 150},
                                              {300, 400, 0, 0},
                                              {250, 375, 0, 0},
                                              {389, 375, 0, 150},
                                              {390, 375, 0, 0}}) {
        SCOPED_TRACE("pointer at (" + std::to_string(edge.x) + ", " + std::to_string(edge.y) + ")");
        Step(100, 100, false);
        Step(edge.x, edge.y, false);
        EXPECT_EQ(gameState.startHighlight, edge.start);
        EXPECT_EQ(gameState.rulesHighlight, edge.rules);
        ExpectTitleButtons(0, 0);  // this frame was drawn before the test
        Step(edge.x, edge.y, false);
        ExpectTitleButtons(edge.start, edge.rules);
    }

    // Leaving darkens one frame later.
    Step(389, 300, false);
    Step(390, 300, false);
    ExpectTitleButtons(150, 0);
    Step(390, 300, false);
    ExpectTitleButtons(0, 0);

    // A click on the rules button opens the rules page from the next frame on.
    Step(300, 375, false);
    Step(300, 375, true);
    EXPECT_EQ(DumpState(), State(2, 1, 3, "000", 0, 150, 500));
    ExpectTitleButtons(0, 150);
    Step(300, 375, false);
    EXPECT_EQ(Screen(250, 280), BLACK) << "no button on the rules page";
    EXPECT_GT(CountScreen(250, 70, 640, 120, IsWhite), 0) << "rules heading";

    // A click over where the start button was returns to the title and presses nothing there;
    // the first title frame shows the highlights as they were left.
    Step(300, 300, false);
    Step(300, 300, true);
    EXPECT_EQ(DumpState(), State(1, 1, 3, "000", 0, 150, 500));
    Step(300, 300, true);
    ExpectTitleButtons(0, 150);
    EXPECT_EQ(DumpState(), State(1, 1, 3, "000", 150, 150, 500)) << "the held button is no new click";
    Step(300, 300, false);
    ExpectTitleButtons(150, 150);

    // The start click.
    Step(300, 300, true);
    EXPECT_EQ(DumpState(), State(3, 1, 3, "000", 150, 150, 500));
}

void PlayEnding() {
    SCOPED_TRACE("ending");
    for (int frame = 1; frame <= 575; ++frame) {
        ASSERT_EQ(Step(300, 300, frame % 7 == 0), 0) << "ending frame " << frame;
        if (frame == 1) {
            EXPECT_EQ(MaxChannel(0, 0, 640, 480), 0) << "the roll starts below the window";
        }
        if (frame <= 550) {
            ASSERT_EQ(gameState.creditsY, 500 - 3 * frame) << "ending frame " << frame;
            ASSERT_EQ(gameState.endFrames, 0);
        } else {
            ASSERT_EQ(gameState.creditsY, -1150);
            ASSERT_EQ(gameState.endFrames, frame - 550);
        }
    }
    EXPECT_EQ(Step(300, 300, false), 1) << "frame 576 asks to close";
    EXPECT_EQ(DumpState(), State(4, STAGE_COUNT, 3, "000", 150, 150, 500, -1150, 26));
    // Only "完" at (290, 200) is left inside the window.
    EXPECT_GT(CountScreen(290, 200, 350, 260, IsWhite), 0);
    EXPECT_EQ(CountScreen(0, 0, 640, 480, IsNotBlack), CountScreen(290, 200, 350, 260, IsNotBlack));
}

}  // namespace

TEST(Playthrough, FromTheFirstFrameToTheCloseWithPictures) {
    TemporaryWorkingDirectory folder;
    WriteAllFixtures();
    ResetProgram();
    ASSERT_EQ(canvases[BACK_BUFFER].width, 640);
    // Drawing positions survive re-creation; the loading copies each picture to (0, 0) anyway.
    for (Canvas& canvas : canvases) canvas.MoveTo(7, 9);

    PlayTitleAndRules();
    ASSERT_FALSE(HasFatalFailure());
    // The loading gave every slot its size and each picture its own pixels.
    EXPECT_EQ(canvases[BACK_BUFFER].width, 2000);
    for (int slot = 0; slot < CANVAS_COUNT; ++slot) {
        bool picture = slot >= FIRST_PICTURE_SLOT && slot < FIRST_PICTURE_SLOT + PICTURE_COUNT;
        EXPECT_EQ(canvases[slot].width, picture ? FixtureWidth(slot) : 2000) << "slot " << slot;
        EXPECT_EQ(canvases[slot].height, picture ? FixtureHeight(slot) : 480) << "slot " << slot;
        if (picture) {
            int32_t w = FixtureWidth(slot), h = FixtureHeight(slot);
            for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{
                     {0, 0}, {w - 1, 0}, {0, h - 1}, {w - 1, h - 1}, {w / 2, h / 3}})
                EXPECT_EQ(PixelOf(canvases[slot], x, y), FixtureColour(slot, x, y)) << "slot " << slot;
        }
    }

    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        PlayStage(stage, true);
        ASSERT_FALSE(HasFatalFailure());
    }
    PlayEnding();
}

TEST(Playthrough, WithoutPictureFilesThePictureAreasStayBlack) {
    TemporaryWorkingDirectory folder;  // empty: no picture is found
    ResetProgram();
    PlayTitleAndRules();
    ASSERT_FALSE(HasFatalFailure());
    for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + PICTURE_COUNT; ++slot) {
        EXPECT_EQ(canvases[slot].width, 2000) << "slot " << slot;
        EXPECT_EQ(canvases[slot].height, 480) << "slot " << slot;
    }
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        PlayStage(stage, false);
        ASSERT_FALSE(HasFatalFailure());
    }
    PlayEnding();
}

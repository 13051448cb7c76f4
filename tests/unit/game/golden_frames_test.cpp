// tests/unit/game/golden_frames_test.cpp -- the whole game played with its own pictures, and the
// back buffer at the moments that show every drawn element compared with committed references
//
// The references are tests/golden/<moment>.png, the left 640 x 480 of the back buffer. They are
// written only by scripts/update-references.sh (which sets GOLDEN_FRAMES_UPDATE); a test run
// compares pixel for pixel and, for a moment that differs, writes <moment>-actual.png and
// <moment>-diff.png (the differing pixels in red) beside the reference (tests/lib/png_image.h).
#include "game_harness.h"
#include "tests/lib/png_image.h"
#include "tests/lib/stage_points.h"


#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace game_test;

namespace {

const std::filesystem::path GOLDEN_DIR = std::filesystem::path(SOURCE_DIR) / "tests" / "golden";

// The window's part of the back buffer, rows top-down, red, green, blue.
test_pictures::Picture Frame() {
    test_pictures::Picture frame{SCREEN_WIDTH, SCREEN_HEIGHT, {}};
    frame.pixels.reserve(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3);
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
            Rgb p = Screen(x, y);
            frame.pixels.insert(frame.pixels.end(), {p.red, p.green, p.blue});
        }
    }
    return frame;
}

bool Updating() {
    const char* update = std::getenv("GOLDEN_FRAMES_UPDATE");
    return update && *update && std::strcmp(update, "0") != 0;
}

// Compares the back buffer with the reference of this moment (or, when updating, writes it).
void ExpectGolden(const std::string& moment) {
    SCOPED_TRACE(moment);
    test_pictures::Picture frame = Frame();
    const std::string base = (GOLDEN_DIR / moment).string();
    const std::string reference = base + ".png";
    const std::string actual = test_pictures::ActualPath(base);
    const std::string diff = test_pictures::DiffPath(base);
    std::error_code ignored;
    std::filesystem::remove(actual, ignored);
    std::filesystem::remove(diff, ignored);
    if (Updating()) {
        std::filesystem::create_directories(GOLDEN_DIR);
        EXPECT_TRUE(test_pictures::WritePng(reference, frame)) << "cannot write " << reference;
        return;
    }
    std::string error;
    test_pictures::Picture expected;
    ASSERT_TRUE(test_pictures::ReadPng(reference, &expected, &error))
        << error << " (scripts/update-references.sh writes the references)";
    ASSERT_TRUE(expected.width == SCREEN_WIDTH && expected.height == SCREEN_HEIGHT) << reference << " is not 640 x 480";
    test_pictures::Difference found = test_pictures::Compare(expected, frame);
    if (found.pixels == 0) return;
    test_pictures::WritePng(actual, frame);
    test_pictures::WritePng(diff, found.diff);
    const uint8_t* want = expected.At(found.firstX, found.firstY);
    const uint8_t* got = frame.At(found.firstX, found.firstY);
    ADD_FAILURE() << found.pixels << " pixels differ from " << reference << ", the first at (" << found.firstX << ", "
                  << found.firstY << "): expected " << int(want[0]) << "," << int(want[1]) << "," << int(want[2])
                  << ", got " << int(got[0]) << "," << int(got[1]) << "," << int(got[2]) << "; see " << diff
                  << " and " << actual;
}

// The game's own pictures are in the working directory while the game runs.
class InAssets {
public:
    InAssets() : previous_(std::filesystem::current_path()) {
        std::filesystem::current_path(std::filesystem::path(SOURCE_DIR) / "assets");
    }
    ~InAssets() { std::filesystem::current_path(previous_); }

private:
    std::filesystem::path previous_;
};

void Frames(int count, int32_t x = 0, int32_t y = 0) {
    for (int i = 0; i < count; ++i) Step(x, y, false);
}

// Every drawn element appears in at least one of these frames: the title in its three states, the
// rules page, each stage bare, with two differences marked and with all three (the stage-clear
// dimming), the rising text at its start, middle and end, and the ending roll as it scrolls.
TEST(GoldenFrames, TheWholeGameLooksAsItsReferences) {
    InAssets assets;
    ResetProgram();

    Step(0, 0, false);   // loads the pictures and draws the title
    ExpectGolden("title");
    Frames(2, START_AT.x, START_AT.y);   // the pointer on "スタート": lit from the frame after
    ExpectGolden("title-start-lit");
    Frames(1, 0, 0);
    Frames(2, RULES_AT.x, RULES_AT.y);
    ExpectGolden("title-rules-lit");
    Step(RULES_AT.x, RULES_AT.y, true);   // to the rules page
    Step(RULES_AT.x, RULES_AT.y, false);
    ExpectGolden("rules");
    Step(10, 10, true);   // back to the title, then start
    Frames(3, START_AT.x, START_AT.y);
    Step(START_AT.x, START_AT.y, true);
    Step(START_AT.x, START_AT.y, false);

    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        std::string name = "stage-" + std::to_string(stage);
        ExpectGolden(name);
        for (int difference = 0; difference < 2; ++difference) {
            stage_points::Point click = stage_points::ClickPoint(stage - 1, difference);
            Step(click.x, click.y, true);
            Step(click.x, click.y, false);
        }
        ExpectGolden(name + "-two-marks");
        stage_points::Point last = stage_points::ClickPoint(stage - 1, 2);
        Step(last.x, last.y, true);   // frame 1 of the stage clear
        if (stage == 1) ExpectGolden("stage-1-clear-start");
        Step(last.x, last.y, false);   // frame 2: all three marks, dimmed
        ExpectGolden(name + "-all-marks");
        if (stage == 1) {
            Frames(68);   // frame 70: the text halfway up
            ExpectGolden("stage-1-clear-middle");
            Frames(71);   // frame 141, the last
            ExpectGolden("stage-1-clear-last");
        } else {
            Frames(139);
        }
        Step(0, 0, false);   // the next stage's first frame, or the ending's
    }

    // The ending: frame 1 is drawn by the step above with the roll at 500 (below the window).
    struct Scroll {
        int frame;
        const char* name;
    } scrolls[] = {{8, "ending-first-line"}, {100, "ending-text"}, {200, "ending-staff"},
                   {300, "ending-staff-leaving"}, {450, "ending-between"}, {500, "ending-final-mark-rising"}};
    int frame = 1;
    for (const Scroll& scroll : scrolls) {
        Frames(scroll.frame - frame);
        frame = scroll.frame;
        ExpectGolden(scroll.name);
    }
    Frames(575 - frame);
    EXPECT_EQ(Step(0, 0, false), 1) << "the 576th ending frame closes the game";
    ExpectGolden("ending-final");
}

}  // namespace

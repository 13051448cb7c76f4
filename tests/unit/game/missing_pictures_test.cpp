// tests/unit/game/missing_pictures_test.cpp -- the one line on standard error when pictures are
// missing: how many and where, once at the loading, and nothing when all are there

#include "game_harness.h"

#include <fstream>
#include <string>

using namespace game_test;

namespace {

// Standard error of the first frame and of the frames after it.
struct Output {
    std::string firstFrame;
    std::string laterFrames;
};

Output RunFrames() {
    ResetProgram();
    ::testing::internal::CaptureStderr();
    Step(0, 0, false);
    Output out;
    out.firstFrame = ::testing::internal::GetCapturedStderr();
    ::testing::internal::CaptureStderr();
    for (int frame = 0; frame < 5; ++frame) Step(START_AT.x, START_AT.y, frame == 2);  // on to stage play, too
    out.laterFrames = ::testing::internal::GetCapturedStderr();
    return out;
}

std::string Expected(int missing, const TemporaryWorkingDirectory& folder) {
    return "nubirateo: " + std::to_string(missing) + " of " + std::to_string(PICTURE_COUNT) +
           " pictures not found or unreadable in " + folder.path().string() +
           " (start the game in the folder that holds " + PictureFile(FIRST_PICTURE_SLOT) + " ... " +
           PictureFile(FIRST_PICTURE_SLOT + PICTURE_COUNT - 1) + ")\n";
}

TEST(MissingPictures, OneLineCountsThemAndNamesTheFolder) {
    struct Case {
        const char* name;
        int present;         // fixtures written for the first `present` slots
        bool brokenFirst;    // slot 1 is there but no picture
    };
    const Case cases[] = {{"none there", 0, false},
                          {"all but one there", PICTURE_COUNT - 1, false},
                          {"one unreadable", PICTURE_COUNT, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryWorkingDirectory folder;
        for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + c.present; ++slot)
            WriteFixtureBmp(PictureFile(slot), slot, 200, 200);
        if (c.brokenFirst)
            std::ofstream(PictureFile(FIRST_PICTURE_SLOT), std::ios::binary | std::ios::trunc) << "BM not a picture";
        int missing = PICTURE_COUNT - c.present + (c.brokenFirst ? 1 : 0);
        Output out = RunFrames();
        EXPECT_EQ(out.firstFrame, Expected(missing, folder));
        EXPECT_EQ(out.laterFrames, "") << "said once, at the loading";
    }
}

TEST(MissingPictures, NothingIsSaidWhenAllAreThere) {
    TemporaryWorkingDirectory folder;
    WriteAllFixtures();
    Output out = RunFrames();
    EXPECT_EQ(out.firstFrame, "");
    EXPECT_EQ(out.laterFrames, "");
}

TEST(MissingPictures, AFolderNameCannotBreakTheLine) {
    TemporaryWorkingDirectory folder;
    std::filesystem::path odd = folder.path() / "line\nbreak\x1b[31m";
    std::filesystem::create_directory(odd);
    std::filesystem::current_path(odd);
    Output out = RunFrames();
    std::filesystem::current_path(folder.path());
    EXPECT_NE(out.firstFrame.find("/line?break?[31m ("), std::string::npos) << out.firstFrame;
    EXPECT_EQ(out.firstFrame.find('\n'), out.firstFrame.size() - 1) << "one line";
}

}  // namespace

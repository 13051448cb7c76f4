// tests/lib/stage_points.cpp -- prints the game's stage table as the test scripts need it
//
// usage: stage_points clicks     one line a stage: "x y x y x y", the click point of each difference
//        stage_points pictures   one line a picture file, in slot order ("1-c.bmp" first)
//        stage_points buttons    one line a title button: "start x y", "rules x y", its click point
// The shell and Python drivers read these instead of keeping tables of their own, so a new stage
// reaches them through the game's table alone.
#include <cstdio>
#include <cstring>

#include "tests/lib/stage_points.h"

namespace {

void PrintClicks() {
    for (int stage = 0; stage < STAGE_COUNT; ++stage) {
        for (int difference = 0; difference < DIFFERENCES_PER_STAGE; ++difference) {
            stage_points::Point point = stage_points::ClickPoint(stage, difference);
            std::printf("%s%d %d", difference == 0 ? "" : " ", point.x, point.y);
        }
        std::printf("\n");
    }
}

void PrintPictures() {
    for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + PICTURE_COUNT; ++slot)
        std::printf("%s\n", PictureFileOfSlot(slot).text);
}

void PrintButtons() {
    std::printf("start %d %d\n", stage_points::START_POINT.x, stage_points::START_POINT.y);
    std::printf("rules %d %d\n", stage_points::RULES_POINT.x, stage_points::RULES_POINT.y);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "clicks") == 0) {
        PrintClicks();
    } else if (argc == 2 && std::strcmp(argv[1], "pictures") == 0) {
        PrintPictures();
    } else if (argc == 2 && std::strcmp(argv[1], "buttons") == 0) {
        PrintButtons();
    } else {
        std::fprintf(stderr, "usage: stage_points clicks | pictures | buttons\n");
        return 2;
    }
    return std::ferror(stdout) ? 1 : 0;
}

// tests/unit/artwork/pictures_test.cpp -- the stage pictures agree with the stage table
//
// The committed pictures are read the way the game reads them (LoadPictures from assets/, then
// the canvases of the table's picture slots), and checked against the hit boxes the game holds:
// the three pictures of a stage are identical outside the boxes, and inside each picture's own
// box of a difference they differ visibly from the other two. When the SVG sources can be
// rendered here, the render must also reproduce the committed files byte for byte, and so must
// the icon's.
#include "canvas/canvas.h"
#include "game/game_state.h"
#include "game/stage_table.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const char* const PICTURE_NAMES[PICTURES_PER_STAGE] = {"left", "centre", "right"};
const char PICTURE_LETTERS[PICTURES_PER_STAGE] = {'l', 'c', 'r'};

// A visible difference: some channel differs by at least this much ...
constexpr int VISIBLE_STEP = 48;
// ... in at least this share of the box's pixels.
constexpr double VISIBLE_SHARE = 0.15;
// The black marks must stay legible: the mean grey level under a mark's cell is at least this.
constexpr double MARK_MIN_MEAN_GREY = 140.0;

struct Rgb {
    int red, green, blue;
    bool operator==(const Rgb&) const = default;
};

// Pixel (x, y) of a loaded picture, origin top left; canvases are bottom-up 24-bit DIBs.
Rgb PictureRgb(const Canvas& canvas, int x, int y) {
    const uint8_t* p = canvas.bits + size_t(canvas.height - 1 - y) * RowLength(canvas.width) + 3 * x;
    return {p[2], p[1], p[0]};
}

bool VisiblyDifferent(const Rgb& a, const Rgb& b) {
    return std::abs(a.red - b.red) >= VISIBLE_STEP || std::abs(a.green - b.green) >= VISIBLE_STEP ||
           std::abs(a.blue - b.blue) >= VISIBLE_STEP;
}

// A hit box moved into picture coordinates, as the inclusive pixel range it covers.
struct PixelRange {
    int left, top, right, bottom;
    bool Contains(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
    int Area() const { return (right - left + 1) * (bottom - top + 1); }
};

PixelRange InPicture(const HitBox& box, int picture) {
    return {box.xLow + 1 - PICTURE_X[picture], box.yLow + 1 - PICTURE_Y, box.xHigh - 1 - PICTURE_X[picture],
            box.yHigh - 1 - PICTURE_Y};
}

std::string FileName(int stage, int picture) {
    return std::to_string(stage) + "-" + PICTURE_LETTERS[picture] + ".bmp";
}

std::string AssetsDir() {
    return SOURCE_DIR "/assets";
}

// Loads the pictures once for all tests, with assets/ as the working directory as in play.
class StagePictures : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        fs::path before = fs::current_path();
        fs::current_path(AssetsDir());
        LoadPictures();
        fs::current_path(before);
    }
    static void TearDownTestSuite() {
        for (Canvas& canvas : canvases) canvas.Release();
    }
    static const Canvas& Picture(int stage, int picture) {
        return canvases[PictureSlot(stage - 1, picture)];
    }
};

TEST_F(StagePictures, EveryFileLoadsAsABitmapOfAtLeastThePictureSize) {
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
            std::string path = AssetsDir() + "/" + FileName(stage, picture);
            SCOPED_TRACE(path);
            HBITMAP bitmap = static_cast<HBITMAP>(
                LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
            ASSERT_NE(bitmap, nullptr) << "does not load";
            BITMAP description = {};
            EXPECT_EQ(GetObjectA(bitmap, sizeof description, &description), int(sizeof description));
            EXPECT_GE(description.bmWidth, PICTURE_SIZE);
            EXPECT_GE(description.bmHeight, PICTURE_SIZE);
            DeleteObject(bitmap);
            // LoadPictures left it in its slot at the file's own size, not the 2000 x 480 of a miss.
            const Canvas& canvas = Picture(stage, picture);
            EXPECT_EQ(canvas.width, description.bmWidth);
            EXPECT_EQ(canvas.height, description.bmHeight);
        }
    }
}

TEST_F(StagePictures, ThreePicturesOfAStageAreIdenticalOutsideTheHitBoxes) {
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        const StageDef& def = stageTable[stage - 1];
        std::vector<PixelRange> boxes;
        for (const DifferenceDef& difference : def.differences)
            for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture)
                boxes.push_back(InPicture(difference.boxes[picture], picture));
        int differing[PICTURES_PER_STAGE] = {};   // against the centre picture
        int firstX = -1, firstY = -1;
        for (int y = 0; y < PICTURE_SIZE; ++y) {
            for (int x = 0; x < PICTURE_SIZE; ++x) {
                if (std::any_of(boxes.begin(), boxes.end(), [&](const PixelRange& b) { return b.Contains(x, y); }))
                    continue;
                Rgb centre = PictureRgb(Picture(stage, 1), x, y);
                for (int picture : {0, 2}) {
                    if (PictureRgb(Picture(stage, picture), x, y) == centre) continue;
                    if (firstX < 0) firstX = x, firstY = y;
                    ++differing[picture];
                }
            }
        }
        EXPECT_EQ(differing[0] + differing[2], 0)
            << "stage " << stage << ": outside the hit boxes the left picture differs from the centre one in "
            << differing[0] << " pixels and the right one in " << differing[2] << " (first at picture x "
            << firstX << ", y " << firstY << ")";
    }
}

TEST_F(StagePictures, EachPicturesOwnBoxDiffersVisiblyFromTheOtherTwo) {
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        const StageDef& def = stageTable[stage - 1];
        for (int k = 0; k < DIFFERENCES_PER_STAGE; ++k) {
            for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
                PixelRange box = InPicture(def.differences[k].boxes[picture], picture);
                for (int other = 0; other < PICTURES_PER_STAGE; ++other) {
                    if (other == picture) continue;
                    int visible = 0;
                    for (int y = box.top; y <= box.bottom; ++y)
                        for (int x = box.left; x <= box.right; ++x)
                            visible += VisiblyDifferent(PictureRgb(Picture(stage, picture), x, y),
                                                        PictureRgb(Picture(stage, other), x, y));
                    EXPECT_GE(visible, VISIBLE_SHARE * box.Area())
                        << "stage " << stage << ", difference " << k + 1 << ", " << PICTURE_NAMES[picture]
                        << " picture's box: only " << visible << " of its " << box.Area()
                        << " pixels differ visibly from the " << PICTURE_NAMES[other] << " picture";
                }
            }
        }
    }
}

TEST_F(StagePictures, MarksFallOnLightEnoughGround) {
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        const StageDef& def = stageTable[stage - 1];
        for (int k = 0; k < DIFFERENCES_PER_STAGE; ++k) {
            for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture) {
                const MarkDef& mark = def.differences[k].marks[picture];
                // The mark's square cell, cut to the part of the picture that play shows.
                int left = std::max(0, mark.markX - PICTURE_X[picture]);
                int top = std::max(0, mark.markY - PICTURE_Y);
                int right = std::min(PICTURE_SIZE, mark.markX - PICTURE_X[picture] + mark.markHeight);
                int bottom = std::min(PICTURE_SIZE, mark.markY - PICTURE_Y + mark.markHeight);
                double sum = 0;
                for (int y = top; y < bottom; ++y) {
                    for (int x = left; x < right; ++x) {
                        Rgb p = PictureRgb(Picture(stage, picture), x, y);
                        sum += 0.299 * p.red + 0.587 * p.green + 0.114 * p.blue;
                    }
                }
                double mean = sum / ((right - left) * (bottom - top));
                EXPECT_GE(mean, MARK_MIN_MEAN_GREY)
                    << "stage " << stage << ", difference " << k + 1 << ", " << PICTURE_NAMES[picture]
                    << " picture: the ground under the mark is too dark for a black mark (mean grey " << mean
                    << ")";
            }
        }
    }
}

bool ToolPresent(const char* tool) {
    std::string command = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::vector<char> FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What scripts/render-pictures.sh writes besides the stage pictures: the icon at each size the
// desktop themes use, and the Windows icon made of them.
const char* const ICON_FILES[] = {"icon-16.png", "icon-32.png",  "icon-48.png", "icon-64.png",
                                  "icon-128.png", "icon-256.png", "icon.ico"};

// Compares a freshly rendered file with the committed one of the same name.
void ExpectSameBytes(const fs::path& fresh_dir, const std::string& name, const std::string& what) {
    std::vector<char> fresh = FileBytes(fresh_dir / name);
    std::vector<char> committed = FileBytes(fs::path(AssetsDir()) / name);
    size_t differing = 0;
    for (size_t i = 0; i < std::min(fresh.size(), committed.size()); ++i)
        differing += fresh[i] != committed[i];
    EXPECT_TRUE(fresh.size() == committed.size() && differing == 0)
        << what << " (" << name << "): rendered afresh it has " << fresh.size() << " bytes, the committed file "
        << committed.size() << ", and " << differing
        << " of the common bytes differ; run scripts/render-pictures.sh and commit the result";
}

TEST(StagePictureSources, RenderAfreshToTheCommittedFiles) {
    if (!ToolPresent("rsvg-convert") || !ToolPresent("convert") || !ToolPresent("icotool"))
        GTEST_SKIP() << "rsvg-convert, convert or icotool not installed: the pictures are not rendered afresh";
    char pattern[] = "/tmp/stage-pictures-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    fs::path out = pattern;
    std::string command = "bash '" SOURCE_DIR "/scripts/render-pictures.sh' '" + out.string() + "' >/dev/null";
    int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "scripts/render-pictures.sh failed";
    if (status == 0) {
        for (int stage = 1; stage <= STAGE_COUNT; ++stage)
            for (int picture = 0; picture < PICTURES_PER_STAGE; ++picture)
                ExpectSameBytes(out, FileName(stage, picture),
                                "stage " + std::to_string(stage) + ", " + PICTURE_NAMES[picture] + " picture");
        for (const char* name : ICON_FILES) ExpectSameBytes(out, name, "the icon");
    }
    fs::remove_all(out);
}

}  // namespace

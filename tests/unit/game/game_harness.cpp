// tests/unit/game/game_harness.cpp -- the frame driver for the game's tests, fixtures and dumps
#include "game_harness.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace game_test {

std::string ToString(const Rgb& colour) {
    std::ostringstream out;
    out << "(" << int(colour.red) << ", " << int(colour.green) << ", " << int(colour.blue) << ")";
    return out.str();
}

int Step(int32_t x, int32_t y, bool down, uint32_t otherKeys) {
    // The old sample has to move to keysBefore before keysNow is overwritten, or the two would be
    // equal and no press would ever look new. Two steps in a row with the button down therefore
    // make one press, not two.
    keysBefore = keysNow;
    keysNow = (down ? INPUT_LBUTTON : 0) | otherKeys;
    mouseX = x;
    mouseY = y;
    return GameFrame();
}

int Step(const FrameInput& input) {
    // Leaves otherKeys at 0, so any other key held in the previous frame counts as released.
    return Step(input.x, input.y, input.down);
}

int Replay(const std::vector<FrameInput>& frames) {
    // An empty list runs no frame and returns 0. A nonzero result does not stop the loop, and a
    // later frame's result replaces it.
    int result = 0;
    for (const FrameInput& frame : frames) result = Step(frame);
    return result;
}

std::vector<FrameInput> Click(int32_t x, int32_t y) {
    // The closing up frame lets a following click at any place count as a new press.
    return {{x, y, true}, {x, y, false}};
}

std::vector<FrameInput> Hold(int32_t x, int32_t y, bool down, int frames) {
    return std::vector<FrameInput>(frames, FrameInput{x, y, down});
}

std::string DumpState() {
    // The State function in playthrough_test.cpp builds this same line by hand, so field names,
    // order and spacing must change in both places together.
    std::ostringstream out;
    out << "mode=" << gameState.mode << " stage=" << gameState.stage << " remaining=" << gameState.remaining
        << " found=" << gameState.found[0] << gameState.found[1] << gameState.found[2]
        << " start=" << gameState.startHighlight << " rules=" << gameState.rulesHighlight
        << " clearTextY=" << gameState.clearTextY << " creditsY=" << gameState.creditsY
        << " endFrames=" << gameState.endFrames << " loadPending=" << gameState.loadPending;
    return out.str();
}

Rgb PixelOf(const Canvas& canvas, int32_t x, int32_t y) {
    EXPECT_TRUE(canvas.bits != nullptr && x >= 0 && y >= 0 && x < canvas.width && y < canvas.height)
        << "pixel (" << x << ", " << y << ") outside a " << canvas.width << " x " << canvas.height
        << " canvas";
    // EXPECT_TRUE records a failure but does not return, so the bounds are tested again here to
    // keep the read below inside the canvas. The caller then gets black.
    if (canvas.bits == nullptr || x < 0 || y < 0 || x >= canvas.width || y >= canvas.height) return {};
    // Rows lie bottom-up in memory: with a height of 480, y = 0 is row 479 and y = 479 is row 0.
    const uint8_t* pixel =
        canvas.bits + static_cast<ptrdiff_t>(canvas.height - 1 - y) * RowLength(canvas.width) + 3 * x;
    // The bytes are stored blue, green, red.
    return {pixel[2], pixel[1], pixel[0]};
}

int CountScreen(int32_t left, int32_t top, int32_t right, int32_t bottom,
                const std::function<bool(const Rgb&)>& test) {
    int count = 0;
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x)
            if (test(Screen(x, y))) ++count;
    return count;
}

int MaxChannel(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    int most = 0;
    // Borrows CountScreen's walk to visit the pixels; the test returns false because the count is
    // not used. An empty region leaves the result at 0.
    CountScreen(left, top, right, bottom, [&](const Rgb& c) {
        most = std::max({most, int(c.red), int(c.green), int(c.blue)});
        return false;
    });
    return most;
}

Rgb FixtureColour(int slot, int32_t x, int32_t y) {
    // For coordinates from 0 up, each remainder is 0 to 189, so channels stay within 60 to 249 and
    // fit a byte. Slot 1 at (0, 0) gives (73, 89, 101).
    return {uint8_t(60 + (x * 7 + slot * 13) % 190), uint8_t(60 + (y * 5 + slot * 29) % 190),
            uint8_t(60 + ((x + y) * 3 + slot * 41) % 190)};
}

namespace {

// Low byte first, as the BMP format requires: 40 becomes the bytes 40, 0.
void Put16(std::string& out, uint32_t v) {
    out += char(v & 0xff);
    out += char((v >> 8) & 0xff);
}
void Put32(std::string& out, uint32_t v) {
    Put16(out, v & 0xffff);
    Put16(out, v >> 16);
}

}  // namespace

void WriteFixtureBmp(const std::filesystem::path& file, int slot, int32_t width, int32_t height) {
    // Rounds each row up to a multiple of 4 bytes: a width of 5 needs 15 bytes and takes 16.
    uint32_t rowLength = (uint32_t(width) * 3 + 3) & ~3u;
    uint32_t imageSize = rowLength * uint32_t(height);
    std::string data;
    data += "BM";
    // The whole file's size; a 200 x 200 picture has 120000 bytes of pixels and 120054 in all.
    Put32(data, 14 + 40 + imageSize);
    Put32(data, 0);
    Put32(data, 14 + 40);
    Put32(data, 40);
    Put32(data, uint32_t(width));
    Put32(data, uint32_t(height));  // positive: bottom-up rows
    Put16(data, 1);
    Put16(data, 24);
    Put32(data, 0);  // BI_RGB
    Put32(data, imageSize);
    Put32(data, 2835);
    Put32(data, 2835);
    Put32(data, 0);
    Put32(data, 0);
    // The bottom row is written first, but its colours are computed with y counted from the top,
    // so PixelOf on the loaded picture matches FixtureColour at the same (x, y).
    for (int32_t row = height - 1; row >= 0; --row) {
        std::string line;
        for (int32_t x = 0; x < width; ++x) {
            Rgb c = FixtureColour(slot, x, row);
            line += char(c.blue);
            line += char(c.green);
            line += char(c.red);
        }
        line.resize(rowLength, '\0');
        data += line;
    }
    std::ofstream(file, std::ios::binary).write(data.data(), std::streamsize(data.size()));
}

std::string PictureFile(int slot) {
    return PictureFileOfSlot(slot).text;
}

TemporaryWorkingDirectory::TemporaryWorkingDirectory() {
    previous_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "game-test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern holds the real folder name afterwards.
    char* made = mkdtemp(pattern.data());
    EXPECT_NE(made, nullptr) << "cannot make a temporary folder";
    path_ = pattern;
    std::filesystem::current_path(path_);
}

TemporaryWorkingDirectory::~TemporaryWorkingDirectory() {
    // Leaves the folder before deleting it. The error_code overload below keeps a failed removal
    // from throwing out of the destructor.
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

int32_t FixtureWidth(int slot) {
    return slot == 1 ? 300 : slot == 3 ? 180 : 200;
}
int32_t FixtureHeight(int slot) {
    return slot == 1 ? 260 : slot == 3 ? 150 : 200;
}

void WriteAllFixtures() {
    // The names are relative, so a TemporaryWorkingDirectory should be alive here, and this must
    // run before the first frame, which loads the pictures.
    for (int slot = FIRST_PICTURE_SLOT; slot < FIRST_PICTURE_SLOT + PICTURE_COUNT; ++slot)
        WriteFixtureBmp(PictureFile(slot), slot, FixtureWidth(slot), FixtureHeight(slot));
}

}  // namespace game_test

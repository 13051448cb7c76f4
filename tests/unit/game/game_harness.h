// tests/unit/game/game_harness.h -- drives GameFrame frame by frame with recorded input
//
// Input is fed as PollInput would feed it (keysBefore = keysNow, then the new sample), so the
// game computes its own new presses. Picture fixtures are small .bmp files written by the tests
// into a temporary folder that becomes the working directory while a test runs.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "game/game_state.h"
#include "shell/shell.h"
#include "tests/lib/program_reset.h"
#include "tests/lib/stage_points.h"

// Where the tests press the title's buttons: their centres, as every driver does.
constexpr stage_points::Point START_AT = stage_points::START_POINT;
constexpr stage_points::Point RULES_AT = stage_points::RULES_POINT;

namespace game_test {

// One frame of recorded input: the pointer position and whether the left button is down.
struct FrameInput {
    int32_t x;
    int32_t y;
    bool down;
};

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb BLACK = {0, 0, 0};
constexpr Rgb WHITE = {255, 255, 255};
inline bool IsWhite(const Rgb& c) { return c == WHITE; }

std::string ToString(const Rgb& colour);

// ResetProgram() (tests/lib/program_reset.h) puts the program into its state before the first
// frame.

// Runs one frame with this input and returns GameFrame's result.
int Step(int32_t x, int32_t y, bool down, uint32_t otherKeys = 0);
int Step(const FrameInput& input);
// Runs the frames in order; returns the last result.
int Replay(const std::vector<FrameInput>& frames);
// A click as a person makes it: down in one frame, up in the next, at the same place.
std::vector<FrameInput> Click(int32_t x, int32_t y);
// The pointer held still for a number of frames.
std::vector<FrameInput> Hold(int32_t x, int32_t y, bool down, int frames);

// The game state as one line of text, for checkpoints.
std::string DumpState();

// Pixel (x, y) of a canvas, read from its DIB memory.
Rgb PixelOf(const Canvas& canvas, int32_t x, int32_t y);
inline Rgb Screen(int32_t x, int32_t y) {
    return PixelOf(canvases[BACK_BUFFER], x, y);
}
inline Rgb Grey(uint8_t level) {
    return {level, level, level};
}

// Counts the back buffer's pixels in [left, right) x [top, bottom) for which the test holds.
int CountScreen(int32_t left, int32_t top, int32_t right, int32_t bottom,
                const std::function<bool(const Rgb&)>& test);
// Largest channel value in the region.
int MaxChannel(int32_t left, int32_t top, int32_t right, int32_t bottom);

// The colour of fixture picture `slot` at (x, y): never black in any channel, different per slot.
Rgb FixtureColour(int slot, int32_t x, int32_t y);
// Writes a 24-bit bottom-up .bmp of the given size with the fixture colours of `slot`.
void WriteFixtureBmp(const std::filesystem::path& file, int slot, int32_t width, int32_t height);

// File name of a picture slot (the game's own naming: "1-c.bmp" for the first).
std::string PictureFile(int slot);

// A fresh empty folder that is the working directory for the life of this object.
class TemporaryWorkingDirectory {
public:
    TemporaryWorkingDirectory();
    ~TemporaryWorkingDirectory();
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path previous_;
    std::filesystem::path path_;
};

// Sizes of the fixture pictures: most are 200 x 200; slot 1 is larger than what play shows and
// slot 3 smaller, to show that play takes the top-left 190 x 190 of whatever size there is.
int32_t FixtureWidth(int slot);
int32_t FixtureHeight(int slot);
// Writes a fixture for every picture slot into the working directory.
void WriteAllFixtures();

}  // namespace game_test

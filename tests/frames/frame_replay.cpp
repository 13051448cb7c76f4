// tests/frames/frame_replay.cpp -- replays a script of input at GameFrame level and hashes every frame
//
//     frame_replay SCRIPT ASSETS_DIR [FRAME OUT.ppm]
//
// One source for every build: on our layer (headless backend), in WebAssembly under node and
// against real GDI (MinGW-w64, under Wine). It reads SCRIPT (see playthrough.script for the
// commands), starts the program as window creation leaves it, runs the game in ASSETS_DIR (where
// it loads its pictures) one frame per script step, and prints one line a frame:
//
//     <frame> <hash of the shown 640 x 480> mode=<mode> stage=<stage>
//
// then "closed <frame>" when the game asked to close in the frame the script expected. With FRAME
// given, that frame is also written to OUT.ppm (binary PPM, top-down RGB). The hash is 64-bit
// FNV-1a over the shown area's rows from the top, blue-green-red, without row padding: not for
// security, only so that three builds' lists can be compared line by line. Exit 0 when the
// script ran to its end, 1 with a message on standard error otherwise.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "canvas/canvas.h"
#include "game/game_state.h"
#include "shell/shell.h"
#include "tests/lib/picture_names.h"
#include "tests/lib/program_reset.h"
#include "tests/lib/stage_points.h"

#if defined(__EMSCRIPTEN__)
#include <emscripten.h>
#endif

namespace {

// One frame of input, or the end of the script: run on until the game asks to close.
struct Frame {
    int32_t x = 0;
    int32_t y = 0;
    bool down = false;
    int line = 0;               // of the script, for messages
    int checkStage = 0;         // nonzero: the game must be playing this stage at this frame
    int closeWithin = 0;        // nonzero: repeat this input until the close, at most this often
};

struct Script {
    std::vector<Frame> frames;
    std::string error;          // empty when the script was read
};

int PictureIndex(const std::string& name) {
    for (int i = 0; i < PICTURES_PER_STAGE; ++i)
        if (name == PICTURE_NAMES[i]) return i;
    return -1;
}

// Reads a whole number in [low, high] from the line, or nothing.
std::optional<int> Number(std::istringstream& in, int low, int high) {
    long value;
    if (!(in >> value) || value < low || value > high) return std::nullopt;
    return int(value);
}

// Frames from a stage's last hit until the next stage (or the ending) is certainly on: the clear
// takes 141.
constexpr int DEFAULT_CLEAR_FRAMES = 150;

// Appends one command's frames; returns an error text, empty when the command is good.
// `lastStage` is the highest stage a hit has named so far.
std::string AddCommand(const std::string& command, std::istringstream& in, int line, Frame& last,
                       std::vector<Frame>& frames, int& lastStage) {
    auto put = [&](int32_t x, int32_t y, bool down, int count) {
        for (int i = 0; i < count; ++i) {
            last = Frame{x, y, down, line, 0, 0};
            frames.push_back(last);
        }
    };
    if (command == "move" || command == "press") {
        auto x = Number(in, -1000, 2000), y = Number(in, -1000, 2000);
        if (!x || !y) return "expected: " + command + " X Y [FRAMES]";
        in >> std::ws;
        auto count = in.eof() ? std::optional<int>(1) : Number(in, 1, 100000);
        if (!count) return "FRAMES must be 1 to 100000";
        put(*x, *y, command == "press", *count);
    } else if (command == "click") {
        auto x = Number(in, -1000, 2000), y = Number(in, -1000, 2000);
        if (!x || !y) return "expected: click X Y";
        put(*x, *y, true, 1);
        put(*x, *y, false, 1);
    } else if (command == "wait") {
        auto count = Number(in, 1, 100000);
        if (!count) return "expected: wait FRAMES (1 to 100000)";
        put(last.x, last.y, last.down, *count);
    } else if (command == "hit") {
        auto stage = Number(in, 1, STAGE_COUNT), difference = Number(in, 1, DIFFERENCES_PER_STAGE);
        std::string picture;
        in >> picture;
        if (!stage || !difference || PictureIndex(picture) < 0)
            return "expected: hit STAGE DIFFERENCE left|centre|right";
        // The box's centre, from the game's own table: the script says which box, not where.
        const HitBox& box = stageTable[*stage - 1].differences[*difference - 1].boxes[PictureIndex(picture)];
        put((box.xLow + box.xHigh) / 2, (box.yLow + box.yHigh) / 2, true, 1);
        frames.back().checkStage = *stage;
        put(last.x, last.y, false, 1);
        if (*stage > lastStage) lastStage = *stage;
    } else if (command == "other-stages") {
        // Each stage after the last one the script names: its differences hit in turn, in the
        // pictures the drivers click (tests/lib/stage_points.h), then its clear.
        for (int stage = lastStage + 1; stage <= STAGE_COUNT; ++stage) {
            for (int difference = 0; difference < DIFFERENCES_PER_STAGE; ++difference) {
                stage_points::Point point = stage_points::ClickPoint(stage - 1, difference);
                put(point.x, point.y, true, 1);
                frames.back().checkStage = stage;
                put(point.x, point.y, false, 1);
            }
            put(last.x, last.y, false, DEFAULT_CLEAR_FRAMES);
        }
        lastStage = STAGE_COUNT;
    } else if (command == "close-within") {
        auto count = Number(in, 1, 100000);
        if (!count) return "expected: close-within FRAMES (1 to 100000)";
        last.closeWithin = *count;
        last.line = line;
        frames.push_back(last);
        last.closeWithin = 0;
    } else {
        return "unknown command '" + command + "'";
    }
    std::string rest;
    if (in >> rest) return "unexpected '" + rest + "' after " + command;
    return "";
}

Script ReadScript(const std::string& path) {
    Script script;
    std::ifstream file(path);
    if (!file) {
        script.error = "cannot read " + path;
        return script;
    }
    Frame last;
    int lastStage = 0;
    std::string text;
    for (int line = 1; std::getline(file, text); ++line) {
        if (!text.empty() && text.back() == '\r') text.pop_back();
        std::istringstream in(text.substr(0, text.find('#')));
        std::string command;
        if (!(in >> command)) continue;
        if (!script.frames.empty() && script.frames.back().closeWithin != 0) {
            script.error = path + ":" + std::to_string(line) + ": nothing may follow close-within";
            return script;
        }
        std::string error = AddCommand(command, in, line, last, script.frames, lastStage);
        if (!error.empty()) {
            script.error = path + ":" + std::to_string(line) + ": " + error;
            return script;
        }
    }
    if (script.frames.empty() || script.frames.back().closeWithin == 0)
        script.error = path + ": the script must end with close-within";
    return script;
}

// Top-down row y of the shown area in the back buffer's bottom-up DIB memory.
const uint8_t* ShownRow(int32_t y) {
    const Canvas& screen = canvases[BACK_BUFFER];
    return screen.bits + static_cast<ptrdiff_t>(screen.height - 1 - y) * RowLength(screen.width);
}

uint64_t HashShown() {
    uint64_t hash = 14695981039346656037ull;
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint8_t* row = ShownRow(y);
        for (int32_t i = 0; i < SCREEN_WIDTH * 3; ++i) hash = (hash ^ row[i]) * 1099511628211ull;
    }
    return hash;
}

bool WriteShown(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << SCREEN_WIDTH << " " << SCREEN_HEIGHT << "\n255\n";
    std::vector<char> rgb(SCREEN_WIDTH * 3);
    for (int32_t y = 0; y < SCREEN_HEIGHT; ++y) {
        const uint8_t* row = ShownRow(y);
        for (int32_t x = 0; x < SCREEN_WIDTH; ++x) {
            rgb[3 * x] = char(row[3 * x + 2]);
            rgb[3 * x + 1] = char(row[3 * x + 1]);
            rgb[3 * x + 2] = char(row[3 * x]);
        }
        out.write(rgb.data(), std::streamsize(rgb.size()));
    }
    return bool(out);
}

// Runs one frame with this input, fed as PollInput feeds it: keysBefore takes the last sample,
// so that the game computes its own new presses.
int Step(const Frame& input) {
    keysBefore = keysNow;
    keysNow = input.down ? INPUT_LBUTTON : 0;
    mouseX = input.x;
    mouseY = input.y;
    return GameFrame();
}

// Runs one frame, prints its line and writes it when it is the one asked for. Returns
// GameFrame's result.
int RunFrame(const Frame& input, int number, int dumpFrame, const std::string& dumpPath, bool& dumpFailed) {
    int result = Step(input);
    GdiFlush();   // GDI may batch drawing; the DIB memory is read only after it has landed
    std::printf("%d %016llx mode=%d stage=%d\n", number, static_cast<unsigned long long>(HashShown()),
                int(gameState.mode), int(gameState.stage));
    if (number == dumpFrame && !WriteShown(dumpPath)) dumpFailed = true;
    return result;
}

int Fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "frame_replay: %s\n", message.c_str());
    return 1;
}

// Under node the host's files are reached through a mount at /host (the program's own file
// system holds only the fonts packed into it), so paths must be absolute there.
std::string HostPath(const std::string& path) {
#if defined(__EMSCRIPTEN__)
    EM_ASM({
        if (!FS.analyzePath('/host').exists) {
            FS.mkdir('/host');
            FS.mount(NODEFS, {root : '/'}, '/host');
        }
    });
    return path.starts_with("/") ? "/host" + path : path;
#else
    return path;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3 && argc != 5) {
        std::fprintf(stderr, "usage: frame_replay SCRIPT ASSETS_DIR [FRAME OUT.ppm]\n");
        return 2;
    }
    Script script = ReadScript(HostPath(argv[1]));
    if (!script.error.empty()) return Fail(script.error);
    int dumpFrame = argc == 5 ? std::atoi(argv[3]) : 0;
    if (argc == 5 && dumpFrame < 1) return Fail(std::string("FRAME must be a frame number, not '") + argv[3] + "'");
    std::string dumpPath = argc == 5 ? std::filesystem::absolute(HostPath(argv[4])).string() : "";

    std::error_code error;
    std::filesystem::current_path(HostPath(argv[2]), error);
    if (error) return Fail(std::string("cannot change to ") + argv[2] + ": " + error.message());

    ResetProgram();
    bool dumpFailed = false;
    int number = 0;
    for (const Frame& input : script.frames) {
        if (input.checkStage != 0 && (gameState.mode != MODE_PLAY || gameState.stage != input.checkStage))
            return Fail("line " + std::to_string(input.line) + ": a hit in stage " + std::to_string(input.checkStage) +
                        " at frame " + std::to_string(number + 1) + ", but the game is in mode " +
                        std::to_string(gameState.mode) + ", stage " + std::to_string(gameState.stage));
        if (input.closeWithin == 0) {
            if (RunFrame(input, ++number, dumpFrame, dumpPath, dumpFailed) != 0)
                return Fail("line " + std::to_string(input.line) + ": the game asked to close at frame " +
                            std::to_string(number) + ", before the script's end");
            continue;
        }
        for (int i = 0; i < input.closeWithin; ++i) {
            if (RunFrame(input, ++number, dumpFrame, dumpPath, dumpFailed) != 0) {
                std::printf("closed %d\n", number);
                if (dumpFailed) return Fail("cannot write " + dumpPath);
                if (dumpFrame > number)
                    return Fail("no frame " + std::to_string(dumpFrame) + " to write: the game closed after frame " +
                                std::to_string(number));
                return 0;
            }
        }
        return Fail("line " + std::to_string(input.line) + ": no close within " + std::to_string(input.closeWithin) +
                    " frames");
    }
    return Fail("the script has no close-within");
}

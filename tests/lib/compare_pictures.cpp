// tests/lib/compare_pictures.cpp -- the tests' one picture comparison: two pictures, or another build's screens checkpoint by checkpoint
//
// usage: compare_pictures EXPECTED.png ACTUAL.png [DIFF.png]
//        compare_pictures --checkpoints [--shots-apart] LINUX_DIR OTHER_DIR DIFFERENCES_TSV [DIFF_DIR]
//
// Two pictures: every pixel must be equal. Prints how many differ and the first one, writes the
// difference picture (tests/lib/png_image.h) when they differ and DIFF.png is given; exits 0 when
// equal, 1 when not, 2 when a picture cannot be read or the sizes differ.
//
// Checkpoints: the Windows build's screens under Wine and the web page's
// against the Linux build's. Both directories hold the playthrough's screenshots under the same
// names; where OTHER_DIR has a folder <checkpoint>/ of frames in place of <checkpoint>.png (the
// rising clear text: the page keeps every frame of it, a real window some shots), the frame
// equal to the Linux shot is taken, and there must be one, unless --shots-apart says the folder
// holds a real window's shots, some frames apart. Every pixel of every
// checkpoint must be equal, text included, except for what DIFFERENCES_TSV lists: a checkpoint,
// the exact number of pixels in which the two differ, and why. A checkpoint that differs in any
// other number of pixels fails, as does a listed difference that has vanished. The stage-clear
// frame is shot while its text rises 4 pixels a frame, and the two shots need not be of the same
// frame: there the rising text's rows are compared by the text's full-ink pixels, moved by the
// rows that the two shots lie apart, and the rest of the screen as usual; of a folder of shots
// apart with no equal frame, the shot whose text lies nearest the Linux shot's is compared so. Each difference is
// reported with the screen region it lies in (a text cell, or elsewhere). For each failing
// checkpoint DIFF_DIR gets a picture with the differing pixels in red. Exits 0 when every
// checkpoint matches, 1 otherwise.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/stage_table.h"
#include "tests/lib/png_image.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int INK_TOLERANCE = 2;   // the rising text's place across, between two shots
// After the stage-clear darkening no channel is above 150 below full: anything brighter is the
// white rising text.
constexpr int DARKENED_MAX = 105;
// The rising text's antialiased edge reaches below that brightness; its band is widened by this.
constexpr int RISING_BAND_MARGIN = 6;

using Image = test_pictures::Picture;   // WIDTH x HEIGHT, top-down RGB

bool ReadScreenshot(const std::string& path, Image* out, std::string* error) {
    if (!test_pictures::ReadPng(path, out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    if (out->width != WIDTH || out->height != HEIGHT) {
        *error = path + ": " + std::to_string(out->width) + "x" + std::to_string(out->height) +
                 ", expected the 640x480 client area";
        return false;
    }
    return true;
}

// A named part of the screen, to say where differences lie.
struct TextRegion {
    std::string what;
    int x0, y0, x1, y1;   // exclusive right and bottom
};

struct Checkpoint {
    std::string name;
    std::vector<TextRegion> texts;
    bool risingText = false;   // a stage-clear frame: the rising text's rows are compared apart
};

struct Box {
    int x0 = WIDTH, y0 = HEIGHT, x1 = -1, y1 = -1;   // inclusive
    bool Empty() const { return x1 < 0; }
    void Add(int x, int y) {
        x0 = std::min(x0, x);
        y0 = std::min(y0, y);
        x1 = std::max(x1, x);
        y1 = std::max(y1, y);
    }
    std::string Text() const {
        if (Empty()) return "no ink";
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "(%d,%d)-(%d,%d)", x0, y0, x1, y1);
        return buffer;
    }
};

// A text cell at (x, y) of the given height, `chars` full-width characters long, with a margin
// for glyphs that reach out of their cells.
TextRegion Cell(std::string what, int x, int y, int height, int chars) {
    constexpr int margin = 3;
    return {std::move(what), std::max(0, x - margin), std::max(0, y - margin),
            std::min(WIDTH, x + chars * (height + 1) + margin), std::min(HEIGHT, y + height + margin)};
}

std::vector<Checkpoint> Checkpoints() {
    std::vector<Checkpoint> list;
    // The title with the start button lit: both names (the shadow 10 pixels below and right),
    // and the labels inside the buttons' one-pixel frames.
    list.push_back({"02-title-hover",
                    {Cell("title name and its shadow", 140, 130, 80, 6),
                     {"start label", 251, 281, 389, 329},
                     {"rules label", 251, 351, 389, 399}},
                    false});
    Checkpoint rules{"03-rules", {Cell("rules heading", 250, 70, 50, 3)}, false};
    const int lineY[] = {180, 210, 240, 270, 300, 330, 360};
    for (int i = 0; i < 7; ++i) {
        // Lines 30 pixels apart with 20-pixel cells: each region keeps clear of its neighbours.
        rules.texts.push_back({"rules line " + std::to_string(i + 1), 40, lineY[i] - 5, WIDTH, lineY[i] + 25});
    }
    rules.texts.push_back({"rules footer", 180, 425, WIDTH, 455});
    list.push_back(rules);

    auto stageTexts = [] {
        return std::vector<TextRegion>{Cell("stage heading", 250, 30, 30, 6),
                                       Cell("remaining line", 130, 400, 30, 14)};
    };
    // Each stage's first frame, as the playthrough names it: 05-stage-1, 07-stage-2, ...
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        char name[32];
        std::snprintf(name, sizeof name, "%02d-stage-%d", 3 + 2 * stage, stage);
        list.push_back({name, stageTexts(), false});
    }

    // Stage 1 while its clear text rises through the pictures: every mark shown, all darkened.
    Checkpoint clear{"06-stage-1-clear-rising", stageTexts(), true};
    for (const DifferenceDef& difference : stageTable[0].differences) {
        for (const MarkDef& mark : difference.marks) {
            TextRegion region = Cell("mark at " + std::to_string(mark.markX) + "," + std::to_string(mark.markY),
                                     mark.markX, mark.markY, mark.markHeight, 1);
            clear.texts.push_back(region);
        }
    }
    list.push_back(clear);

    list.push_back({"16-ending-end", {Cell("final mark", 290, 200, 60, 1)}, false});
    return list;
}

bool Darker(const uint8_t* p) { return p[0] <= DARKENED_MAX && p[1] <= DARKENED_MAX && p[2] <= DARKENED_MAX; }
bool FullWhite(const uint8_t* p) { return p[0] == 255 && p[1] == 255 && p[2] == 255; }

Box RisingTextBox(const Image& image) {
    Box box;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (!Darker(image.At(x, y))) box.Add(x, y);
    return box;
}

// The listed differences: checkpoint name to its pixel count.
bool ReadDifferences(const std::string& path, std::map<std::string, long>* out) {
    std::ifstream in(path);
    if (!in) {
        std::printf("cannot read the differences list %s\n", path.c_str());
        return false;
    }
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#' || line.rfind("checkpoint\t", 0) == 0) continue;
        std::istringstream fields(line);
        std::string name, count;
        if (!std::getline(fields, name, '\t') || !std::getline(fields, count, '\t') || count.empty()) {
            std::printf("%s: a line without checkpoint and pixel count: %s\n", path.c_str(), line.c_str());
            return false;
        }
        (*out)[name] = std::strtol(count.c_str(), nullptr, 10);
    }
    return true;
}

// Where the differing pixels lie, region by region, for the report.
struct Tally {
    long pixels = 0;
    Box where;
    std::vector<long> perRegion;
    long elsewhere = 0;
    bool first = true;
};

void Count(Tally& tally, const Checkpoint& checkpoint, Image& diff, int x, int y, const uint8_t* a,
           const uint8_t* b) {
    if (tally.first) {
        std::printf("  first differing pixel at (%d,%d): linux %d,%d,%d, other %d,%d,%d\n", x, y, a[0], a[1], a[2],
                    b[0], b[1], b[2]);
        tally.first = false;
    }
    ++tally.pixels;
    tally.where.Add(x, y);
    bool inside = false;
    for (size_t i = 0; i < checkpoint.texts.size(); ++i) {
        const TextRegion& r = checkpoint.texts[i];
        if (x >= r.x0 && x < r.x1 && y >= r.y0 && y < r.y1) {
            ++tally.perRegion[i];
            inside = true;
        }
    }
    if (!inside) ++tally.elsewhere;
    test_pictures::MarkDiffering(&diff, x, y);
}

// The other build's shots of a checkpoint: the folder <name>/'s frames in name order, else <name>.png.
std::vector<std::string> OtherShots(const std::string& otherDir, const std::string& name) {
    std::vector<std::string> shots;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(otherDir + "/" + name, error)) {
        if (entry.path().extension() == ".png") shots.push_back(entry.path().string());
    }
    std::sort(shots.begin(), shots.end());
    if (shots.empty()) shots.push_back(otherDir + "/" + name + ".png");
    return shots;
}

// Of several frames, the one with the fewest pixels unlike the Linux shot: it is compared as the
// checkpoint, whole (no rising-text allowance), and named.
bool ClosestFrame(const Image& linuxShot, const std::vector<std::string>& shots, Image* closest, std::string* error) {
    long fewest = -1;
    for (const std::string& path : shots) {
        Image frame;
        if (!ReadScreenshot(path, &frame, error)) return false;
        long pixels = test_pictures::Compare(linuxShot, frame).pixels;
        if (fewest < 0 || pixels < fewest) {
            fewest = pixels;
            *closest = std::move(frame);
            *error = path;
        }
    }
    std::printf("  closest of %zu frames: %s\n", shots.size(), error->c_str());
    return true;
}

// Of a real window's shots of the rising text, the one whose text starts nearest the row the
// Linux shot's does replaces *shot.
void NearestRisingShot(const Image& linuxShot, const std::vector<std::string>& shots, Image* shot) {
    Box linuxText = RisingTextBox(linuxShot);
    int best = -1;
    std::string bestName;
    for (const std::string& path : shots) {
        Image candidate;
        std::string error;
        if (!ReadScreenshot(path, &candidate, &error)) continue;
        Box text = RisingTextBox(candidate);
        if (text.Empty() || linuxText.Empty()) continue;
        int apart = std::abs(text.y0 - linuxText.y0);
        if (best < 0 || apart < best) {
            best = apart;
            bestName = path;
            *shot = std::move(candidate);
        }
    }
    if (best >= 0) std::printf("  of %zu shots of the rising text, %s lies nearest (%d rows)\n", shots.size(),
                               bestName.c_str(), best);
}

// Compares one checkpoint and prints what it found; true when the number of differing pixels
// is the listed one (0 when not listed).
bool Compare(const Checkpoint& given, const std::string& linuxDir, const std::string& otherDir, bool shotsApart, long listed,
             const std::string& diffDir) {
    Checkpoint checkpoint = given;
    std::printf("%s\n", checkpoint.name.c_str());
    Image linuxShot, otherShot;
    std::string error;
    std::vector<std::string> shots = OtherShots(otherDir, checkpoint.name);
    if (!ReadScreenshot(linuxDir + "/" + checkpoint.name + ".png", &linuxShot, &error) ||
        (shots.size() == 1 && !ReadScreenshot(shots[0], &otherShot, &error)) ||
        (shots.size() > 1 && !ClosestFrame(linuxShot, shots, &otherShot, &error))) {
        std::printf("  %s\n", error.c_str());
        return false;
    }
    if (shots.size() > 1) {
        // The page keeps every frame, so one of its frames must be the Linux shot's own; a real
        // window's shots are some frames apart, and the one whose rising text lies nearest is
        // compared with the rising-text allowance.
        if (!shotsApart || test_pictures::Compare(linuxShot, otherShot).pixels == 0 || !checkpoint.risingText) {
            checkpoint.risingText = false;
        } else {
            NearestRisingShot(linuxShot, shots, &otherShot);
        }
    }
    bool ok = true;
    Tally tally;
    tally.perRegion.assign(checkpoint.texts.size(), 0);
    Image diff = test_pictures::DarkenedForDiff(linuxShot);

    int bandY0 = HEIGHT, bandY1 = -1, dy = 0;
    if (checkpoint.risingText) {
        Box linuxText = RisingTextBox(linuxShot), otherText = RisingTextBox(otherShot);
        if (linuxText.Empty() || otherText.Empty()) {
            std::printf("  FAIL rising text: linux %s, other %s: both shots must show it\n", linuxText.Text().c_str(),
                        otherText.Text().c_str());
            return false;
        }
        dy = otherText.y0 - linuxText.y0;
        bool agree = std::abs(otherText.x0 - linuxText.x0) <= INK_TOLERANCE &&
                     std::abs(otherText.x1 - linuxText.x1) <= INK_TOLERANCE &&
                     std::abs((otherText.y1 - otherText.y0) - (linuxText.y1 - linuxText.y0)) <= INK_TOLERANCE;
        std::printf("  %s rising text: linux %s, other %s (other %+d rows, %+.1f frames)\n", agree ? "ok  " : "FAIL",
                    linuxText.Text().c_str(), otherText.Text().c_str(), dy, -dy / 4.0);
        ok &= agree;
        bandY0 = std::max(0, std::min(linuxText.y0, otherText.y0) - RISING_BAND_MARGIN);
        bandY1 = std::min(HEIGHT - 1, std::max(linuxText.y1, otherText.y1) + RISING_BAND_MARGIN);
        // Its full-ink pixels are the text colour whatever lies under them: they must coincide
        // once the shots' rows are lined up.
        for (int y = linuxText.y0; y <= linuxText.y1; ++y) {
            if (y + dy < 0 || y + dy >= HEIGHT) continue;
            for (int x = 0; x < WIDTH; ++x) {
                const uint8_t* a = linuxShot.At(x, y);
                const uint8_t* b = otherShot.At(x, y + dy);
                if (FullWhite(a) != FullWhite(b)) Count(tally, checkpoint, diff, x, y, a, b);
            }
        }
    }

    for (int y = 0; y < HEIGHT; ++y) {
        if (y >= bandY0 && y <= bandY1) continue;   // the rising text's rows, compared above
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* a = linuxShot.At(x, y);
            const uint8_t* b = otherShot.At(x, y);
            if (std::memcmp(a, b, 3) != 0) Count(tally, checkpoint, diff, x, y, a, b);
        }
    }
    for (size_t i = 0; i < checkpoint.texts.size(); ++i) {
        if (tally.perRegion[i]) std::printf("  in %s: %ld\n", checkpoint.texts[i].what.c_str(), tally.perRegion[i]);
    }
    if (tally.elsewhere) std::printf("  outside the text: %ld\n", tally.elsewhere);
    bool asListed = tally.pixels == listed;
    std::printf("  %s %ld pixels differ%s%s, %ld listed\n", asListed ? "ok  " : "FAIL", tally.pixels,
                tally.pixels ? ", within " : "", tally.pixels ? tally.where.Text().c_str() : "", listed);
    ok &= asListed;
    if (!ok && !diffDir.empty()) test_pictures::WritePng(test_pictures::DiffPath(diffDir + "/" + checkpoint.name), diff);
    return ok;
}


// Two pictures, whole: 0 equal, 1 different, 2 unreadable or of different sizes.
int CompareTwo(const std::string& expectedPath, const std::string& actualPath, const std::string& diffPath) {
    test_pictures::Picture expected, actual;
    std::string error;
    if (!test_pictures::ReadPng(expectedPath, &expected, &error) || !test_pictures::ReadPng(actualPath, &actual, &error)) {
        std::printf("%s\n", error.c_str());
        return 2;
    }
    if (expected.width != actual.width || expected.height != actual.height) {
        std::printf("%s is %dx%d, %s %dx%d\n", expectedPath.c_str(), expected.width, expected.height,
                    actualPath.c_str(), actual.width, actual.height);
        return 2;
    }
    test_pictures::Difference found = test_pictures::Compare(expected, actual);
    if (found.pixels == 0) {
        std::printf("0 pixels differ\n");
        return 0;
    }
    const uint8_t* a = expected.At(found.firstX, found.firstY);
    const uint8_t* b = actual.At(found.firstX, found.firstY);
    std::printf("%ld pixels differ, the first at (%d,%d): expected %d,%d,%d, actual %d,%d,%d\n", found.pixels,
                found.firstX, found.firstY, a[0], a[1], a[2], b[0], b[1], b[2]);
    if (!diffPath.empty() && !test_pictures::WritePng(diffPath, found.diff)) {
        std::printf("cannot write %s\n", diffPath.c_str());
        return 2;
    }
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && argc <= 4 && std::strcmp(argv[1], "--checkpoints") != 0) {
        return CompareTwo(argv[1], argv[2], argc == 4 ? argv[3] : "");
    }
    bool apart = argc > 2 && std::strcmp(argv[1], "--checkpoints") == 0 && std::strcmp(argv[2], "--shots-apart") == 0;
    if (argc < 5 + apart || argc > 6 + apart || std::strcmp(argv[1], "--checkpoints") != 0) {
        std::fprintf(stderr, "usage: compare_pictures EXPECTED.png ACTUAL.png [DIFF.png]\n"
                             "       compare_pictures --checkpoints [--shots-apart] LINUX_DIR OTHER_DIR DIFFERENCES_TSV [DIFF_DIR]\n");
        return 2;
    }
    ++argv;
    --argc;
    bool shotsApart = std::strcmp(argv[1], "--shots-apart") == 0;
    if (shotsApart) {
        ++argv;
        --argc;
    }
    std::map<std::string, long> listed;
    if (!ReadDifferences(argv[3], &listed)) return 1;
    std::string diffDir = argc == 5 ? argv[4] : "";
    std::error_code ignored;
    if (!diffDir.empty()) std::filesystem::create_directories(diffDir, ignored);
    int failed = 0;
    std::vector<Checkpoint> checkpoints = Checkpoints();
    for (const Checkpoint& checkpoint : checkpoints) {
        auto found = listed.find(checkpoint.name);
        long count = found == listed.end() ? 0 : found->second;
        if (found != listed.end()) listed.erase(found);
        failed += Compare(checkpoint, argv[1], argv[2], shotsApart, count, diffDir) ? 0 : 1;
    }
    for (const auto& [name, count] : listed) {
        std::printf("FAIL the differences list names %s (%ld pixels), which is no checkpoint\n", name.c_str(), count);
        ++failed;
    }
    std::printf("%d of %zu checkpoints match\n", int(checkpoints.size()) - failed, checkpoints.size());
    return failed ? 1 : 0;
}

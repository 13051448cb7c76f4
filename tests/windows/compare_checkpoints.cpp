// tests/windows/compare_checkpoints.cpp -- the Windows build's screens under Wine against the
// Linux build's, checkpoint by checkpoint, pixel for pixel
//
// usage: compare_checkpoints LINUX_DIR WINE_DIR DIFFERENCES_TSV [DIFF_DIR]
//
// Both directories hold the playthrough's screenshots under the same names. Every pixel of every
// checkpoint must be equal, text included, except for what DIFFERENCES_TSV lists: a checkpoint,
// the exact number of pixels in which the two differ, and why. A checkpoint that differs in any
// other number of pixels fails, as does a listed difference that has vanished. The stage-clear
// frame is shot while its text rises 4 pixels a frame, and the two shots need not be of the same
// frame: there the rising text's rows are compared by the text's full-ink pixels, moved by the
// rows that the two shots lie apart, and the rest of the screen as usual. When WINE_DIR also holds
// a folder of that name (every shot the playthrough took while the text rose between the marks),
// the shot whose text lies nearest the Linux shot's is compared. Each difference is
// reported with the screen region it lies in (a text cell, or elsewhere). For each failing
// checkpoint DIFF_DIR gets a picture with the differing pixels in red. Exits 0 when every
// checkpoint matches, 1 otherwise.
#include <dirent.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/stage_table.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int INK_TOLERANCE = 2;   // the rising text's place across, between two shots
// After the stage-clear darkening no channel is above 150 below full: anything brighter is the
// white rising text.
constexpr int DARKENED_MAX = 105;
// The rising text's antialiased edge reaches below that brightness; its band is widened by this.
constexpr int RISING_BAND_MARGIN = 6;

struct Image {
    std::vector<uint8_t> rgb;   // WIDTH x HEIGHT, top-down
    const uint8_t* At(int x, int y) const { return &rgb[3 * (size_t(y) * WIDTH + x)]; }
};

bool ReadPng(const std::string& path, Image* out, std::string* error) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str())) {
        *error = path + ": " + png.message;
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    if (png.width != WIDTH || png.height != HEIGHT) {
        *error = path + ": " + std::to_string(png.width) + "x" + std::to_string(png.height) +
                 ", expected the 640x480 client area";
        png_image_free(&png);
        return false;
    }
    out->rgb.resize(PNG_IMAGE_SIZE(png));
    if (!png_image_finish_read(&png, nullptr, out->rgb.data(), 0, nullptr)) {
        *error = path + ": " + png.message;
        return false;
    }
    return true;
}

void WritePng(const std::string& path, const Image& image) {
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = WIDTH;
    png.height = HEIGHT;
    png.format = PNG_FORMAT_RGB;
    png_image_write_to_file(&png, path.c_str(), 0, image.rgb.data(), 0, nullptr);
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

Image Darken(const Image& image, int amount) {
    Image out = image;
    for (uint8_t& channel : out.rgb) channel = uint8_t(std::max(0, channel - amount));
    return out;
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
        std::printf("  first differing pixel at (%d,%d): linux %d,%d,%d, wine %d,%d,%d\n", x, y, a[0], a[1], a[2],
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
    uint8_t* d = &diff.rgb[3 * (size_t(y) * WIDTH + x)];
    d[0] = 255, d[1] = 0, d[2] = 0;
}

// The shots of FOLDER (PNGs), when it exists: the one whose rising text starts nearest the row
// the Linux shot's does replaces *shot.
void NearestRisingShot(const Image& linuxShot, const std::string& folder, Image* shot) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    Box linuxText = RisingTextBox(linuxShot);
    int best = -1;
    std::string bestName;
    for (const std::string& name : names) {
        Image candidate;
        std::string error;
        if (!ReadPng(folder + "/" + name, &candidate, &error)) continue;
        Box text = RisingTextBox(candidate);
        if (text.Empty() || linuxText.Empty()) continue;
        int apart = std::abs(text.y0 - linuxText.y0);
        if (best < 0 || apart < best) {
            best = apart;
            bestName = name;
            *shot = candidate;
        }
    }
    if (best >= 0) std::printf("  of %zu shots of the rising text, %s lies nearest (%d rows)\n", names.size(),
                               bestName.c_str(), best);
}

// Compares one checkpoint and prints what it found; true when the number of differing pixels
// is the listed one (0 when not listed).
bool Compare(const Checkpoint& checkpoint, const std::string& linuxDir, const std::string& wineDir, long listed,
             const std::string& diffDir) {
    std::printf("%s\n", checkpoint.name.c_str());
    Image linuxShot, wineShot;
    std::string error;
    if (!ReadPng(linuxDir + "/" + checkpoint.name + ".png", &linuxShot, &error) ||
        !ReadPng(wineDir + "/" + checkpoint.name + ".png", &wineShot, &error)) {
        std::printf("  %s\n", error.c_str());
        return false;
    }
    if (checkpoint.risingText) NearestRisingShot(linuxShot, wineDir + "/" + checkpoint.name, &wineShot);
    bool ok = true;
    Tally tally;
    tally.perRegion.assign(checkpoint.texts.size(), 0);
    Image diff = Darken(linuxShot, 128);

    int bandY0 = HEIGHT, bandY1 = -1, dy = 0;
    if (checkpoint.risingText) {
        Box linuxText = RisingTextBox(linuxShot), wineText = RisingTextBox(wineShot);
        if (linuxText.Empty() || wineText.Empty()) {
            std::printf("  FAIL rising text: linux %s, wine %s: both shots must show it\n", linuxText.Text().c_str(),
                        wineText.Text().c_str());
            return false;
        }
        dy = wineText.y0 - linuxText.y0;
        bool agree = std::abs(wineText.x0 - linuxText.x0) <= INK_TOLERANCE &&
                     std::abs(wineText.x1 - linuxText.x1) <= INK_TOLERANCE &&
                     std::abs((wineText.y1 - wineText.y0) - (linuxText.y1 - linuxText.y0)) <= INK_TOLERANCE;
        std::printf("  %s rising text: linux %s, wine %s (wine %+d rows, %+.1f frames)\n", agree ? "ok  " : "FAIL",
                    linuxText.Text().c_str(), wineText.Text().c_str(), dy, -dy / 4.0);
        ok &= agree;
        bandY0 = std::max(0, std::min(linuxText.y0, wineText.y0) - RISING_BAND_MARGIN);
        bandY1 = std::min(HEIGHT - 1, std::max(linuxText.y1, wineText.y1) + RISING_BAND_MARGIN);
        // Its full-ink pixels are the text colour whatever lies under them: they must coincide
        // once the shots' rows are lined up.
        for (int y = linuxText.y0; y <= linuxText.y1; ++y) {
            if (y + dy < 0 || y + dy >= HEIGHT) continue;
            for (int x = 0; x < WIDTH; ++x) {
                const uint8_t* a = linuxShot.At(x, y);
                const uint8_t* b = wineShot.At(x, y + dy);
                if (FullWhite(a) != FullWhite(b)) Count(tally, checkpoint, diff, x, y, a, b);
            }
        }
    }

    for (int y = 0; y < HEIGHT; ++y) {
        if (y >= bandY0 && y <= bandY1) continue;   // the rising text's rows, compared above
        for (int x = 0; x < WIDTH; ++x) {
            const uint8_t* a = linuxShot.At(x, y);
            const uint8_t* b = wineShot.At(x, y);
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
    if (!ok && !diffDir.empty()) WritePng(diffDir + "/" + checkpoint.name + "-diff.png", diff);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4 || argc > 5) {
        std::fprintf(stderr, "usage: compare_checkpoints LINUX_DIR WINE_DIR DIFFERENCES_TSV [DIFF_DIR]\n");
        return 2;
    }
    std::map<std::string, long> listed;
    if (!ReadDifferences(argv[3], &listed)) return 1;
    std::string diffDir = argc == 5 ? argv[4] : "";
    int failed = 0;
    std::vector<Checkpoint> checkpoints = Checkpoints();
    for (const Checkpoint& checkpoint : checkpoints) {
        auto found = listed.find(checkpoint.name);
        long count = found == listed.end() ? 0 : found->second;
        if (found != listed.end()) listed.erase(found);
        failed += Compare(checkpoint, argv[1], argv[2], count, diffDir) ? 0 : 1;
    }
    for (const auto& [name, count] : listed) {
        std::printf("FAIL the differences list names %s (%ld pixels), which is no checkpoint\n", name.c_str(), count);
        ++failed;
    }
    std::printf("%d of %zu checkpoints match\n", int(checkpoints.size()) - failed, checkpoints.size());
    return failed ? 1 : 0;
}

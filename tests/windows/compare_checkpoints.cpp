// tests/windows/compare_checkpoints.cpp -- the Windows build's screens under Wine against the
// Linux build's, checkpoint by checkpoint and region by region
//
// usage: compare_checkpoints LINUX_DIR WINE_DIR [DIFF_DIR]
//
// Both directories hold the playthrough's screenshots under the same names. Text is drawn by two
// different rasterisers, so on every checkpoint the text cells are compared by their ink boxes
// (each edge within 2 pixels); every other pixel (the pictures, the button frames, the black
// background, the darkening) must be exactly equal. For each failing checkpoint DIFF_DIR gets a
// picture with the differing pixels in red. Exits 0 when every checkpoint matches, 1 otherwise.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/stage_table.h"

namespace {

constexpr int WIDTH = 640;
constexpr int HEIGHT = 480;
constexpr int INK_TOLERANCE = 2;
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

// What the pixels around a text cell are, to tell ink from them.
enum class Ground { COLOUR, DARKENED_BASE };

struct TextRegion {
    std::string what;
    int x0, y0, x1, y1;   // exclusive right and bottom
    Ground ground = Ground::COLOUR;
    uint8_t grey = 0;     // the background colour for Ground::COLOUR
};

struct Checkpoint {
    std::string name;
    std::vector<TextRegion> texts;
    std::string base;     // the screen a stage-clear frame darkens (its stage's first frame)
    bool risingText = false;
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

// A text cell at (x, y) of the given height, `chars` full-width characters long, with room
// around it for the other rasteriser's edges.
TextRegion Cell(std::string what, int x, int y, int height, int chars, uint8_t grey = 0) {
    constexpr int margin = 6;
    return {std::move(what), std::max(0, x - margin), std::max(0, y - margin),
            std::min(WIDTH, x + chars * height + margin), std::min(HEIGHT, y + height + margin),
            Ground::COLOUR, grey};
}

std::vector<Checkpoint> Checkpoints() {
    std::vector<Checkpoint> list;
    // The title with the start button lit: both names (the shadow 10 pixels below and right),
    // and the labels inside the buttons' one-pixel frames.
    list.push_back({"02-title-hover",
                    {Cell("title name and its shadow", 140, 130, 80, 6),
                     {"start label", 251, 281, 389, 329, Ground::COLOUR, 150},
                     {"rules label", 251, 351, 389, 399, Ground::COLOUR, 0}},
                    "", false});
    Checkpoint rules{"03-rules", {Cell("rules heading", 250, 70, 50, 3)}, "", false};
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
    const char* firstFrames[] = {"05-stage-1", "07-stage-2", "09-stage-3", "11-stage-4", "13-stage-5"};
    for (const char* name : firstFrames) list.push_back({name, stageTexts(), "", false});

    // Stage 1 while its clear text rises through the pictures: every mark shown, all darkened.
    Checkpoint clear{"06-stage-1-clear-rising", stageTexts(), "05-stage-1", true};
    for (const DifferenceDef& difference : stageTable[0].differences) {
        for (const MarkDef& mark : difference.marks) {
            TextRegion region = Cell("mark at " + std::to_string(mark.markX) + "," + std::to_string(mark.markY),
                                     mark.markX, mark.markY, mark.markHeight, 1);
            // Inside a picture the marks' own margin would reach into the next difference's.
            region.x0 += 3, region.y0 += 3, region.x1 -= 3, region.y1 -= 3;
            region.ground = Ground::DARKENED_BASE;
            clear.texts.push_back(region);
        }
    }
    list.push_back(clear);

    list.push_back({"16-ending-end", {Cell("final mark", 290, 200, 60, 1)}, "", false});
    return list;
}

struct Shot {
    Image image;
    Image darkenedBase;   // for stage-clear frames
};

bool Darker(const uint8_t* p) { return p[0] <= DARKENED_MAX && p[1] <= DARKENED_MAX && p[2] <= DARKENED_MAX; }

Box RisingTextBox(const Image& image) {
    Box box;
    for (int y = 0; y < HEIGHT; ++y)
        for (int x = 0; x < WIDTH; ++x)
            if (!Darker(image.At(x, y))) box.Add(x, y);
    return box;
}

Box InkBox(const Shot& shot, const TextRegion& region, int bandY0, int bandY1) {
    Box box;
    for (int y = region.y0; y < region.y1; ++y) {
        if (y >= bandY0 && y <= bandY1) continue;   // the rising text's rows belong to it
        for (int x = region.x0; x < region.x1; ++x) {
            const uint8_t* p = shot.image.At(x, y);
            const uint8_t* ground = region.ground == Ground::DARKENED_BASE ? shot.darkenedBase.At(x, y) : nullptr;
            bool ink = ground ? std::memcmp(p, ground, 3) != 0
                              : (p[0] != region.grey || p[1] != region.grey || p[2] != region.grey);
            if (ink) box.Add(x, y);
        }
    }
    return box;
}

bool BoxesAgree(const Box& a, const Box& b) {
    if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
    return std::abs(a.x0 - b.x0) <= INK_TOLERANCE && std::abs(a.y0 - b.y0) <= INK_TOLERANCE &&
           std::abs(a.x1 - b.x1) <= INK_TOLERANCE && std::abs(a.y1 - b.y1) <= INK_TOLERANCE;
}

Image Darken(const Image& image, int amount) {
    Image out = image;
    for (uint8_t& channel : out.rgb) channel = uint8_t(std::max(0, channel - amount));
    return out;
}

bool LoadShot(const std::string& dir, const Checkpoint& checkpoint, Shot* shot) {
    std::string error;
    if (!ReadPng(dir + "/" + checkpoint.name + ".png", &shot->image, &error)) {
        std::printf("  %s\n", error.c_str());
        return false;
    }
    if (!checkpoint.base.empty()) {
        Image base;
        if (!ReadPng(dir + "/" + checkpoint.base + ".png", &base, &error)) {
            std::printf("  %s\n", error.c_str());
            return false;
        }
        shot->darkenedBase = Darken(base, 150);
    }
    return true;
}

// Compares one checkpoint and prints what it found; true when it matches.
bool Compare(const Checkpoint& checkpoint, const std::string& linuxDir, const std::string& wineDir,
             const std::string& diffDir) {
    std::printf("%s\n", checkpoint.name.c_str());
    Shot linuxShot, wineShot;
    if (!LoadShot(linuxDir, checkpoint, &linuxShot) || !LoadShot(wineDir, checkpoint, &wineShot)) return false;
    bool ok = true;

    std::vector<bool> excluded(size_t(WIDTH) * HEIGHT, false);
    int bandY0 = HEIGHT, bandY1 = -1;
    if (checkpoint.risingText) {
        Box linuxText = RisingTextBox(linuxShot.image), wineText = RisingTextBox(wineShot.image);
        if (linuxText.Empty() || wineText.Empty()) {
            std::printf("  rising text: linux %s, wine %s: both shots must show it\n", linuxText.Text().c_str(),
                        wineText.Text().c_str());
            return false;
        }
        // The two shots are taken at about the same time, not in the same frame; the text rises
        // 4 pixels a frame, so its height is compared, and its place only across.
        int dy = wineText.y0 - linuxText.y0;
        bool agree = std::abs(wineText.x0 - linuxText.x0) <= INK_TOLERANCE &&
                     std::abs(wineText.x1 - linuxText.x1) <= INK_TOLERANCE &&
                     std::abs((wineText.y1 - wineText.y0) - (linuxText.y1 - linuxText.y0)) <= INK_TOLERANCE;
        std::printf("  %s rising text: linux %s, wine %s (wine %+d rows, %+.1f frames)\n", agree ? "ok  " : "FAIL",
                    linuxText.Text().c_str(), wineText.Text().c_str(), dy, -dy / 4.0);
        ok &= agree;
        bandY0 = std::max(0, std::min(linuxText.y0, wineText.y0) - RISING_BAND_MARGIN);
        bandY1 = std::min(HEIGHT - 1, std::max(linuxText.y1, wineText.y1) + RISING_BAND_MARGIN);
        for (int y = bandY0; y <= bandY1; ++y)
            std::fill_n(excluded.begin() + size_t(y) * WIDTH, WIDTH, true);
    }

    for (const TextRegion& region : checkpoint.texts) {
        Box linuxInk = InkBox(linuxShot, region, bandY0, bandY1);
        Box wineInk = InkBox(wineShot, region, bandY0, bandY1);
        bool agree = BoxesAgree(linuxInk, wineInk);
        std::printf("  %s %s: linux %s, wine %s\n", agree ? "ok  " : "FAIL", region.what.c_str(),
                    linuxInk.Text().c_str(), wineInk.Text().c_str());
        ok &= agree;
        for (int y = region.y0; y < region.y1; ++y)
            std::fill_n(excluded.begin() + size_t(y) * WIDTH + region.x0, region.x1 - region.x0, true);
    }

    long mismatches = 0;
    Box where;
    Image diff = Darken(linuxShot.image, 128);
    for (int y = 0; y < HEIGHT; ++y) {
        for (int x = 0; x < WIDTH; ++x) {
            if (excluded[size_t(y) * WIDTH + x]) continue;
            const uint8_t* a = linuxShot.image.At(x, y);
            const uint8_t* b = wineShot.image.At(x, y);
            if (std::memcmp(a, b, 3) == 0) continue;
            if (mismatches++ == 0) {
                std::printf("  first differing pixel outside the text at (%d,%d): linux %d,%d,%d, wine %d,%d,%d\n",
                            x, y, a[0], a[1], a[2], b[0], b[1], b[2]);
            }
            where.Add(x, y);
            uint8_t* d = &diff.rgb[3 * (size_t(y) * WIDTH + x)];
            d[0] = 255, d[1] = 0, d[2] = 0;
        }
    }
    std::printf("  %s every other pixel: %ld differ%s%s\n", mismatches ? "FAIL" : "ok  ", mismatches,
                mismatches ? ", within " : "", mismatches ? where.Text().c_str() : "");
    ok &= mismatches == 0;
    if (!ok && !diffDir.empty()) WritePng(diffDir + "/" + checkpoint.name + "-diff.png", diff);
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4) {
        std::fprintf(stderr, "usage: compare_checkpoints LINUX_DIR WINE_DIR [DIFF_DIR]\n");
        return 2;
    }
    std::string diffDir = argc == 4 ? argv[3] : "";
    int failed = 0;
    std::vector<Checkpoint> checkpoints = Checkpoints();
    for (const Checkpoint& checkpoint : checkpoints) failed += Compare(checkpoint, argv[1], argv[2], diffDir) ? 0 : 1;
    std::printf("%d of %zu checkpoints match\n", int(checkpoints.size()) - failed, checkpoints.size());
    return failed ? 1 : 0;
}

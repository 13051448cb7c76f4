// tests/unit/game/hit_boxes_test.cpp -- every edge of every hit box, against the boxes drawn in the
// pictures' SVG sources
//
// Each assets/stage<N>.svg holds a hidden group "hit-boxes" with one rect a box, id
// "box-d<difference>-<left|centre|right>", in the picture's own pixels: x, y is the box's first
// pixel inside, width and height its size. That is an account of the boxes independent of
// game/stage_table.cpp: the table must agree with it, and clicks at GameFrame level one pixel
// inside each of the four edges must find the difference, one pixel outside must not (every
// bound is exclusive).
#include "game_harness.h"
#include "tests/lib/picture_names.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <libxml/xpathInternals.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>

using namespace game_test;

namespace {

// The boxes of one stage, in the table's form, by difference and picture.
using StageBoxes = std::array<std::array<HitBox, PICTURES_PER_STAGE>, DIFFERENCES_PER_STAGE>;

std::string Where(int stage, int difference, int picture) {
    return "stage " + std::to_string(stage) + ", difference " + std::to_string(difference + 1) + ", " +
           PICTURE_NAMES[picture] + " picture";
}

// The rect's attribute as a whole number, or -1 (and a test failure) when it is not one.
int IntAttribute(xmlNode* rect, const char* name, const std::string& where) {
    std::unique_ptr<xmlChar, void (*)(void*)> value(xmlGetProp(rect, BAD_CAST name), xmlFree);
    std::string text = value ? reinterpret_cast<const char*>(value.get()) : "";
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        ADD_FAILURE() << where << ": attribute " << name << " is '" << text << "', not a whole number";
        return -1;
    }
    return std::stoi(text);
}

// Reads the stage's SVG; every box it lacks, or holds twice, is a test failure.
StageBoxes ReadSvgBoxes(int stage) {
    StageBoxes boxes{};
    std::string file = (std::filesystem::path(SOURCE_DIR) / "assets" / ("stage" + std::to_string(stage) + ".svg")).string();
    std::unique_ptr<xmlDoc, void (*)(xmlDoc*)> doc(xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET), xmlFreeDoc);
    if (!doc) {
        ADD_FAILURE() << "cannot read " << file;
        return boxes;
    }
    std::unique_ptr<xmlXPathContext, void (*)(xmlXPathContext*)> context(xmlXPathNewContext(doc.get()),
                                                                         xmlXPathFreeContext);
    xmlXPathRegisterNs(context.get(), BAD_CAST "svg", BAD_CAST "http://www.w3.org/2000/svg");
    std::unique_ptr<xmlXPathObject, void (*)(xmlXPathObject*)> found(
        xmlXPathEvalExpression(BAD_CAST "//svg:g[@id='hit-boxes']/svg:rect", context.get()), xmlXPathFreeObject);
    bool seen[DIFFERENCES_PER_STAGE][PICTURES_PER_STAGE] = {};
    int count = found && found->nodesetval ? found->nodesetval->nodeNr : 0;
    for (int i = 0; i < count; ++i) {
        xmlNode* rect = found->nodesetval->nodeTab[i];
        std::unique_ptr<xmlChar, void (*)(void*)> id(xmlGetProp(rect, BAD_CAST "id"), xmlFree);
        std::string name = id ? reinterpret_cast<const char*>(id.get()) : "";
        int difference = -1, picture = -1;
        for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d)
            for (int p = 0; p < PICTURES_PER_STAGE; ++p)
                if (name == "box-d" + std::to_string(d + 1) + "-" + PICTURE_NAMES[p]) difference = d, picture = p;
        if (difference < 0) {
            ADD_FAILURE() << file << ": a hit box named '" << name << "'";
            continue;
        }
        std::string where = file + ": " + name;
        EXPECT_FALSE(seen[difference][picture]) << where << " twice";
        seen[difference][picture] = true;
        int x = IntAttribute(rect, "x", where), y = IntAttribute(rect, "y", where);
        int width = IntAttribute(rect, "width", where), height = IntAttribute(rect, "height", where);
        // From the picture's pixels to the client's exclusive bounds.
        boxes[difference][picture] = {PICTURE_X[picture] + x - 1, PICTURE_X[picture] + x + width,
                                      PICTURE_Y + y - 1, PICTURE_Y + y + height};
    }
    for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d)
        for (int p = 0; p < PICTURES_PER_STAGE; ++p)
            EXPECT_TRUE(seen[d][p]) << file << " has no hit box for " << Where(stage, d, p);
    return boxes;
}

TEST(HitBoxes, TheStageTableAgreesWithThePicturesSources) {
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        StageBoxes svg = ReadSvgBoxes(stage);
        for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d) {
            for (int p = 0; p < PICTURES_PER_STAGE; ++p) {
                const HitBox& table = stageTable[stage - 1].differences[d].boxes[p];
                const HitBox& drawn = svg[d][p];
                std::string where = Where(stage, d, p);
                EXPECT_EQ(table.xLow, drawn.xLow) << where << ": left edge (xLow) of the table is not the SVG's";
                EXPECT_EQ(table.xHigh, drawn.xHigh) << where << ": right edge (xHigh) of the table is not the SVG's";
                EXPECT_EQ(table.yLow, drawn.yLow) << where << ": top edge (yLow) of the table is not the SVG's";
                EXPECT_EQ(table.yHigh, drawn.yHigh) << where << ": bottom edge (yHigh) of the table is not the SVG's";
            }
        }
    }
}

// One click probe: a point next to an edge, inside or outside the box.
struct Probe {
    const char* edge;
    bool inside;
    int32_t x, y;
};

std::array<Probe, 8> ProbesOf(const HitBox& box) {
    int32_t midX = (box.xLow + box.xHigh) / 2, midY = (box.yLow + box.yHigh) / 2;
    return {{{"left", true, box.xLow + 1, midY},
             {"left", false, box.xLow, midY},
             {"right", true, box.xHigh - 1, midY},
             {"right", false, box.xHigh, midY},
             {"top", true, midX, box.yLow + 1},
             {"top", false, midX, box.yLow},
             {"bottom", true, midX, box.yHigh - 1},
             {"bottom", false, midX, box.yHigh}}};
}

// Puts the game at the start of `stage`'s play, nothing found yet.
void StartStage(int stage) {
    gameState.mode = MODE_PLAY;
    gameState.stage = stage;
    gameState.remaining = DIFFERENCES_PER_STAGE;
    gameState.clearTextY = INITIAL_GAME_STATE.clearTextY;
    for (bool& found : gameState.found) found = false;
}

TEST(HitBoxes, AClickOnePixelInsideEachEdgeFindsTheDifferenceAndOneOutsideDoesNot) {
    TemporaryWorkingDirectory folder;   // no pictures: the boxes do not depend on them
    ResetProgram();
    Step(0, 0, false);   // the first frame: loading and the title
    for (int stage = 1; stage <= STAGE_COUNT; ++stage) {
        StageBoxes svg = ReadSvgBoxes(stage);
        for (int d = 0; d < DIFFERENCES_PER_STAGE; ++d) {
            for (int p = 0; p < PICTURES_PER_STAGE; ++p) {
                for (const Probe& probe : ProbesOf(svg[d][p])) {
                    StartStage(stage);
                    Step(probe.x, probe.y, false);
                    Step(probe.x, probe.y, true);
                    std::string what = Where(stage, d, p) + ", " + probe.edge + " edge: a click at (" +
                                       std::to_string(probe.x) + ", " + std::to_string(probe.y) + "), one pixel " +
                                       (probe.inside ? "inside" : "outside");
                    if (probe.inside) {
                        EXPECT_TRUE(gameState.found[d]) << what << ", missed the difference";
                        EXPECT_EQ(gameState.remaining, DIFFERENCES_PER_STAGE - 1) << what << ", found other than one";
                    } else {
                        EXPECT_FALSE(gameState.found[d]) << what << ", found the difference";
                    }
                }
            }
        }
    }
}

}  // namespace

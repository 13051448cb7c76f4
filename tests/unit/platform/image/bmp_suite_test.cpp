// tests/unit/platform/image/bmp_suite_test.cpp -- the public BMP suite: good files exact, the rest harmless
//
// The suite lives beside the project (SHARED_DIR/bmpsuite) and may be missing for someone who
// cloned only the project; these tests then skip. References are PNG files, read with libpng.
#include "platform/image/bmp_decode.h"
#include "platform/testing.h"
#include "platform/win32.h"
#include "tests/lib/png_image.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const fs::path SUITE = fs::path(SHARED_DIR) / "bmpsuite";

struct SuiteEntry {
    std::string file;        // "g/pal8.bmp"
    std::string reference;   // "pal8.png", or "-" for none
};

// The rows of INDEX.tsv: file, reference, description.
std::vector<SuiteEntry> ReadIndex() {
    std::vector<SuiteEntry> entries;
    std::ifstream index(SUITE / "INDEX.tsv");
    std::string line;
    std::getline(index, line);   // column names
    while (std::getline(index, line)) {
        std::istringstream fields(line);
        SuiteEntry entry;
        if (std::getline(fields, entry.file, '\t') && std::getline(fields, entry.reference, '\t'))
            entries.push_back(entry);
    }
    return entries;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A reference picture as top-down rows of blue, green, red without padding.
struct Reference {
    int width = 0, height = 0;
    std::vector<uint8_t> bgr;
};

bool ReadPng(const fs::path& path, Reference* out) {
    test_pictures::Picture picture;
    std::string error;
    if (!test_pictures::ReadPng(path.string(), &picture, &error, test_pictures::Order::Bgr)) return false;
    out->width = picture.width;
    out->height = picture.height;
    out->bgr = std::move(picture.pixels);
    return true;
}

#define SKIP_WITHOUT_SUITE()                                                                    \
    if (!fs::is_directory(SUITE)) GTEST_SKIP() << "no BMP suite at " << SUITE << ": skipped"

TEST(BmpSuite, EveryGoodFileMatchesItsReferencePixelForPixel) {
    SKIP_WITHOUT_SUITE();
    int checked = 0;
    for (const SuiteEntry& entry : ReadIndex()) {
        if (!entry.file.starts_with("g/")) continue;
        SCOPED_TRACE(entry.file);
        // Pixel density is ignored when loading: the file's own pixels are compared.
        std::string referenceName =
            entry.file == "g/pal8nonsquare.bmp" ? "pal8nonsquare-e.png" : entry.reference;
        Reference reference;
        ASSERT_TRUE(ReadPng(SUITE / "reference" / referenceName, &reference)) << referenceName;
        std::vector<uint8_t> bytes = ReadFile(SUITE / entry.file);
        platform::BmpImage image;
        const char* error = platform::DecodeBmp(bytes.data(), bytes.size(), &image);
        ++checked;
        if (error) {
            ADD_FAILURE() << "refused: " << error;
            continue;
        }
        EXPECT_EQ(image.width, reference.width);
        EXPECT_EQ(image.height, reference.height);
        int mismatches = 0;
        for (int y = 0; y < image.height && y < reference.height && image.width == reference.width; ++y) {
            const uint8_t* got = image.bits + size_t(image.height - 1 - y) * image.stride;
            const uint8_t* want = reference.bgr.data() + size_t(y) * reference.width * 3;
            for (int x = 0; x < image.width; ++x) {
                if (memcmp(got + 3 * x, want + 3 * x, 3) == 0) continue;
                if (mismatches++ < 3)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ") expected bgr " << int(want[3 * x]) << " "
                                  << int(want[3 * x + 1]) << " " << int(want[3 * x + 2]) << ", got "
                                  << int(got[3 * x]) << " " << int(got[3 * x + 1]) << " " << int(got[3 * x + 2]);
            }
        }
        EXPECT_EQ(mismatches, 0);
        free(image.bits);
    }
    EXPECT_GT(checked, 0) << "INDEX.tsv lists no good files";
}

// Questionable and bad files through LoadImageA itself: each is refused or gives a bitmap of a
// sane size (every picture in the suite is at most 127 x 64; a questionable one with a reference
// has the reference's size), and nothing leaks.
TEST(BmpSuite, QuestionableAndBadFilesNeverDoHarm) {
    SKIP_WITHOUT_SUITE();
    int before = PlatformLiveGdiObjectCount();
    int loaded = 0, refused = 0;
    for (const SuiteEntry& entry : ReadIndex()) {
        if (!entry.file.starts_with("q/") && !entry.file.starts_with("b/")) continue;
        SCOPED_TRACE(entry.file);
        fs::path path = SUITE / entry.file;
        HBITMAP bitmap = static_cast<HBITMAP>(
            LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        if (!bitmap) {
            ++refused;
            continue;
        }
        ++loaded;
        BITMAP description = {};
        ASSERT_EQ(GetObjectA(bitmap, sizeof description, &description), int(sizeof description));
        EXPECT_GT(description.bmWidth, 0);
        EXPECT_LE(description.bmWidth, 127);
        EXPECT_GT(description.bmHeight, 0);
        EXPECT_LE(description.bmHeight, 64);
        Reference reference;
        if (entry.reference.ends_with(".png") && ReadPng(SUITE / "reference" / entry.reference, &reference)) {
            EXPECT_EQ(description.bmWidth, reference.width);
            EXPECT_EQ(description.bmHeight, reference.height);
        }
        DeleteObject(bitmap);
    }
    EXPECT_EQ(PlatformLiveGdiObjectCount(), before);
    printf("questionable and bad files: %d loaded, %d refused\n", loaded, refused);
}

// Files Windows refuses, and so do we.
TEST(BmpSuite, ClearlyInvalidFilesAreRefused) {
    SKIP_WITHOUT_SUITE();
    for (const char* file : {"b/badbitcount.bmp", "b/badheadersize.bmp", "b/badplanes.bmp", "b/badwidth.bmp",
                             "b/reallybig.bmp", "b/rletopdown.bmp", "b/shortfile.bmp"}) {
        SCOPED_TRACE(file);
        std::vector<uint8_t> bytes = ReadFile(SUITE / file);
        ASSERT_FALSE(bytes.empty());
        platform::BmpImage image;
        EXPECT_NE(platform::DecodeBmp(bytes.data(), bytes.size(), &image), nullptr);
        EXPECT_EQ(image.bits, nullptr);
    }
}

}  // namespace

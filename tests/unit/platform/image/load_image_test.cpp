// tests/unit/platform/image/load_image_test.cpp -- LoadImageA: bitmap files as DIB sections, stock icon and cursor
#include "bmp_fixtures.h"
#include "platform/testing.h"
#include "platform/win32.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

// This test program links no game; the layer's libraries expect the frame routine to exist.
int GameFrame() { return 0; }

namespace {

namespace fs = std::filesystem;

constexpr UINT FILE_FLAGS = LR_LOADFROMFILE | LR_CREATEDIBSECTION;

std::vector<uint8_t> FixtureBytes(const std::string& name) {
    for (const bmpfixture::Fixture& fixture : bmpfixture::EdgeCases())
        if (fixture.name == name) return fixture.bytes;
    ADD_FAILURE() << "no fixture " << name;
    return {};
}

class LoadImageFile : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/bmp-load-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        gdiBefore = PlatformLiveGdiObjectCount();
    }
    void TearDown() override {
        EXPECT_EQ(PlatformLiveGdiObjectCount(), gdiBefore) << "GDI objects leaked";
        fs::remove_all(dir);
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        fs::path path = dir / fs::path(reinterpret_cast<const char8_t*>(name.c_str()));
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path.string();
    }
    fs::path dir;
    int gdiBefore = 0;
};

// The game's way: load, read the size, select into a memory DC, BitBlt into a 24-bit canvas.
TEST_F(LoadImageFile, PictureBlitsIntoA24BitDibSectionWithItsOwnPixels) {
    std::string path = Write("rle8.bmp", FixtureBytes("rle8-runs-past-row"));
    HBITMAP picture = static_cast<HBITMAP>(LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, FILE_FLAGS));
    ASSERT_NE(picture, nullptr);
    BITMAP description = {};
    ASSERT_EQ(GetObjectA(picture, sizeof description, &description), int(sizeof description));
    EXPECT_EQ(description.bmWidth, 4);
    EXPECT_EQ(description.bmHeight, 3);
    EXPECT_EQ(description.bmBitsPixel, 24);

    // A 6 x 5 canvas, the picture copied to (1, 1).
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 6;
    info.bmiHeader.biHeight = 5;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP canvas = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(canvas, nullptr);
    HDC canvasDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldCanvas = SelectObject(canvasDc, canvas);
    HDC pictureDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldPicture = SelectObject(pictureDc, picture);
    EXPECT_TRUE(BitBlt(canvasDc, 1, 1, description.bmWidth, description.bmHeight, pictureDc, 0, 0, SRCCOPY));

    const uint32_t R = 0xFF0000, G = 0x00FF00, B = 0x0000FF, K = 0;
    const uint32_t expected[5][6] = {{K, K, K, K, K, K},
                                     {K, K, K, B, G, K},
                                     {K, G, K, K, K, K},
                                     {K, R, R, R, R, K},
                                     {K, K, K, K, K, K}};
    const int stride = (6 * 3 + 3) & ~3;
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            const uint8_t* p = static_cast<uint8_t*>(bits) + (4 - y) * stride + 3 * x;
            uint32_t got = uint32_t(p[2]) << 16 | p[1] << 8 | p[0];
            EXPECT_EQ(got, expected[y][x]) << std::hex << "at (" << x << ", " << y << "): expected "
                                           << expected[y][x] << ", got " << got;
        }

    SelectObject(pictureDc, oldPicture);
    DeleteDC(pictureDc);
    DeleteObject(picture);
    SelectObject(canvasDc, oldCanvas);
    DeleteDC(canvasDc);
    DeleteObject(canvas);
}

TEST_F(LoadImageFile, RelativeNamesAreLookedUpInTheCurrentDirectory) {
    Write("1-c.bmp", FixtureBytes("rgb24-2x2"));
    fs::path previous = fs::current_path();
    fs::current_path(dir);
    HANDLE picture = LoadImageA(nullptr, "1-c.bmp", IMAGE_BITMAP, 0, 0, FILE_FLAGS);
    fs::current_path(previous);
    EXPECT_NE(picture, nullptr);
    DeleteObject(picture);
}

// Names are code page 932, as every string of the program; the file system names files in UTF-8.
TEST_F(LoadImageFile, JapaneseNamesFindTheFileOfThatName) {
    Write(reinterpret_cast<const char*>(u8"絵.bmp"), FixtureBytes("rgb24-2x2"));
    std::string path = (dir / "").string() + "絵.bmp";   // the literal is code page 932 bytes
    HANDLE picture = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, FILE_FLAGS);
    EXPECT_NE(picture, nullptr);
    DeleteObject(picture);
}

TEST_F(LoadImageFile, DesiredSizeIsTakenOnlyWhenItIsTheFilesOwn) {
    std::string path = Write("pic.bmp", FixtureBytes("rgb24-2x2"));
    for (auto [cx, cy, loads] : {std::tuple{0, 0, true}, {2, 2, true}, {2, 0, true}, {0, 2, true},
                                 {4, 4, false}, {2, 3, false}, {-1, 0, false}}) {
        SCOPED_TRACE(testing::Message() << cx << " x " << cy);
        HANDLE picture = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, cx, cy, FILE_FLAGS);
        EXPECT_EQ(picture != nullptr, loads);
        DeleteObject(picture);
    }
}

TEST_F(LoadImageFile, WhatCannotBeReadAsABitmapGivesNull) {
    std::string good = Write("good.bmp", FixtureBytes("rgb24-2x2"));
    std::string zero = Write("zero.bmp", {});
    std::string truncated = Write("truncated.bmp", FixtureBytes("truncated-pixels"));
    std::string huge = Write("huge.bmp", FixtureBytes("huge-in-tiny-file"));
    fs::create_directory(dir / "folder.bmp");
    std::string folder = (dir / "folder.bmp").string();
    std::string missing = (dir / "missing.bmp").string();
    std::string fifo = (dir / "fifo.bmp").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        const char* what;
        const char* name;
        UINT type;
        UINT flags;
    } cases[] = {
        {"missing file", missing.c_str(), IMAGE_BITMAP, FILE_FLAGS},
        {"directory of that name", folder.c_str(), IMAGE_BITMAP, FILE_FLAGS},
        {"zero-byte file", zero.c_str(), IMAGE_BITMAP, FILE_FLAGS},
        {"named pipe (no writer: reading it would wait for ever)", fifo.c_str(), IMAGE_BITMAP, FILE_FLAGS},
        {"truncated file", truncated.c_str(), IMAGE_BITMAP, FILE_FLAGS},
        {"huge dimensions in a tiny file", huge.c_str(), IMAGE_BITMAP, FILE_FLAGS},
        {"bitmap resource (there are none)", good.c_str(), IMAGE_BITMAP, LR_CREATEDIBSECTION},
        {"resource number as a file name", MAKEINTRESOURCEA(1), IMAGE_BITMAP, FILE_FLAGS},
        {"icon from a file", good.c_str(), IMAGE_ICON, LR_LOADFROMFILE},
        {"unknown image type", good.c_str(), 7, FILE_FLAGS},
        {"no name", nullptr, IMAGE_BITMAP, FILE_FLAGS},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(LoadImageA(nullptr, c.name, c.type, 0, 0, c.flags), nullptr);
    }
    // Without LR_CREATEDIBSECTION a file still loads (as a DIB section).
    HANDLE plain = LoadImageA(nullptr, good.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE);
    EXPECT_NE(plain, nullptr);
    DeleteObject(plain);
}

// Peak resident memory of this process so far, in bytes.
int64_t PeakResident() {
    rusage usage = {};
    getrusage(RUSAGE_SELF, &usage);
    return int64_t(usage.ru_maxrss) * 1024;
}

// A file's header is checked against the decoder's limit and the file's length before its data
// is read, and what follows the data a picture can use is never read: memory stays bounded by
// what the picture needs, however long the file. Each file is 300 MB, sparse (no disk used);
// reading one whole raises the peak by 300 MB.
TEST_F(LoadImageFile, ALongFileIsReadOnlyAsFarAsItsPictureNeeds) {
    constexpr off_t FILE_SIZE = off_t(300) << 20;
    constexpr int64_t ALLOWED = int64_t(32) << 20;
    struct Case {
        const char* what;
        bmpfixture::Layout layout;
        bool loads;
    } cases[] = {
        {"30000 x 30000, past the decoder's limit", [] { bmpfixture::Layout l; l.width = 30000; l.height = 30000; return l; }(),
         false},
        {"run-length 1000 x 1000, the rest of the file unused", [] {
             bmpfixture::Layout l; l.width = 1000; l.height = 1000; l.bitCount = 8; l.compression = bmpfixture::RLE8;
             l.palette = {0xFF0000}; l.pixels = {0, 1}; return l; }(),   // end of bitmap at once
         true},
        {"1000 x 1000 at 24 bits, padded with 297 MB", [] { bmpfixture::Layout l; l.width = 1000; l.height = 1000; return l; }(),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = Write("long.bmp", bmpfixture::Build(c.layout));
        ASSERT_EQ(truncate(path.c_str(), FILE_SIZE), 0);
        // In a child of its own: the peak only ever rises, so one case's reading would hide the next's.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int64_t before = PeakResident();
            HANDLE picture = LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, FILE_FLAGS);
            int64_t grown = PeakResident() - before;
            _exit((grown < ALLOWED ? 0 : 1) | ((picture != nullptr) == c.loads ? 0 : 2));
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status) & 1, 0) << "the peak rose by 32 MB or more";
        EXPECT_EQ(WEXITSTATUS(status) & 2, 0) << (c.loads ? "the picture did not load" : "the picture loaded");
    }
}

TEST(LoadImageStock, ApplicationIconAndArrowCursorAreSharedNonNullHandles) {
    int gdiBefore = PlatformLiveGdiObjectCount();
    const UINT flags = LR_SHARED | LR_DEFAULTSIZE;
    HANDLE icon = LoadImageA(nullptr, IDI_APPLICATION, IMAGE_ICON, 0, 0, flags);
    HANDLE cursor = LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, flags);
    ASSERT_NE(icon, nullptr);
    ASSERT_NE(cursor, nullptr);
    EXPECT_NE(icon, cursor);
    EXPECT_EQ(LoadImageA(nullptr, IDI_APPLICATION, IMAGE_ICON, 0, 0, flags), icon);
    EXPECT_EQ(LoadImageA(nullptr, IDC_ARROW, IMAGE_CURSOR, 0, 0, flags), cursor);
    // Not GDI objects: nothing was created, and GDI does not take them for one.
    EXPECT_EQ(PlatformLiveGdiObjectCount(), gdiBefore);
    BITMAP description;
    EXPECT_EQ(GetObjectA(icon, sizeof description, &description), 0);
    // Other resources, or any from a module, do not exist.
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(32513), IMAGE_ICON, 0, 0, flags), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, MAKEINTRESOURCEA(32513), IMAGE_CURSOR, 0, 0, flags), nullptr);
    HINSTANCE module = reinterpret_cast<HINSTANCE>(0x400000);
    EXPECT_EQ(LoadImageA(module, IDI_APPLICATION, IMAGE_ICON, 0, 0, flags), nullptr);
    EXPECT_EQ(LoadImageA(nullptr, IDI_APPLICATION, IMAGE_BITMAP, 0, 0, flags), nullptr);
}

}  // namespace

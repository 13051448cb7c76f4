// tests/windows/bmp_probe.cpp -- loads .bmp files as the game does and writes what it got as PPM
//
//     bmp_probe OUT_DIR FILE...
//
// Built twice from this one source: on Linux against our layer and for Windows with MinGW-w64,
// run under Wine, so that tests/windows/bmp_crosscheck.sh can compare the two loaders file by
// file. Each file is loaded exactly as the game loads its pictures (LoadImageA from the file as a
// DIB section, GetObjectA for its size, BitBlt out of a memory DC) into a 24-bit top-down DIB
// section of the picture's size, which is written to OUT_DIR/<name>.ppm. Output, one line a file:
//     loading <file>              (flushed first, so a driver can tell which file ended the process)
//     <file>\t<width>x<height>    or    <file>\trefused
#include "platform/win32.h"
#include "probe_ppm.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

// The file name without its folders; both kinds of separator, as a Windows path may hold either.
std::string BaseName(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; ++p)
        if (*p == '/' || *p == '\\') name = p + 1;
    return name;
}

// One file: prints its result line; false when the probe itself failed (not when the file was
// refused, which is a result).
bool Probe(const std::string& outDir, const char* file) {
    HBITMAP picture = static_cast<HBITMAP>(
        LoadImageA(nullptr, file, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
    if (picture == nullptr) {
        printf("%s\trefused\n", file);
        return true;
    }
    BITMAP description = {};
    GetObjectA(picture, sizeof description, &description);
    int width = description.bmWidth, height = description.bmHeight;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;          // top-down: rows in the PPM's order
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP copy = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (copy == nullptr || bits == nullptr) {
        fprintf(stderr, "bmp_probe: %s: no %d x %d DIB section for the copy\n", file, width, height);
        DeleteObject(picture);
        return false;
    }
    HDC pictureDc = CreateCompatibleDC(nullptr);
    HDC copyDc = CreateCompatibleDC(nullptr);
    HGDIOBJ oldPicture = SelectObject(pictureDc, picture);
    HGDIOBJ oldCopy = SelectObject(copyDc, copy);
    BOOL copied = BitBlt(copyDc, 0, 0, width, height, pictureDc, 0, 0, SRCCOPY);
    SelectObject(pictureDc, oldPicture);
    SelectObject(copyDc, oldCopy);
    DeleteDC(pictureDc);
    DeleteDC(copyDc);

    bool written = copied && WritePpm(outDir + "/" + BaseName(file) + ".ppm", static_cast<const BYTE*>(bits),
                                      width, height, (width * 3 + 3) & ~3);
    DeleteObject(copy);
    DeleteObject(picture);
    if (!written) {
        fprintf(stderr, "bmp_probe: %s: %s\n", file, copied ? "cannot write the PPM" : "BitBlt failed");
        return false;
    }
    printf("%s\t%dx%d\n", file, width, height);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: bmp_probe OUT_DIR FILE...\n");
        return 2;
    }
    std::string outDir = argv[1];
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        printf("loading %s\n", argv[i]);
        fflush(stdout);
        ok = Probe(outDir, argv[i]) && ok;
        fflush(stdout);
    }
    return ok ? 0 : 1;
}

// platform/image/image_load.cpp -- LoadImageA: the stock icon and cursor, and .bmp files as DIB sections
#include "platform/image/bmp_decode.h"
#include "platform/image/bmp_header.h"
#include "platform/text/codepage.h"
#include "platform/gdi/gdi_objects.h"
#include "platform/win32.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

namespace {

constexpr uintptr_t STOCK_RESOURCE_ID = 32512;   // IDI_APPLICATION and IDC_ARROW

// The system's application icon and arrow cursor exist once per process and are never
// destroyed. They are not GDI objects: the addresses of these two bytes are their handles,
// distinct from each other and from every table handle, non-null and the same at every call.
char applicationIcon;
char arrowCursor;

bool IsResourceId(LPCSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

// Reads up to `limit` bytes of an open file from its current position into `data`; returns how
// many there were (fewer at the end of the file, which another program may have cut short
// meanwhile: the file is read rather than mapped, since a mapped page past a new end of the
// file would end the program with SIGBUS when touched), or -1 when reading fails.
ssize_t ReadUpTo(int fd, uint8_t* data, size_t limit) {
    size_t done = 0;
    while (done < limit) {
        ssize_t got = read(fd, data + done, limit - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;   // the end, sooner than the size said
        done += size_t(got);
    }
    return ssize_t(done);
}

// Reads the part of an open bitmap file of `fileSize` bytes that decoding uses, into memory
// the caller frees; `*length` is what was there to read. The headers are read and checked
// first, against the file's length: a header that declares more than the decoder takes, or
// more pixel data than the file holds, is refused before any memory is set aside for it, and
// what follows the picture's data is never read. Null when the file is no bitmap we can read,
// the memory cannot be had, or reading fails.
uint8_t* ReadBitmapFile(int fd, uint64_t fileSize, size_t* length) {
    uint8_t head[platform::BMP_HEADER_BYTES];
    ssize_t headSize = ReadUpTo(fd, head, sizeof head);
    if (headSize < 0) return nullptr;
    platform::BmpHeader header;
    if (platform::CheckBmpHeader(head, size_t(headSize), fileSize, &header)) return nullptr;
    if (header.bytesUsed > SIZE_MAX) return nullptr;
    size_t used = std::max(size_t(header.bytesUsed), size_t(headSize));
    uint8_t* data = static_cast<uint8_t*>(malloc(used));
    if (!data) return nullptr;
    memcpy(data, head, size_t(headSize));
    ssize_t rest = ReadUpTo(fd, data + headSize, used - size_t(headSize));
    if (rest < 0) {
        free(data);
        return nullptr;
    }
    *length = size_t(headSize) + size_t(rest);
    return data;
}

// Reads and decodes one regular file; null when it cannot be opened, is not a regular file
// (a directory of that name, a device), cannot be read into memory, is not a bitmap we can
// read, or is not of the desired size (0 takes the file's own).
HBITMAP LoadBitmapFile(const char* path, int desiredWidth, int desiredHeight) {
    int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0) {
        close(fd);
        return nullptr;
    }
    size_t size = 0;
    uint8_t* data = ReadBitmapFile(fd, uint64_t(info.st_size), &size);
    close(fd);
    if (!data) return nullptr;
    // Decoded from what was read: a file cut short since the check is refused here.
    platform::BmpImage image;
    const char* error = platform::DecodeBmp(data, size, &image);
    free(data);
    if (error) return nullptr;
    bool sizeRefused = (desiredWidth != 0 && desiredWidth != image.width) ||
                       (desiredHeight != 0 && desiredHeight != image.height);
    if (sizeRefused) {
        free(image.bits);
        return nullptr;
    }
    // A positive height: the decoder's rows are bottom-up, as a DIB section's are.
    return platform::GdiAdoptDibSection(image.bits, image.width, image.height);
}

}  // namespace

// Called by the shell for the window class's icon and cursor, and by the game's picture loading
// for its bitmap files. Icons and cursors: only the stock IDI_APPLICATION / IDC_ARROW with no
// module, always the same handle (shared whether or not LR_SHARED is given: there is no
// DestroyIcon to free a copy with). Bitmaps: only from files (LR_LOADFROMFILE; there are no
// resources), always a 24-bit bottom-up DIB section of the file's own size, with or without
// LR_CREATEDIBSECTION. A desired width or height other than 0 or the file's own is refused
// with null rather than ignored, as no scaling is done. Every failure returns null, no memory
// for the file's name included.
HANDLE WINAPI LoadImageA(HINSTANCE hInst, LPCSTR name, UINT type, int cx, int cy, UINT fuLoad) try {
    if (!name) return nullptr;
    if (type == IMAGE_ICON || type == IMAGE_CURSOR) {
        if (hInst || (fuLoad & LR_LOADFROMFILE) || !IsResourceId(name)) return nullptr;
        if (reinterpret_cast<uintptr_t>(name) != STOCK_RESOURCE_ID) return nullptr;
        return type == IMAGE_ICON ? static_cast<HANDLE>(&applicationIcon) : static_cast<HANDLE>(&arrowCursor);
    }
    if (type != IMAGE_BITMAP || !(fuLoad & LR_LOADFROMFILE) || IsResourceId(name) || cx < 0 || cy < 0)
        return nullptr;
    // The name is code page 932, as every string the program passes; the file system here
    // names files in UTF-8. Plain ASCII names such as "1-c.bmp" come through unchanged.
    std::string path = platform::Cp932ToUtf8(name, strlen(name));
    if (path.empty()) return nullptr;
    return LoadBitmapFile(path.c_str(), cx, cy);
} catch (const std::bad_alloc&) {
    return nullptr;
}

// platform/ports/windows/checked_load_image.cpp -- LoadImageA that refuses a bitmap file its header does not fit
#include "platform/ports/windows/checked_load_image.h"

#include "platform/image/bmp_header.h"

#undef LoadImageA   // from here on, the system's

namespace {

// Whether the file `name` names is one our decoder would read, by its headers and length.
// A file that cannot be opened or read is left to the system, which fails on it as it fails.
bool HeaderFits(LPCSTR name) {
    HANDLE file = CreateFileA(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return true;
    uint8_t head[platform::BMP_HEADER_BYTES];
    DWORD got = 0;
    LARGE_INTEGER size = {};
    bool read = GetFileSizeEx(file, &size) && ReadFile(file, head, sizeof head, &got, nullptr);
    CloseHandle(file);
    if (!read) return true;
    platform::BmpHeader header;
    return platform::CheckBmpHeader(head, got, uint64_t(size.QuadPart), &header) == nullptr;
}

}  // namespace

// Bitmaps from files are checked first; a file that fails is refused as unreadable (null,
// ERROR_INVALID_DATA) and the system never reads it. Everything else goes to the system as
// it is: resources, icons, cursors.
HANDLE WINAPI LoadImageChecked(HINSTANCE instance, LPCSTR name, UINT type, int width, int height, UINT flags) {
    bool fromFile = type == IMAGE_BITMAP && (flags & LR_LOADFROMFILE) && !IS_INTRESOURCE(name) && name;
    if (fromFile && !HeaderFits(name)) {
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    return LoadImageA(instance, name, type, width, height, flags);
}

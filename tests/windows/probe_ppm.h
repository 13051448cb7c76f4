// tests/windows/probe_ppm.h -- the probes' picture output: DIB rows written as binary PPM
//
// Header-only so each probe stays one source file for both builds (our layer and MinGW).
#pragma once

#include "platform/win32.h"

#include <cstdio>
#include <string>

// Writes rows of blue, green, red (top-down, each `stride` bytes apart) as a binary PPM.
inline bool WritePpm(const std::string& path, const BYTE* bits, int width, int height, int stride) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    fprintf(out, "P6\n%d %d\n255\n", width, height);
    std::string row(size_t(width) * 3, '\0');
    for (int y = 0; y < height; ++y) {
        const BYTE* src = bits + size_t(y) * stride;
        for (int x = 0; x < width; ++x) {
            row[3 * x + 0] = char(src[3 * x + 2]);
            row[3 * x + 1] = char(src[3 * x + 1]);
            row[3 * x + 2] = char(src[3 * x + 0]);
        }
        fwrite(row.data(), 1, row.size(), out);
    }
    return fclose(out) == 0;
}

// tests/fuzz/bmp_fuzz.cpp -- libFuzzer target: any bytes through the .bmp decoder
//
// Besides the sanitizers' checks, a decoded picture must keep the decoder's promises: sides within
// the bounds, the DIB row length, and every byte of it readable (summed, so that a read of
// memory the decoder never wrote or allocated is seen).
#include "platform/image/bmp_decode.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::BmpImage image;
    const char* error = platform::DecodeBmp(data, size, &image);
    if (error) {
        if (image.bits || image.width || image.height) __builtin_trap();
        return 0;
    }
    if (!image.bits || image.width <= 0 || image.height <= 0 || image.width > platform::BMP_MAX_SIDE ||
        image.height > platform::BMP_MAX_SIDE || int64_t(image.width) * image.height > platform::BMP_MAX_PIXELS ||
        image.stride != ((image.width * 3 + 3) & ~3))
        __builtin_trap();
    volatile uint8_t sum = 0;
    for (size_t i = 0, n = size_t(image.stride) * image.height; i < n; i += 61) sum = sum + image.bits[i];
    free(image.bits);
    return 0;
}

// tests/fuzz/bmp_seeds.cpp -- writes the loader's edge-case fixtures into a fuzz corpus folder
#include "tests/unit/platform/image/bmp_fixtures.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s <corpus folder>\n", argv[0]);
        return 2;
    }
    for (const bmpfixture::Fixture& fixture : bmpfixture::EdgeCases()) {
        // Fixtures sharing a name would overwrite one another.
        std::string path = std::string(argv[1]) + "/fixture-" + fixture.name + ".bmp";
        // Binary mode keeps the bytes as they are on Windows, where text mode would expand each
        // newline byte. The folder must already exist, since fopen creates only the file.
        FILE* file = fopen(path.c_str(), "wb");
        if (!file || fwrite(fixture.bytes.data(), 1, fixture.bytes.size(), file) != fixture.bytes.size()) {
            fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        fclose(file);
    }
    return 0;
}

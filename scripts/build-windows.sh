#!/usr/bin/env bash
# scripts/build-windows.sh -- installs what is needed, cross-compiles the game for 64-bit Windows
# with MinGW-w64 into build-windows/, and packs nubirateo-<version>-win64.zip: one folder with
# nubirateo.exe and the stage pictures beside it, ready to unpack and run on Windows.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-windows --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-windows -j "$(nproc)"
(cd build-windows && cpack -G ZIP >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
echo "build-windows: executable $PWD/build-windows/nubirateo.exe"
echo "build-windows: package    $PWD/build-windows/nubirateo-$version-win64.zip"

#!/usr/bin/env bash
# scripts/build-windows.sh -- installs what is needed, cross-compiles the game for 64-bit Windows
# with MinGW-w64 into build-windows/, and packs nubirateo-<version>-win64.zip: one folder with
# nubirateo.exe and the fifteen pictures beside it, ready to unpack and run on Windows, and the
# installer nubirateo-<version>-win64.msi beside it (made by cpack from the same install rules).
# Works from any folder, spaces and Japanese in its name included, and in any locale.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-windows --toolchain "$PWD/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build build-windows -j "${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}"
# CPack's archive library names the zip's entries through the locale's character set: in the C
# locale it cannot read the readme's Japanese name. C.UTF-8 is in every Debian C library.
(cd build-windows && LC_ALL=C.UTF-8 cpack -G ZIP >/dev/null)
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' build-windows/CMakeCache.txt)
echo "build-windows: executable $PWD/build-windows/nubirateo.exe"
echo "build-windows: package    $PWD/build-windows/nubirateo-$version-win64.zip"
echo "build-windows: installer  $PWD/build-windows/nubirateo-$version-win64.msi"

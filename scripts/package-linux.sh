#!/usr/bin/env bash
# scripts/package-linux.sh -- installs what is needed, builds the game for /usr with Debian's
# build flags, and packs build/nubirateo_<version>_amd64.deb with CPack (install it with
# sudo apt install ./build/nubirateo_*.deb).
#
# Usage: scripts/package-linux.sh [OUT_DIR]     (default: build/)
# It installs what building the package needs, the play list, dpkg-dev and file; the package's
# checks (lintian, man) are the tests' (install-deps.sh with no arguments).
# The build tree is OUT_DIR/package (no tests or benchmarks); the package lands in OUT_DIR.
set -euo pipefail
# Folders 755 and files 644 in the package whatever the caller's umask, as dpkg-buildpackage
# does: under umask 077 CPack packs the folders as 700, which nobody but root could enter.
umask 022
cd "$(dirname "$0")/.."
# The play list, dpkg-dev (dpkg-buildflags, dpkg-shlibdeps) and file, which CPack needs to find
# the libraries the program links.
bash scripts/install-deps.sh --play dpkg-dev file
out=${1:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/package

# The flags Debian builds its own packages with (optimisation, hardening: stack protector,
# _FORTIFY_SOURCE, read-only relocations bound at start), as dpkg-buildflags gives them.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$tree" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DNUBIRATEO_TESTS=OFF -DNUBIRATEO_BENCH=OFF -DNUBIRATEO_LAUNCHER_DIR=games \
    -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$tree" -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb=$out/nubirateo_${version}_$arch.deb
rm -f "$deb"
(cd "$tree" && cpack -G DEB -B "$out" >cpack.log 2>&1) || { cat "$tree/cpack.log" >&2; exit 1; }
rm -rf "$out/_CPack_Packages"
[ -f "$deb" ] || { echo "package-linux: cpack made no $deb" >&2; exit 1; }
echo "package-linux: $deb"

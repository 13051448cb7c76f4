#!/usr/bin/env bash
# scripts/package-linux.sh -- installs what is needed, builds the game for /usr with Debian's
# build flags, and packs build/nubirateo_<version>_<arch>.deb with CPack (install it with
# sudo apt install ./build/nubirateo_*.deb).
#
# Usage: scripts/package-linux.sh [--arch ARCH] [OUT_DIR]     (default: this machine's, build/)
# The build tree is OUT_DIR/package (no tests or benchmarks), OUT_DIR/package-ARCH for another
# architecture; the package lands in OUT_DIR. --arch arm64 cross-builds with Debian's multiarch
# (crossbuild-essential-arm64 and the :arm64 libraries, cmake/aarch64-linux-gnu.cmake).
# It installs what building the package needs, the play list, dpkg-dev and file; the package's
# checks (lintian, man) are the tests' (install-deps.sh with no arguments).
set -euo pipefail
# Folders 755 and files 644 in the package whatever the caller's umask, as dpkg-buildpackage
# does: under umask 077 CPack packs the folders as 700, which nobody but root could enter.
umask 022
cd "$(dirname "$0")/.."
# The play list, dpkg-dev (dpkg-buildflags, dpkg-shlibdeps) and file, which CPack needs to find
# the libraries the program links.
bash scripts/install-deps.sh --play dpkg-dev file
host_arch=$(dpkg --print-architecture)
arch=$host_arch
if [ "${1:-}" = --arch ]; then
    arch=${2:?usage: package-linux.sh [--arch ARCH] [OUT_DIR]}
    shift 2
fi
out=${1:-build}
mkdir -p "$out"
out=$(cd "$out" && pwd)
tree=$out/package
cross=()
if [ "$arch" != "$host_arch" ]; then
    # Each architecture Debian names has one GNU triplet, and one toolchain file of that name.
    triplet=$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_TYPE 2>/dev/null) || triplet=unknown
    toolchain=cmake/$triplet.cmake
    [ -f "$toolchain" ] || { echo "package-linux: cannot build for $arch (no $toolchain)" >&2; exit 2; }
    bash scripts/install-deps.sh --cross "$arch"
    tree=$out/package-$arch
    cross=(--toolchain "$toolchain")
    # dpkg-buildflags, dpkg-shlibdeps (through cpack) and strip then work for that architecture.
    export DEB_HOST_ARCH=$arch CC=$triplet-gcc
fi

# The flags Debian builds its own packages with (optimisation, hardening: stack protector,
# _FORTIFY_SOURCE, read-only relocations bound at start), as dpkg-buildflags gives them.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$tree" "${cross[@]}" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
    -DNUBIRATEO_TESTS=OFF -DNUBIRATEO_BENCH=OFF -DNUBIRATEO_LAUNCHER_DIR=games \
    -DCMAKE_C_FLAGS="$(flags CPPFLAGS) $(flags CFLAGS)" \
    -DCMAKE_CXX_FLAGS="$(flags CPPFLAGS) $(flags CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$tree" -j "$(nproc)"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$tree/CMakeCache.txt")
deb=$out/nubirateo_${version}_$arch.deb
rm -f "$deb"
# Each architecture's own staging folder, in its tree: two packages can be made at once.
packed=$tree/packed
rm -rf "$packed"
(cd "$tree" && cpack -G DEB -B "$packed" >cpack.log 2>&1) || { cat "$tree/cpack.log" >&2; exit 1; }
[ -f "$packed/$(basename "$deb")" ] || { echo "package-linux: cpack made no $(basename "$deb") (in $packed)" >&2; exit 1; }
mv "$packed/$(basename "$deb")" "$deb"
rm -rf "$packed"
echo "package-linux: $deb"

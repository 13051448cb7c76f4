#!/usr/bin/env bash
# scripts/install-deps.sh -- installs the Debian packages that building and playing need, and those
# the tests, benchmarks and other builds need on top.
# Safe to run again: packages already present are skipped, and nothing runs apt when all are there.
#
#     bash scripts/install-deps.sh              # both lists: play and test (scripts/test.sh)
#     bash scripts/install-deps.sh --play       # the play list only (scripts/play.sh)
#     bash scripts/install-deps.sh --play NAME...   # the play list and these (the Debian package)
#     bash scripts/install-deps.sh NAME...      # just these (another build script's own needs)
#     bash scripts/install-deps.sh --cross ARCH # cross-building for ARCH (arm64): its compilers and
#                                               # the play list's libraries as ARCH packages
#
# Installing takes root: the script runs apt-get through sudo, or directly when run as root.
# It is quiet: apt's and dpkg's output go to a log, shown only when they fail, and one line says
# what was installed.
set -euo pipefail

# The platform layer's libraries, which a cross build needs again for its own architecture
# (libpng: the window's icon, built into the program as PNGs; FreeType's headers bring it anyway).
library_packages=(libsdl2-dev libfreetype-dev libfontconfig-dev libx11-dev libpng-dev)

# Building the game and playing it.
play_packages=(
  # toolchain
  g++ cmake make pkg-config
  "${library_packages[@]}"
  # the two Japanese faces the game draws its texts in
  fonts-ipafont-mincho fonts-ipafont-gothic fontconfig
)

# The tests and benchmarks, the Windows build and the Debian package, on top of the play list.
test_packages=(
  git
  # test and benchmark harnesses (libxml2: the hit-box test reads the pictures' SVG sources)
  googletest libgtest-dev libgmock-dev libbenchmark-dev libxml2-dev
  # the same program built as a Windows executable (its own faces cut and renamed with fontTools),
  # and played under Wine in a Japanese locale and others; its installer (wixl and msibuild from
  # msitools, olefile to date its summary)
  g++-mingw-w64-x86-64-posix python3-fonttools wine wine64 locales wixl msitools python3-olefile
  # small checks in the test scripts (executable headers, archive contents)
  python3 python3-numpy python3-pil
  # checking the installed desktop entry
  desktop-file-utils
  # the loader's fuzz target (libFuzzer with sanitizers)
  clang libclang-rt-14-dev
  # end-to-end tests in a real X window
  xvfb xauth xdotool x11-utils openbox wmctrl imagemagick
  # a system whose only fonts have no Japanese (the missing-font test)
  fonts-dejavu-core
  # rendering the picture sources and the icon (icoutils: the Windows .ico)
  librsvg2-bin icoutils
  # the Debian package: its dependencies computed (dpkg-dev), checked (lintian), the manual pages,
  # the AppStream metadata (appstream); the arm64 package's programs run under qemu-user
  dpkg-dev lintian man-db appstream qemu-user-static
  # reproducible builds: the zip's entries put in order, two builds compared, a difference shown
  strip-nondeterminism diffoscope-minimal
)

# Root runs apt-get and dpkg itself; anyone else through sudo, which hands its callers'
# environment on to no command: the front end is named on apt-get's own command line (env), so
# debconf never asks.
as_root=(env DEBIAN_FRONTEND=noninteractive)
[ "$(id -u)" -eq 0 ] || as_root=(sudo "${as_root[@]}")
# Called before the first thing that needs root: without sudo, one line says what to do.
need_root() {
  [ "$(id -u)" -eq 0 ] || command -v sudo >/dev/null && return
  echo "install-deps: installing needs root, and sudo is not installed: run this script as root, or install sudo first (su -c 'apt-get install sudo && adduser $(id -un 2>/dev/null || echo YOU) sudo', then log in again)" >&2
  exit 1
}

case "${1:-}" in
"") packages=("${play_packages[@]}" "${test_packages[@]}") ;;
--play) packages=("${play_packages[@]}" "${@:2}") ;;
--cross)
  arch=${2:?usage: install-deps.sh --cross ARCH}
  # Debian's multiarch: ARCH's libraries beside the host's own, once dpkg knows the architecture.
  if [ "$arch" != "$(dpkg --print-architecture)" ] && ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    need_root
    echo "install-deps: adding the architecture $arch (dpkg --add-architecture)"
    "${as_root[@]}" dpkg --add-architecture "$arch"
  fi
  packages=("crossbuild-essential-$arch" "${library_packages[@]/%/:$arch}") ;;
*) packages=("$@") ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

need_root

# One line for the whole install, begun now and ended when apt is done; apt's and dpkg's
# progress go to a log, shown only when they fail.
log=$(mktemp "${TMPDIR:-/tmp}/install-deps.XXXXXX.log")
printf 'install-deps: installing %s ... ' "${missing[*]}"
apt_quiet() {
  # Another apt run (a desktop updater, a second build) holds the lock: wait for it rather than fail.
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 -o Dpkg::Use-Pty=0 "$@" </dev/null >>"$log" 2>&1 && return
  echo "failed"
  cat "$log" >&2
  echo "install-deps: apt-get $1 failed (its output above, kept in $log)" >&2
  exit 1
}
apt_quiet update -q
apt_quiet install -y -q --no-install-recommends "${missing[@]}"
# "N upgraded, M newly installed" as apt counted them.
counted=$(sed -n 's/^\([0-9]* upgraded, [0-9]* newly installed\).*/\1/p' "$log" | tail -1)
rm -f "$log"
echo "done (${counted:-nothing new})"

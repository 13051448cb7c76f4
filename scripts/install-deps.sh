#!/usr/bin/env bash
# scripts/install-deps.sh -- installs the Debian packages that building and playing need, and those
# the tests, benchmarks and other builds need on top.
# Safe to run again: packages already present are skipped, and nothing runs apt when all are there.
#
#     bash scripts/install-deps.sh              # both lists: play and test (scripts/test.sh)
#     bash scripts/install-deps.sh --play       # the play list only (scripts/play.sh)
#     bash scripts/install-deps.sh NAME...      # just these (another build script's own needs)
set -euo pipefail

# Building the game and playing it.
play_packages=(
  # toolchain
  g++ cmake make pkg-config
  # the platform layer's libraries
  libsdl2-dev libfreetype-dev libfontconfig-dev libx11-dev
  # the two Japanese faces the game draws its texts in
  fonts-ipafont-mincho fonts-ipafont-gothic fontconfig
)

# The tests and benchmarks, the Windows build and the Debian package, on top of the play list.
test_packages=(
  git
  # test and benchmark harnesses (libpng: the picture loader's tests read PNG references;
  # libxml2: the hit-box test reads the pictures' SVG sources)
  googletest libgtest-dev libgmock-dev libbenchmark-dev libpng-dev libxml2-dev
  # the same program built as a Windows executable, and played under Wine in a Japanese locale;
  # its installer (wixl and msibuild from msitools, olefile to date its summary)
  g++-mingw-w64-x86-64-posix wine wine64 locales wixl msitools python3-olefile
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
  # the Debian package: its dependencies computed (dpkg-dev), checked (lintian), the manual pages
  dpkg-dev lintian man-db
  # reproducible builds: the zip's entries put in order, two builds compared, a difference shown
  strip-nondeterminism diffoscope-minimal
)

case "${1:-}" in
"") packages=("${play_packages[@]}" "${test_packages[@]}") ;;
--play) packages=("${play_packages[@]}") ;;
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

echo "install-deps: installing ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
# Another apt run (a desktop updater, a second build) holds the lock: wait for it rather than fail.
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"

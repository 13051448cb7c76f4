#!/usr/bin/env bash
# scripts/build-web.sh -- builds the game as a static web page into build-web/.
#
# Installs what it needs (Debian's emscripten, the font subsetter), builds FreeType for the web
# from Debian's own source package once (kept under ~/.cache/nubirateo/, keyed by the versions),
# then configures build-web/obj with emcmake and builds there. The site to publish ends up in
# build-web/site/: index.html, the page's script, the program, the pack of pictures and fonts
# (those four with their content's hash in their names), the offline worker sw.js, the web app
# manifest and its icons, the fonts' licence, and a .gz of each. Serve that folder with any
# static server; nothing else of build-web/ is published.
#
# Usage: scripts/build-web.sh [TARGET...]   (default: everything, the tests' and benchmarks'
# programs for node included; "site" builds the page alone)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

bash scripts/install-deps.sh emscripten python3-fonttools python3-websocket python3-numpy python3-pil chromium firefox-esr nginx imagemagick dpkg-dev \
  g++ cmake xz-utils

# emcc 3.1.6 finds Debian's node-acorn only through NODE_PATH when node is not Debian's own.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcc_version=$(emcc -dumpversion)
# The build machine's own FreeType: with a second architecture added (arm64) dpkg-query would list both.
freetype_version=$(dpkg-query -W -f='${Version}' "libfreetype6:$(dpkg --print-architecture)" 2>/dev/null || true)
[ -n "$freetype_version" ] || { echo "build-web: libfreetype6 is not installed (scripts/install-deps.sh)" >&2; exit 1; }
cache=${NUBIRATEO_CACHE:-$HOME/.cache/nubirateo}/web/emcc-$emcc_version/freetype-$freetype_version-dda
prefix=$cache/install

# FreeType from the same Debian source package as the Linux build's library, with Debian's
# patches (dpkg-source applies them), built for the web without its optional compressors.
build_freetype() {
  local work=$cache/work
  rm -rf "$work" && mkdir -p "$work/apt/parts" "$work/apt/lists/partial" "$work/src"
  # A private apt state: the machine's own archives as deb-src entries in a folder of our own;
  # the machine's apt configuration is not touched.
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$work/apt/parts/nubirateo-src.sources"
  else
    printf '%s\n' 'Types: deb-src' 'URIs: http://deb.debian.org/debian' 'Suites: bookworm bookworm-updates' \
      'Components: main' 'Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg' > "$work/apt/parts/nubirateo-src.sources"
  fi
  local apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$work/apt/parts"
                  -o "Dir::State::Lists=$work/apt/lists" -o Debug::NoLocking=1)
  # As root apt cannot hand the private folder to its sandbox user; it downloads as root then.
  [ "$(id -u)" -ne 0 ] || apt_opts+=(-o APT::Sandbox::User=root)
  apt-get "${apt_opts[@]}" update -qq
  (cd "$work/src" && apt-get "${apt_opts[@]}" source --download-only -qq "freetype=$freetype_version")
  local dsc
  dsc=$(ls "$work"/src/freetype_*.dsc)
  # The archive was checked by apt against the signed index; dpkg-source checks its digests.
  dpkg-source --no-check -x "$dsc" "$work/src/freetype" >/dev/null
  # The rasteriser flattens curves one way on x86-64 and aarch64 and another way elsewhere; the
  # two differ in a few edge pixels. The web takes the x86-64 way (plain 64-bit integer code),
  # so its text comes out exactly as the Linux build's.
  local grays=$work/src/freetype/src/smooth/ftgrays.c
  sed -i 's/^#if FT_SSE2                || \\$/#if FT_SSE2 || defined( __wasm__ ) || \\/' "$grays"
  grep -q 'defined( __wasm__ )' "$grays" || { echo "build-web: cannot select the curve flattening in $grays" >&2; exit 1; }
  emcmake cmake -S "$work/src/freetype" -B "$work/build" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
    -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON >/dev/null
  cmake --build "$work/build" -j "$(nproc)" >/dev/null
  cmake --install "$work/build" >/dev/null
  rm -rf "$work"
}
if [ ! -f "$prefix/lib/libfreetype.a" ]; then
  echo "build-web: building FreeType $freetype_version for the web into $cache"
  build_freetype
fi

# The one place the site folder is named for the build (the tests' CMakeLists names it for them).
site=$root/build-web/site
emcmake cmake -S . -B build-web/obj -DCMAKE_BUILD_TYPE=Release -DNUBIRATEO_WEB_LIBS="$prefix" \
  -DNUBIRATEO_WEB_OUT="$root/build-web/obj/page" -DNUBIRATEO_WEB_SITE="$site" >/dev/null
cmake --build build-web/obj -j "$(nproc)" ${1+--target "$@"}
echo "build-web: the site is in $site (python3 -m http.server -b 127.0.0.1 -d build-web/site)"

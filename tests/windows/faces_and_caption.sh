#!/usr/bin/env bash
# tests/windows/faces_and_caption.sh -- which faces the Windows build draws "ＭＳ 明朝" and
# "ＭＳ ゴシック" with, under Wine on systems with and without them; and the title the game's
# window gives the system when it paints the caption itself
#
# usage: faces_and_caption.sh WINDOWS_BUILD_DIR WORK_DIR PREFIXES_DIR
#
# WINDOWS_BUILD_DIR is build/windows/: its face_probe.exe sits beside the build's fonts/ as the game
# does in its zip. Each case runs it in the Wine prefix of its system (tests/lib/wine_session.sh),
# PREFIXES_DIR/wine-<locale without .UTF-8>-<WINE_FONTS> (with WINE_PREFIXES set, as ctest sets it,
# a copy of that system's shared prefix, made once for every test):
# - a Japanese system with the faces (mapped): it keeps the system's own, and loads no copy;
# - a Japanese system with Gothic only: the system's Gothic, and its own Mincho (each face is
#   decided on its own);
# - English and Chinese systems without any Japanese font: it draws with its own copies;
# - the English one with the exe alone, its fonts/ gone: it asks the system as before, and runs.
# Then the game itself runs on the English system and on a Russian one (1251), and caption_probe.exe
# asks its window for its title by message, as Wine's virtual desktop does to paint the caption:
# it must be ヌビラテオ (an ANSI window procedure answered "?????").
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -uo pipefail
build=${1:?usage: faces_and_caption.sh WINDOWS_BUILD_DIR WORK_DIR PREFIXES_DIR} work=${2:?} prefixes=${3:?}
exe=$build/face_probe.exe
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v wine >/dev/null || skip "wine is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
for file in "$exe" "$build/caption_probe.exe" "$build/nubirateo.exe"; do
    [ -f "$file" ] || fail "no $file (the test windows_build makes it)"
done
[ -d "$(dirname "$exe")/fonts" ] || fail "no fonts/ beside $exe"
mkdir -p "$work" "$prefixes" && work=$(cd "$work" && pwd) && prefixes=$(cd "$prefixes" && pwd) ||
    fail "cannot make $work or $prefixes"
rm -rf "$work/alone" && mkdir -p "$work/alone" && cp "$exe" "$work/alone/" || fail "cannot copy $exe"

. "$here/../lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
trap 'wine_stop; x11_cleanup' EXIT
x11_start || fail "no X display for Wine"

failures=0
# check LOCALE FONTS EXE EXPECTED...: the probe's lines (asked, selected, copy loaded) must match
# EXPECTED, one argument a line; * stands for any face the system falls back to.
check() {
    local locale=$1 fonts=$2 probe=$3 got want
    shift 3
    WINE_LOCALE=$locale WINE_FONTS=$fonts
    wine_prepare "$prefixes/wine-${locale%%.*}-$fonts" || fail "cannot prepare the Wine prefix for $locale, $fonts"
    got=$(timeout -k 5 60 "${WINE_ENV[@]}" wine "$probe" 2>"$work/$locale-$fonts.log" | tr -d '\r')
    want=$(printf '%s\n' "$@")
    # shellcheck disable=SC2053 # a pattern on purpose
    if [[ $got == $want ]]; then
        echo "PASS: $locale, faces $fonts, $(basename "$(dirname "$probe")"): ${got//$'\n'/; }"
    else
        echo "FAIL: $locale, faces $fonts, $probe: got" >&2
        printf '  %s\n' "$got" >&2
        echo "expected" >&2
        printf '  %s\n' "$@" >&2
        failures=$((failures + 1))
    fi
    wine_stop
}

tab=$'\t'
check ja_JP.UTF-8 mapped "$exe" "ＭＳ 明朝${tab}ＭＳ 明朝${tab}no" "ＭＳ ゴシック${tab}ＭＳ ゴシック${tab}no"
check ja_JP.UTF-8 gothic "$exe" "ＭＳ 明朝${tab}copy${tab}yes" "ＭＳ ゴシック${tab}ＭＳ ゴシック${tab}no"
for locale in en_US.UTF-8 zh_CN.UTF-8; do
    check "$locale" none "$exe" "ＭＳ 明朝${tab}copy${tab}yes" "ＭＳ ゴシック${tab}copy${tab}yes"
done
check en_US.UTF-8 none "$work/alone/$(basename "$exe")" "ＭＳ 明朝${tab}*${tab}no" "ＭＳ ゴシック${tab}*${tab}no"
# caption LOCALE FONTS: the game's title, asked for by message, must be its name.
caption() {
    local got
    WINE_LOCALE=$1 WINE_FONTS=$2
    wine_prepare "$prefixes/wine-${1%%.*}-$2" || fail "cannot prepare the Wine prefix for $1, $2"
    (cd "$work" && exec "${WINE_ENV[@]}" wine "$build/nubirateo.exe" >"$work/game-$1.log" 2>&1) &
    local game=$!
    got=$(timeout -k 5 120 "${WINE_ENV[@]}" wine "$build/caption_probe.exe" 90 2>"$work/caption-$1.log" | tr -d '\r')
    if [ "$got" = "ヌビラテオ" ]; then
        echo "PASS: $1: the window answers WM_GETTEXT with $got"
    else
        echo "FAIL: $1: the window answers WM_GETTEXT with '$got', not ヌビラテオ (see $work/caption-$1.log)" >&2
        failures=$((failures + 1))
    fi
    wine_stop
    wait "$game"
}
caption en_US.UTF-8 none
caption ru_RU.UTF-8 none
exit $((failures > 0))

#!/usr/bin/env bash
# tests/windows/face_probe.sh -- which faces the Windows build draws "ＭＳ 明朝" and "ＭＳ ゴシック"
# with, under Wine on systems with and without them
#
# usage: face_probe.sh FACE_PROBE_EXE WORK_DIR
#
# FACE_PROBE_EXE is build/windows/face_probe.exe, beside the build's fonts/ as the game is in its
# zip. Each case runs it in a Wine prefix of its own under WORK_DIR (tests/lib/wine_session.sh):
# - a Japanese system with the faces (mapped): it keeps the system's own, and loads no copy;
# - English and Chinese systems without any Japanese font: it draws with its own copies;
# - the English one with the exe alone, its fonts/ gone: it asks the system as before, and runs.
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -uo pipefail
exe=${1:?usage: face_probe.sh FACE_PROBE_EXE WORK_DIR} work=${2:?}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v wine >/dev/null || skip "wine is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -f "$exe" ] || fail "no face probe at $exe (the test windows_build makes it)"
[ -d "$(dirname "$exe")/fonts" ] || fail "no fonts/ beside $exe"
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"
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
    wine_prepare "$work/prefix-$locale-$fonts" || fail "cannot prepare the Wine prefix for $locale, $fonts"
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
for locale in en_US.UTF-8 zh_CN.UTF-8; do
    check "$locale" none "$exe" "ＭＳ 明朝${tab}Nubirateo Mincho${tab}yes" "ＭＳ ゴシック${tab}Nubirateo Gothic${tab}yes"
done
check en_US.UTF-8 none "$work/alone/$(basename "$exe")" "ＭＳ 明朝${tab}*${tab}no" "ＭＳ ゴシック${tab}*${tab}no"
exit $((failures > 0))

#!/usr/bin/env bash
# tests/windows/probe_crosscheck.sh -- one drawing probe on our layer against the same probe built
# for Windows and run under Wine, case by case, on a Japanese system and others
#
# usage: probe_crosscheck.sh PROBE LINUX_PROBE WINDOWS_PROBE WORK_DIR DIFFERENCES_TSV
#
# PROBE names tests/windows/PROBE.cpp (text_probe, gdi_probe). WINDOWS_PROBE is that source as the
# Windows build makes it (build/windows/PROBE.exe), run under Wine once for each locale in
# WINE_LOCALES (default ja_JP.UTF-8; see wine_session.sh), each in a prefix kept under
# WORK_DIR/prefix-<locale>; LINUX_PROBE (the same source on our layer) is run beside it. Each writes
# one PPM a case and one result line a case. Passes when the result lines are the same, the
# pictures differ from ours exactly as DIFFERENCES_TSV says (case, differing pixels, why), and
# every locale's pictures are those of the first locale, pixel for pixel.
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -uo pipefail
probe=${1:?usage: probe_crosscheck.sh PROBE LINUX_PROBE WINDOWS_PROBE WORK_DIR DIFFERENCES_TSV} linux_probe=${2:?}
exe=${3:?} work=${4:?} expected=${5:?}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v wine >/dev/null || skip "wine is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$linux_probe" ] || fail "no Linux probe at $linux_probe"
[ -f "$exe" ] || fail "no Windows probe at $exe (the test windows_build makes it)"
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"
read -r -a locales <<<"${WINE_LOCALES:-ja_JP.UTF-8}"

. "$root/tests/lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
trap 'wine_stop; x11_cleanup' EXIT
x11_start || fail "no X display for Wine"
rm -rf "$work/ours" && mkdir -p "$work/ours" || fail "cannot make $work/ours"
"$linux_probe" "$work/ours" >"$work/ours.txt" 2>"$work/ours.log" || fail "the Linux probe failed (see $work/ours.log)"
printf 'case\tpixels\twhy\n' >"$work/no_differences.tsv"

# run_in_locale LOCALE: the Windows probe under Wine in LOCALE, into $work/wine-LOCALE, checked
# against ours.
run_in_locale() {
    local out=$work/wine-$1
    WINE_LOCALE=$1
    mkdir -p "$work/prefix-$1"
    wine_prepare "$work/prefix-$1" || fail "cannot prepare the Wine prefix in $work/prefix-$1"
    rm -rf "$out" && mkdir -p "$out" || fail "cannot make $out"
    timeout -k 5 300 "${WINE_ENV[@]}" wine "$exe" "Z:$out" >"$out.raw" 2>"$out.log" ||
        fail "the Windows probe failed under Wine in $1 (see $out.log)"
    tr -d '\r' <"$out.raw" >"$out.txt"   # Windows' console writes CRLF line ends
    diff -u "$out.txt" "$work/ours.txt" || fail "the probes' results differ in $1 (Wine first, ours second)"
    echo "== $1: Wine against ours"
    python3 "$here/probe_crosscheck.py" "$out" "$work/ours" "$expected" || fail "Wine in $1 against ours"
    wine_stop
}

for locale in "${locales[@]}"; do
    run_in_locale "$locale"
done
for locale in "${locales[@]:1}"; do
    echo "== $locale against ${locales[0]}, pixel for pixel"
    python3 "$here/probe_crosscheck.py" "$work/wine-$locale" "$work/wine-${locales[0]}" "$work/no_differences.tsv" ||
        fail "the probe draws otherwise in $locale than in ${locales[0]}"
done
echo PASS

#!/usr/bin/env bash
# tests/windows/probe_crosscheck.sh -- one drawing probe on our layer against the same probe built
# for Windows and run under Wine, case by case
#
# usage: probe_crosscheck.sh PROBE LINUX_PROBE WORK_DIR DIFFERENCES_TSV
#
# PROBE names tests/windows/PROBE.cpp (text_probe, gdi_probe). It is built for Windows with
# MinGW-w64 (rebuilt when its source or our header changed) and run under Wine in a prefix kept
# under WORK_DIR/prefix, and LINUX_PROBE (the same source on our layer) is run beside it; each
# writes one PPM a case and one result line a case. Passes when the result lines are the same
# and the pictures differ exactly as DIFFERENCES_TSV says (case, differing pixels, why).
# Exits 77 (skipped) when Wine, the cross compiler or Xvfb is missing.
set -uo pipefail
probe=${1:?usage: probe_crosscheck.sh PROBE LINUX_PROBE WORK_DIR DIFFERENCES_TSV} linux_probe=${2:?} work=${3:?}
expected=${4:?}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v wine >/dev/null || skip "wine is not installed"
cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++) ||
    skip "no MinGW-w64 cross compiler (package g++-mingw-w64-x86-64-posix)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$linux_probe" ] || fail "no Linux probe at $linux_probe"
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"

# The Windows probe: a static console program, its literals in code page 932 as the game's are.
exe=$work/$probe.exe
if ! [ "$exe" -nt "$here/$probe.cpp" ] || ! [ "$exe" -nt "$root/platform/win32.h" ]; then
    "$cxx" -std=c++20 -O2 -Wall -Wextra -Werror -static -finput-charset=UTF-8 -fexec-charset=CP932 -I"$root" \
        "$here/$probe.cpp" -o "$exe.tmp" -lgdi32 && mv "$exe.tmp" "$exe" || fail "cannot build the Windows probe"
fi

. "$root/tests/lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
trap 'wine_stop; x11_cleanup' EXIT
x11_start || fail "no X display for Wine"
mkdir -p "$work/prefix"
wine_prepare "$work/prefix" || fail "cannot prepare the Wine prefix in $work/prefix"

rm -rf "$work/ours" "$work/wine" && mkdir -p "$work/ours" "$work/wine" || fail "cannot make the output folders"
"$linux_probe" "$work/ours" >"$work/ours.txt" 2>"$work/ours.log" || fail "the Linux probe failed (see $work/ours.log)"
timeout -k 5 60 "${WINE_ENV[@]}" wine "$exe" "Z:$work/wine" >"$work/wine.raw" 2>"$work/wine.log" ||
    fail "the Windows probe failed under Wine (see $work/wine.log)"
tr -d '\r' <"$work/wine.raw" >"$work/wine.txt"   # Windows' console writes CRLF line ends
diff -u "$work/wine.txt" "$work/ours.txt" || fail "the probes' results differ (Wine first, ours second)"

python3 "$here/probe_crosscheck.py" "$work/wine" "$work/ours" "$expected"

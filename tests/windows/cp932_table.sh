#!/usr/bin/env bash
# tests/windows/cp932_table.sh -- reads every single byte and byte pair through Windows' own
# MultiByteToWideChar(932) under Wine, and checks the result against the pinned table
#
# usage: cp932_table.sh PROBE_EXE WORK_DIR TABLE [--update]
#        (WINE_PREFIX_DIR: the Wine folder to use, default WORK_DIR/prefix; any Japanese one will do)
#
# PROBE_EXE is cp932_probe.exe of the Windows build; its dump is made into the compact table of
# cp932_table.py and compared with TABLE (tests/unit/platform/text/cp932_windows.txt, which the
# unit tests hold our decoder to). --update writes TABLE instead; look at its diff before
# committing: the table is what the game must do.
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -uo pipefail
exe=${1:?usage: cp932_table.sh PROBE_EXE WORK_DIR TABLE [--update]} work=${2:?} table=${3:?} update=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v wine >/dev/null || skip "wine is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -f "$exe" ] || fail "no probe at $exe (the test windows_build makes it)"
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"

. "$here/../lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
trap 'wine_stop; x11_cleanup' EXIT
x11_start 640x480 nowm || fail "no X display for Wine"
prefix=${WINE_PREFIX_DIR:-$work/prefix}
mkdir -p "$prefix" || fail "cannot make $prefix"
wine_prepare "$(cd "$prefix" && pwd)" || fail "cannot prepare the Wine prefix in $prefix"
rm -f "$work/dump.txt"
timeout -k 5 60 "${WINE_ENV[@]}" wine "$exe" "Z:$work/dump.txt" >"$work/probe.log" 2>&1 ||
    fail "the probe failed under Wine (see $work/probe.log)"
python3 "$here/cp932_table.py" "$work/dump.txt" >"$work/table.txt" || fail "no table made from the dump (the reason above)"
if [ "$update" = --update ]; then
    cp "$work/table.txt" "$table" && echo "wrote $table" && exit 0
    fail "cannot write $table"
fi
diff -u "$table" "$work/table.txt" ||
    fail "Wine reads code page 932 otherwise than $table says (pinned first, Wine second)"
echo PASS

#!/usr/bin/env bash
# tests/windows/key_state.sh -- the Windows build's GetKeyState against the system's under Wine,
# case by case, as injected keys and a mouse button reach a window and are taken from its queue
#
# usage: key_state.sh PROBE_EXE WORK_DIR
#        (WINE_PREFIX_DIR: the Wine folder to use, default WORK_DIR/prefix; any prefix will do)
#
# PROBE_EXE is key_state_probe.exe of the Windows build (tests/windows/key_state_probe.cpp): its
# GetKeyState, GetMessage and PeekMessage are the build's bindings, and it asks the system's
# GetKeyState beside ours. It runs on a bare X display: no window manager moves the X focus, so
# the window keeps the keyboard it takes itself and SendInput reaches its queue. (Under openbox
# the X focus arrives on its own time, and Wine then brings the thread's key state in line with
# the X keyboard while no message is taken: the cases would compare a moving target.) The probe
# waits on its own queue for each case's input, within a bound of its own.
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -uo pipefail
exe=${1:?usage: key_state.sh PROBE_EXE WORK_DIR} work=${2:?}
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
timeout -k 5 150 "${WINE_ENV[@]}" wine "$exe" 120 >"$work/probe.log" 2>"$work/probe.err"
rc=$?
tr -d '\r' <"$work/probe.log"
case $rc in
0) echo PASS ;;
1) fail "the build's GetKeyState answered otherwise than the system's, or the system's did not move as documented (DIFF and note lines above)" ;;
2) fail "the probe's window never got the keyboard, or its input never came (see $work/probe.err)" ;;
*) fail "the probe ended with $rc (see $work/probe.err)" ;;
esac

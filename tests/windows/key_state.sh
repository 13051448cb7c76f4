#!/usr/bin/env bash
# tests/windows/key_state.sh -- the Windows build's GetKeyState against the system's under Wine,
# case by case, as injected keys and a mouse button reach a window and are taken from its queue
#
# usage: key_state.sh PROBE_EXE WORK_DIR
#        (WINE_PREFIX_DIR: the Wine folder to use, default WORK_DIR/prefix; any prefix will do)
#
# PROBE_EXE is key_state_probe.exe of the Windows build (tests/windows/key_state_probe.cpp): its
# GetKeyState, GetMessage and PeekMessage are the build's bindings, and it asks the system's
# GetKeyState beside ours. It runs twice, each time waiting on its own queue for each case's
# input, within a bound of its own:
# - on a bare X display: the window takes Wine's foreground and the keyboard itself, and no
#   window manager ever moves the X focus;
# - under openbox: the window manager gives the window the X focus on its own time, and Wine then
#   brings the thread's key state in line with the X keyboard while no message is taken; an
#   injected key sent before that is lost. So the script focuses the window (x11_focus) and types
#   F12 on the X keyboard (xdotool), which the probe waits for, and compares, before its cases.
# Exits 77 (skipped) when Wine or Xvfb is missing.
set -uo pipefail
exe=${1:?usage: key_state.sh PROBE_EXE WORK_DIR} work=${2:?}
here=$(cd "$(dirname "$0")" && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

command -v wine >/dev/null || skip "wine is not installed"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -f "$exe" ] || fail "no probe at $exe (the test windows_build makes it)"
exe=$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"

. "$here/../lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
trap 'wine_stop; x11_cleanup' EXIT
prefix=${WINE_PREFIX_DIR:-$work/prefix}
mkdir -p "$prefix" || fail "cannot make $prefix"
prefix=$(cd "$prefix" && pwd)

failures=0
# run NAME WM: the probe on a display of its own (x11_start's WM: nowm or openbox); its lines in
# WORK_DIR/NAME.log, shown.
run() {
    local name=$1 wm=$2 rc window
    x11_start 640x480 "$wm" || fail "no X display for Wine"
    wine_prepare "$prefix" || fail "cannot prepare the Wine prefix in $prefix"
    if [ "$wm" = nowm ]; then
        timeout -k 5 120 "${WINE_ENV[@]}" wine "$exe" 90 >"$work/$name.log" 2>"$work/$name.err"
        rc=$?
    else
        x11_launch "${WINE_ENV[0]}" "$work" "${WINE_ENV[@]:1}" wine "$exe" 90 x
        if window=$(x11_wait_window key_state_probe.exe 60) && x11_focus "$window"; then
            xdotool key F12
        else
            echo "the probe's window did not come, or not to the X focus" >>"$work/$name.err"
        fi
        x11_wait_exit "$GAME_PID" 120
        rc=$?
        cp "$X11_TMP/game.out" "$work/$name.log"
        cat "$X11_TMP/game.err" >>"$work/$name.err"
    fi
    echo "== $name"
    tr -d '\r' <"$work/$name.log"
    case $rc in
    0) echo "PASS: $name" ;;
    1) echo "FAIL: $name: the build's GetKeyState answered otherwise than the system's, or the system's did not move as documented (DIFF and note lines above)" >&2 ;;
    2) echo "FAIL: $name: the probe's window never got the keyboard, or its input never came (see $work/$name.err)" >&2 ;;
    *) echo "FAIL: $name: the probe ended with $rc (see $work/$name.err)" >&2 ;;
    esac
    [ "$rc" = 0 ] || failures=$((failures + 1))
    wine_stop
    x11_cleanup
}
run bare nowm
run openbox openbox
[ "$failures" = 0 ] || exit 1
echo PASS

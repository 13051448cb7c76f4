#!/bin/bash
# tests/e2e/window.sh -- the real program in a real X window: size and title, Escape, close box, no display
#
# Usage: window.sh PROGRAM PICTURE_DIR CASE [wine WINE_DIR], CASE one of size, escape, close,
# nodisplay, icon (native only; WINDOW_ICON_SIZES names the sizes the program carries). With "wine", PROGRAM is the Windows build, run under Wine in the prefix in WINE_DIR
# (made there when missing): the same window, as Windows itself shapes it.
set -u
program=$1
pictures=$2
case_name=$3
runner=${4:-native}
here=$(dirname "$0")
. "$here/../lib/x11_session.sh"

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }

start_game() {
    x11_start || fail "no X session"
    if [ "$runner" = wine ]; then
        . "$here/../lib/wine_session.sh"
        wine_launch "$program" "$pictures" "${5:?wine needs a folder for its prefix}" || fail "no Wine prefix"
        window=$(x11_wait_window "$(basename "$program")" 30) || fail "the game window did not appear under Wine"
    else
        x11_launch "$program" "$pictures"
        window=$(x11_wait_window nubirateo) || fail "the game window did not appear"
    fi
    # Its first frames are up and it reads its input.
    x11_wait_painted "$window" "window_$case_name-start" >/dev/null || fail "the window shows no picture"
}

case "$case_name" in
size)
    start_game "$@"
    size=$(x11_client_size "$window")
    [ "$size" = 640x480 ] || fail "client area is $size, expected 640x480"
    # Changes that must not happen are given half a second to show.
    xdotool windowsize "$window" 800 600 >/dev/null 2>&1
    sleep 0.5
    size=$(x11_client_size "$window")
    [ "$size" = 640x480 ] || fail "after a resize request the client area is $size, expected 640x480"
    wmctrl -i -r "$window" -b add,maximized_vert,maximized_horz >/dev/null 2>&1
    sleep 0.5
    size=$(x11_client_size "$window")
    [ "$size" = 640x480 ] || fail "after a maximize request the client area is $size, expected 640x480"
    title=$(xprop -id "$window" _NET_WM_NAME)
    case "$title" in
    *'"ヌビラテオ"'*) ;;
    *) fail "the title bar should read ヌビラテオ, the window manager sees: $title" ;;
    esac
    x11_screenshot "$window" window_size >/dev/null || fail "no screenshot"
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended by itself"
    ;;
icon)
    # Started in an empty folder: the icon comes from the program itself, not from files beside it.
    empty=$(mktemp -d)
    trap 'x11_cleanup; rm -rf "$empty"' EXIT
    pictures=$empty
    start_game "$@"
    xprop -id "$window" -f _NET_WM_ICON 32c _NET_WM_ICON >"$X11_TMP/icon.txt" 2>&1
    /usr/bin/python3 "$here/net_wm_icon.py" "$here/../../assets" ${WINDOW_ICON_SIZES:?} <"$X11_TMP/icon.txt" ||
        fail "the window's _NET_WM_ICON is not the icon's PNGs (above)"
    ;;
escape)
    start_game "$@"
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || fail "Escape ended the program with exit code $rc, expected 0"
    ;;
close)
    start_game "$@"
    x11_close "$window" || fail "wmctrl could not send the close request"
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || fail "the close request ended the program with exit code $rc, expected 0"
    ;;
nodisplay)
    X11_TMP=$(mktemp -d)
    for display in unset ":4711"; do
        if [ "$display" = unset ]; then
            (unset DISPLAY WAYLAND_DISPLAY; cd "$pictures" && exec timeout 10 "$program") \
                >"$X11_TMP/out" 2>"$X11_TMP/err"
        else
            (unset WAYLAND_DISPLAY; cd "$pictures" && DISPLAY=$display exec timeout 10 "$program") \
                >"$X11_TMP/out" 2>"$X11_TMP/err"
        fi
        rc=$?
        [ "$rc" -eq 1 ] || fail "with DISPLAY $display the exit code is $rc, expected 1"
        lines=$(wc -l <"$X11_TMP/err")
        grep -q '^nubirateo: .*window' "$X11_TMP/err" && [ "$lines" -eq 1 ] ||
            fail "with DISPLAY $display standard error should be one line naming the failure, got: $(cat "$X11_TMP/err")"
    done
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"

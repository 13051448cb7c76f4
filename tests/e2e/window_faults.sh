#!/bin/bash
# tests/e2e/window_faults.sh -- the real program in an X window: the click that activates it, where a
# scaled window is placed, quick taps, a window manager that loses the map request
#
# Usage: window_faults.sh PROGRAM PICTURE_DIR CASE [PROBE] [WINDOW_MANAGER], CASE one of
#   focus_click  with another window focused under openbox, a click on ルール both activates the
#                game and opens the rules page, every time
#   placement    on screens of several sizes, with and without openbox and a panel, a scaled
#                window is centred in the room the panel leaves, or has its top-left corner
#                there when it is larger
#   quick_tap    a tap on ルール whose pointer moves off before the release opens the rules page;
#                read from the layer too, on a bare display (PROBE, tests/e2e/input_probe.cpp):
#                such a tap is reported where it was pressed, and two taps at once are two presses
#   lost_map     under a window manager that drops the first map request (WINDOW_MANAGER,
#                tests/e2e/late_window_manager.cpp) the window still shows, and Escape ends it
# With WINE_DIR set, PROGRAM is the Windows build, run under Wine in the prefix in WINE_DIR
# (focus_click, and quick_tap without the layer's part).
set -u
wine_dir=${WINE_DIR:-}
program=$1
pictures=$2
case_name=$3
probe=${4:-}
late_wm=${5:-}
here=$(dirname "$0")
unset GDK_SCALE NUBIRATEO_SCALE   # the desktop of whoever runs the tests must not pick the factor
. "$here/../lib/x11_session.sh"
# Where the title's buttons are (STAGE_POINTS, tests/lib/stage_table.sh).
. "$here/../lib/stage_table.sh"

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }

# start PROGRAM [ENV=VALUE...] -- [ARGS...]: PROGRAM among the pictures, its window in $window.
start() {
    local prog=$1 envs=()
    shift
    while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    if [ -n "$wine_dir" ] && [ "$prog" = "$program" ]; then
        . "$here/../lib/wine_session.sh"   # (it keeps its own WINE_DIR)
        wine_launch "$prog" "$pictures" "$wine_dir" || fail "no Wine prefix"
    else
        (cd "$pictures" && exec env "${envs[@]}" "$prog" "$@") >"$X11_TMP/game.out" 2>"$X11_TMP/game.err" &
        GAME_PID=$!
    fi
    window=$(x11_wait_window "$(basename "$prog")") || fail "the window did not appear"
}

# on_title: the title screen is up (the rules button's left frame line, all white).
on_title() {
    local f
    f=$(x11_screenshot "$window" "faults-$case_name") || fail "no screenshot"
    [ "$(convert "$f" -crop 1x48+250+351 -format '%[fx:int(255*minima)]' info:)" -eq 255 ]
}
# on_screen title|rules: whether that screen is up.
on_screen() {
    if on_title; then [ "$1" = title ]; else [ "$1" = rules ]; fi
}
# wait_screen title|rules: waits (up to 30 s, on a busy machine) for that screen.
wait_screen() { x11_await 30 on_screen "$1"; }

# placed_at GEOMETRY: the client area is there.
placed_at() { [ "$(client_geometry)" = "$1" ]; }

# work_area_below HEIGHT: the window manager's work area starts HEIGHT pixels down.
work_area_below() {
    [ "$(xprop -root _NET_WORKAREA 2>/dev/null | awk -F'= ' '{ split($2, a, ", "); print a[2] }')" = "$1" ]
}

# client_geometry: "WIDTHxHEIGHT+X+Y" of the client area, X and Y on the screen.
client_geometry() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4}
        /^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h "+" x "+" y}'
}

case "$case_name" in
focus_click)
    x11_start || fail "no X session"
    start "$program" --
    xmessage -geometry +0+0 "another window" >/dev/null 2>&1 &
    X11_PIDS+=("$!")
    other=$(x11_wait_window Xmessage 10) || fail "the other window did not appear"
    for round in 1 2 3; do
        x11_focus "$other" || fail "round $round: the other window could not be focused"
        x11_click "$window" $(button_point rules)
        wait_screen rules || fail "round $round: the click that activated the game did not open the rules page"
        [ "$(xdotool getwindowfocus)" = "$window" ] || fail "round $round: the click did not activate the game"
        x11_click "$window" 100 100
        wait_screen title || fail "round $round: a click on the rules page did not bring the title back"
    done
    ;;
placement)
    # SCREEN WM PANEL SIZE ENV/ARGS...: with a panel PANEL px high along the top (a window whose
    # strut openbox leaves free), the client area is expected centred in the rest of the screen,
    # or at its top or left edge along a side where the window is larger.
    while read -r screen wm panel size settings; do
        read -r sw sh <<<"${screen/x/ }"
        if [ "$panel" -gt 0 ]; then
            # The panel is up, strut set, before openbox starts: openbox takes it in as it
            # manages the windows it finds (a map request sent while it starts can be lost).
            x11_start "$screen" nowm || fail "no X session"
            xmessage -geometry "${sw}x$panel+0+0" panel >"$X11_TMP/panel.log" 2>&1 &
            X11_PIDS+=("$!")
            bar=$(x11_wait_window Xmessage 30 "$!") || fail "the panel did not appear: $(cat "$X11_TMP/panel.log")"
            xprop -id "$bar" -f _NET_WM_STRUT 32c -set _NET_WM_STRUT "0, 0, $panel, 0"
            [ "$wm" = nowm ] || x11_start_openbox || fail "no window manager"
            # The window manager has taken the strut once the work area leaves the panel free.
            x11_await 30 work_area_below "$panel" ||
                fail "openbox never left the panel free: $(xprop -root _NET_WORKAREA)"
        else
            x11_start "$screen" "$wm" || fail "no X session"
        fi
        start "$program" $settings
        read -r w h <<<"${size/x/ }"
        uh=$((sh - panel))
        x=$(( w < sw ? (sw - w) / 2 : 0 )) y=$(( panel + (h < uh ? (uh - h) / 2 : 0) ))
        # Where the window settles once the program and the window manager have placed it.
        x11_await 10 placed_at "$size+$x+$y" ||
            fail "on $screen ($wm, panel $panel) with $settings the window is $(client_geometry), expected $size+$x+$y"
        x11_cleanup
        GAME_PID=
    done <<'EOF_CASES'
1920x1080 openbox 0 1280x960 GDK_SCALE=2 --
1920x1080 nowm 0 1280x960 GDK_SCALE=2 --
1920x1080 openbox 100 1280x960 GDK_SCALE=2 --
1600x1200 openbox 0 1280x960 -- --scale 2
1600x1200 nowm 0 1280x960 -- --scale 2
2560x1440 openbox 0 1920x1440 -- --scale 3
2560x1440 nowm 0 1920x1440 -- --scale 3
1024x768 openbox 0 640x480 --
1024x768 openbox 0 1280x960 -- --scale 2
EOF_CASES
    ;;
quick_tap)
    # xdotool's steps are 20 ms apart: an X server handed several fake events in one go may
    # give them all the pointer's final position, which is not what is tested here.
    x11_start || fail "no X session"
    start "$program" --
    for round in 1 2 3 4 5; do
        # Pressed on ルール, moved 45 px down off it 20 ms later, released 20 ms after that.
        xdotool mousemove --window "$window" $(button_point rules); sleep 0.1
        xdotool mousedown 1 sleep 0.02 mousemove_relative 0 45 sleep 0.02 mouseup 1
        wait_screen rules || fail "round $round: a quick tap on ルール, moved off before the release, was lost"
        x11_click "$window" 100 100
        wait_screen title || fail "round $round: a click on the rules page did not bring the title back"
    done
    [ -n "$wine_dir" ] && { echo "PASS: $case_name"; exit 0; }
    x11_cleanup
    # The layer's view: a tap moved off in the same way, then two taps at once in one place. On a
    # bare display: a window manager holds a grab on every click and replays it to the window, and
    # under load openbox was seen to let the second of two presses made at once vanish on the way
    # (SDL got neither it nor the manager's WM_TAKE_FOCUS for it), which no program can see.
    x11_start 1024x768 nowm || fail "no X session"
    start "$probe" PROBE_PRESSES=1 --
    expected=
    for round in 1 2 3 4 5; do
        x=$((50 * round)) y=100
        xdotool mousemove --window "$window" $x $y; sleep 0.1
        xdotool mousedown 1 sleep 0.02 mousemove_relative 30 0 sleep 0.02 mouseup 1
        sleep 0.2
        xdotool mousemove --window "$window" $x $((y + 200)); sleep 0.1
        xdotool mousedown 1 mouseup 1 mousedown 1 mouseup 1
        sleep 0.2
        expected+="press x=$x y=$y"$'\n'"press x=$x y=$((y + 200))"$'\n'"press x=$x y=$((y + 200))"$'\n'
    done
    # The probe prints a line as each frame takes a press: wait for all fifteen (a lost one fails after 30 s).
    presses_out() { [ "$(grep -c '^press' "$X11_TMP/game.out")" -ge 15 ]; }
    x11_await 30 presses_out
    got=$(cat "$X11_TMP/game.out")
    [ "$got"$'\n' = "$expected" ] || fail "the layer reported the presses as"$'\n'"$got"$'\n'"expected"$'\n'"$expected"
    ;;
lost_map)
    x11_start 1024x768 nowm || fail "no X session"
    "$late_wm" 1 >"$X11_TMP/wm.out" 2>&1 &
    X11_PIDS+=("$!")
    x11_await 30 grep -q ready "$X11_TMP/wm.out"
    grep -q ready "$X11_TMP/wm.out" || fail "the window manager did not start"
    x11_launch "$program" "$pictures"
    window=$(x11_wait_window nubirateo 15) || fail "the window never showed after its map request was lost"
    grep -q lost "$X11_TMP/wm.out" || fail "the window manager was never asked to map the window"
    # The program reads keys once its first frame is up.
    x11_await 30 on_screen title || fail "no title screen"
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || fail "Escape ended the program with exit code $rc, expected 0"
    [ -s "$X11_TMP/game.err" ] && fail "the program wrote on standard error: $(cat "$X11_TMP/game.err")"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"

#!/bin/bash
# tests/e2e/comfort.sh -- the real program in an X window: short taps, drags out of the window,
# the scaled window, the options, the note about missing pictures
#
# Usage: comfort.sh PROGRAM PICTURE_DIR CASE, CASE one of
#   tap        a click whose press and release are 2 ms apart starts the game
#   drag_out   the pointer leaving keeps its last position inside; a press dragged out of the
#              window and released outside leaves no button held, so the next click counts
#   drag_out_layer  the same read from the layer: PROGRAM is tests/e2e/input_probe.cpp, which prints
#              GetKeyState(VK_LBUTTON) and the recorded position whenever they change
#   scale      --scale 2 doubles the window pixel for pixel and clicks land where they should;
#              NUBIRATEO_SCALE, GDK_SCALE and Xft.dpi pick the factor, never beyond the screen
#   options    --help and bad values, before any window
#   missing    started away from its pictures, it says so once on standard error and plays on
set -u
program=$1
pictures=$2
case_name=$3
here=$(dirname "$0")
unset GDK_SCALE NUBIRATEO_SCALE   # the desktop of whoever runs the tests must not pick the factor
. "$here/../lib/x11_session.sh"
. "$here/../lib/stage_table.sh"

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }

# pixel FILE X Y: "R,G,B" of one pixel of a screenshot.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR == 2 { gsub(/[()]/, "", $2); print $2 }' |
        awk -F, '{ print $1 "," $2 "," $3 }'
}
# brightest FILE X Y W H: the largest channel value in a region of a screenshot.
brightest() { convert "$1" -crop "$4x$5+$2+$3" -format '%[fx:int(255*maxima)]' info:; }

# start [ENV=VALUE...] -- [ARGS...]: the program among its pictures, its window in $window.
start() {
    local envs=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do envs+=("$1"); shift; done
    [ $# -gt 0 ] && shift
    (cd "$pictures" && exec env "${envs[@]}" "$program" "$@") >"$X11_TMP/game.out" 2>"$X11_TMP/game.err" &
    GAME_PID=$!
    window=$(x11_wait_window "$(basename "$program")") || fail "the game window did not appear"
    # The game's title is up (the layer's probe draws none: its lines are waited for instead).
    [ "$case_name" = drag_out_layer ] || x11_await 30 title_up || fail "no title screen in the window"
}
stop() {
    kill "$GAME_PID" 2>/dev/null; wait "$GAME_PID" 2>/dev/null; GAME_PID=
}

# is_lit SHOT SCALE: the start button's interior is lit (the pointer is over it).
start_lit() { [ "$(pixel "$1" $((255 * $2)) $((285 * $2)))" = 150,150,150 ]; }
# scale_now: the window's factor, from its width.
scale_now() { local size; size=$(x11_client_size "$window"); echo $(( ${size%x*} / 640 )); }
# title_up [NAME]: the window shows the title (the start button's white frame), saved as NAME.
title_up() {
    local s f
    s=$(scale_now)
    f=$(x11_screenshot "$window" "${1:-comfort-$case_name-title}") || fail "no screenshot"
    [ "$(pixel "$f" $((250 * s)) $((280 * s)))" = 255,255,255 ]
}
# unlit_title_up NAME: the title with neither button lit, saved as NAME.
unlit_title_up() {
    title_up "$1" && [ "$(pixel "$ARTIFACT_DIR/$1.png" $((255 * $(scale_now))) $((285 * $(scale_now))))" = 0,0,0 ]
}
# lit_up NAME SCALE: the title with the start button lit, saved as NAME.
lit_up() {
    local f
    f=$(x11_screenshot "$window" "$1") || fail "no screenshot"
    start_lit "$f" "$2"
}
# play_up SCALE: the play screen: its heading and remaining line.
play_up() {
    local s=$1 f
    f=$(x11_screenshot "$window" "comfort-$case_name-play") || fail "no screenshot"
    [ "$(brightest "$f" $((250 * s)) $((30 * s)) $((200 * s)) $((30 * s)))" -eq 255 ] &&
        [ "$(brightest "$f" $((130 * s)) $((400 * s)) $((500 * s)) $((30 * s)))" -eq 255 ]
}
# wait_for_play SCALE: waits (up to 30 s, on a busy machine) for the play screen.
wait_for_play() { x11_await 30 play_up "$1"; }
# window_origin: the client area's top-left corner in screen coordinates, as "X Y".
window_origin() {
    xwininfo -id "$window" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'
}

case "$case_name" in
tap)
    x11_start || fail "no X session"
    start --
    x11_move "$window" $(button_point start)
    xdotool mousedown 1; sleep 0.002; xdotool mouseup 1
    wait_for_play 1 || fail "a 2 ms click on スタート did not start the game"
    ;;
drag_out)
    x11_start || fail "no X session"
    start --
    read -r ox oy < <(window_origin)
    # Over the start button, then out of the window to the left: the button stays lit, as the
    # position keeps the last place seen inside (not the window's edge, x = 0).
    read -r start_x start_y < <(button_point start)
    x11_move "$window" "$start_x" "$start_y"
    x11_await 30 lit_up comfort-hover 1 || fail "the start button is not lit under the pointer"
    # What must not happen (the button going dark) is given a few frames to show.
    xdotool mousemove $((ox - 40)) $((oy + start_y)); sleep 0.3
    f=$(x11_screenshot "$window" comfort-left) || fail "no screenshot"
    start_lit "$f" 1 || fail "after the pointer left, the start button went dark: the position moved to the edge"
    # A press on the title away from the buttons, dragged out and released outside.
    x11_move "$window" 100 100
    xdotool mousedown 1; sleep 0.15
    xdotool mousemove $((ox + 100)) $((oy - 60)); sleep 0.1
    xdotool mousemove $((ox + 700)) $((oy + 100)); sleep 0.15
    xdotool mouseup 1; sleep 0.15
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended"
    f=$(x11_screenshot "$window" comfort-after-drag) || fail "no screenshot"
    [ "$(pixel "$f" 250 280)" = 255,255,255 ] || fail "the drag out of the window did something on the title"
    x11_click "$window" "$start_x" "$start_y"
    wait_for_play 1 || fail "after a drag out of the window the next click on スタート was lost"
    ;;
drag_out_layer)
    x11_start || fail "no X session"
    start --
    read -r ox oy < <(window_origin)
    # probe_says LINE WHAT: the probe's latest line is LINE (after a few frames for a change
    # that must not happen to show); probe_shows LINE WHAT: it becomes LINE (waited for).
    probe_line_is() { [ "$(tail -n 1 "$X11_TMP/game.out")" = "$1" ]; }
    probe_says() {
        probe_line_is "$1" || fail "$2: the layer says '$(tail -n 1 "$X11_TMP/game.out")', expected '$1'"
    }
    probe_shows() { x11_await 30 probe_line_is "$1" || probe_says "$@"; }
    x11_move "$window" 300 200
    probe_shows "lbutton=0 x=300 y=200" "over the window"
    xdotool mousemove $((ox - 40)) $((oy + 200)); sleep 0.2
    probe_says "lbutton=0 x=300 y=200" "after the pointer left to the left"
    x11_move "$window" 100 100
    xdotool mousedown 1
    probe_shows "lbutton=1 x=100 y=100" "pressed inside"
    xdotool mousemove $((ox + 100)) $((oy - 60)); sleep 0.1
    xdotool mousemove $((ox + 700)) $((oy + 100)); sleep 0.15
    probe_says "lbutton=1 x=100 y=100" "held, dragged out"
    xdotool mouseup 1
    probe_shows "lbutton=0 x=100 y=100" "released outside"
    ;;
scale)
    x11_start 2048x1536 || fail "no X session"
    # The same title at 1x and 2x, the pointer off the buttons in both.
    start --
    x11_move "$window" 10 10
    x11_await 30 unlit_title_up comfort-scale-1x || fail "no title with both buttons dark at 1x"
    one=$ARTIFACT_DIR/comfort-scale-1x.png
    stop
    start -- --scale 2
    size=$(x11_client_size "$window")
    [ "$size" = 1280x960 ] || fail "with --scale 2 the window is $size, expected 1280x960"
    x11_move "$window" 20 20
    x11_await 30 unlit_title_up comfort-scale-2x || fail "no title with both buttons dark at 2x"
    two=$ARTIFACT_DIR/comfort-scale-2x.png
    convert "$one" -sample 200% "$X11_TMP/doubled.png"
    differing=$("$COMPARE_PICTURES" "$X11_TMP/doubled.png" "$two" "$ARTIFACT_DIR/comfort-scale-diff.png") ||
        fail "the 2x window differs from the 1x one doubled: $differing"
    # Hover and click at doubled coordinates.
    read -r start_x start_y < <(button_point start)
    x11_move "$window" $((2 * start_x)) $((2 * start_y))
    x11_await 30 lit_up comfort-scale-hover 2 || fail "at 2x the pointer over スタート does not light it"
    x11_click "$window" $((2 * start_x)) $((2 * start_y))
    wait_for_play 2 || fail "a click on スタート at 2x did not start the game"
    stop
    # Where the factor comes from: the variable, the option over it, the desktop within the
    # screen's room (2048 x 1536: 3 fits, 4 does not).
    while read -r expected envs; do
        start $envs --
        size=$(x11_client_size "$window")
        [ "$size" = "$expected" ] || fail "with $envs the window is $size, expected $expected"
        stop
    done <<'EOF'
1280x960 NUBIRATEO_SCALE=2
1920x1440 GDK_SCALE=3
1920x1440 GDK_SCALE=4
640x480 GDK_SCALE=1 NUBIRATEO_SCALE=
EOF
    start NUBIRATEO_SCALE=3 -- --scale 1
    [ "$(x11_client_size "$window")" = 640x480 ] || fail "--scale 1 should win over NUBIRATEO_SCALE=3"
    stop
    xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "$(printf 'Xft.dpi:\t192\n')"
    start --
    [ "$(x11_client_size "$window")" = 1280x960 ] || fail "with Xft.dpi 192 the window should be 1280x960"
    stop
    ;;
options)
    X11_TMP=$(mktemp -d)
    # No display at all: anything that got as far as opening a window would end with 1.
    (unset DISPLAY WAYLAND_DISPLAY; exec "$program" --help) >"$X11_TMP/out" 2>"$X11_TMP/err"
    rc=$?
    [ "$rc" -eq 0 ] || fail "--help ended with $rc, expected 0"
    [ -s "$X11_TMP/err" ] && fail "--help wrote on standard error: $(cat "$X11_TMP/err")"
    range=$(picture_range) || fail "no picture list from the stage table"
    for word in 'Usage: nubirateo \[--scale N\]' '--scale N' '--help' NUBIRATEO_SCALE GDK_SCALE Xft.dpi \
        "${range%% *}" "${range##* }" 'current directory'; do
        grep -q -e "$word" "$X11_TMP/out" || fail "--help does not mention $word"
    done
    for args in "--scale 0" "--scale x" "--scale 9" "--scale" "--scale -1" "--bogus" "NUBIRATEO_SCALE=5" \
        "NUBIRATEO_SCALE=two"; do
        case $args in
        NUBIRATEO*) (unset DISPLAY WAYLAND_DISPLAY; exec env "$args" "$program") ;;
        *) (unset DISPLAY WAYLAND_DISPLAY; exec "$program" $args) ;;
        esac >"$X11_TMP/out" 2>"$X11_TMP/err"
        rc=$?
        [ "$rc" -eq 2 ] || fail "$args ended with $rc, expected 2"
        lines=$(wc -l <"$X11_TMP/err")
        grep -q '^nubirateo: ' "$X11_TMP/err" && [ "$lines" -eq 1 ] ||
            fail "$args: standard error should be one line, got: $(cat "$X11_TMP/err")"
    done
    ;;
missing)
    x11_start || fail "no X session"
    count=$(picture_count) && range=$(picture_range) || fail "no picture list from the stage table"
    first=${range%% *}
    empty=$(mktemp -d)
    mkdir "$empty/a folder"
    cp "$pictures/$first" "$empty/a folder/"
    pictures="$empty/a folder"
    start --
    # The title is up; a program that ends without its pictures is given a few frames more.
    sleep 0.5
    kill -0 "$GAME_PID" 2>/dev/null || fail "the program ended without its pictures"
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || fail "Escape ended the program with $rc, expected 0"
    expected="nubirateo: $((count - 1)) of $count pictures not found or unreadable in $empty/a folder (start the game in the folder that holds $range)"
    [ "$(cat "$X11_TMP/game.err")" = "$expected" ] ||
        fail "standard error should be the one line '$expected', got: $(cat "$X11_TMP/game.err")"
    rm -rf "$empty"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"

#!/bin/bash
# tests/e2e/display_depth.sh -- the real program on a display of 16, 15 or 8 bits a pixel, scaled: the
# title, stage 1 and two differences found, each the golden frame as that display shows it
#
# Usage: display_depth.sh PROGRAM PICTURE_DIR DEPTH WINDOW_PIXELS. Xvfb's screen is DEPTH bits
# deep; the game runs at --scale 2 (each pixel a 2 x 2 block). The window's pixels are read as
# the display holds them (WINDOW_PIXELS, tests/e2e/window_pixels.cpp), and match when they are
# the golden frame once it is taken to the bits each channel of the window's visual has.
set -u
program=$1
pictures=$2
depth=$3
window_pixels=$4
here=$(cd "$(dirname "$0")" && pwd)
golden=$here/../golden
. "$here/../lib/x11_session.sh"
. "$here/../lib/stage_table.sh"

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }

# wait_for NAME GOLDEN: screenshots the window until it is GOLDEN at the display's bits (up to
# 30 s on a busy machine: the frame is drawn at the next tick).
wait_for() {
    local name=$1 reference=$2 shot tries verdict bits
    mkdir -p "$ARTIFACT_DIR"
    shot=$ARTIFACT_DIR/depth$depth-$name.ppm
    for ((tries = 0; tries < 150; tries++)); do
        bits=$("$window_pixels" "$window" "$shot") || fail "$name: cannot read the window's pixels"
        verdict=$(/usr/bin/python3 "$here/depth_screenshot.py" "$reference" "$shot" 2 $bits "${shot%.ppm}-diff.png") && {
            echo "$name: $verdict"; return 0; }
        sleep 0.2
    done
    fail "$name at $depth bits: $verdict ($shot)"
}

x11_start "1400x1100x$depth" || fail "no X session of $depth bits"
x11_launch "$program" "$pictures" --scale 2
window=$(x11_wait_window nubirateo) || fail "the game window did not appear on a $depth-bit display"
[ "$(x11_client_size "$window")" = 1280x960 ] || fail "the window is $(x11_client_size "$window"), not 1280x960"
x11_move "$window" 20 20   # the pointer off the buttons
wait_for title "$golden/title.png"
read -r start_x start_y < <(button_point start)
x11_click "$window" $((2 * start_x)) $((2 * start_y))
wait_for stage-1 "$golden/stage-1.png"
# Two differences found: the marks change a few rows only, so only those go up.
read -r -a points < <(stage_clicks | head -n 1)
for d in 0 1; do x11_click "$window" $((points[2 * d] * 2)) $((points[2 * d + 1] * 2)); done
wait_for stage-1-two-marks "$golden/stage-1-two-marks.png"
x11_key "$window" Escape
x11_wait_exit "$GAME_PID" 10
rc=$?
[ "$rc" -eq 0 ] || fail "Escape ended the program with exit code $rc"
echo "PASS: title, stage 1 and two marks right on a $depth-bit display"

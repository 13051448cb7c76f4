#!/usr/bin/env bash
# tests/e2e/playthrough.sh -- the real program in an X window, played by xdotool from the title
# through the rules page, every stage and the ending, until it closes itself.
#
# Usage: playthrough.sh GAME PICTURES_DIR ARTIFACT_DIR [wine WINE_DIR]
# Saves a screenshot of every screen into ARTIFACT_DIR. Fails when a screen does not look as it
# should, when the program does not close by itself with exit code 0, or when it closes at
# another time than 28.75 s after the ending began. With "wine", GAME is the Windows build, run
# under Wine in a private prefix kept in WINE_DIR (made there on the first run).
# Both builds save the same screenshots under the same names, so that they can be compared.
# The click points come from the game's stage table (STAGE_POINTS, tests/lib/stage_table.sh).
set -uo pipefail

GAME=${1:?usage: playthrough.sh GAME PICTURES_DIR ARTIFACT_DIR [wine WINE_DIR]}
PICTURES=${2:?pictures folder}
export ARTIFACT_DIR=${3:?artifact folder}
RUNNER=${4:-native}
here=$(dirname "$0")
. "$here/../lib/x11_session.sh"
. "$here/../lib/stage_table.sh"
start_point=$(button_point start) || exit 1
rules_point=$(button_point rules) || exit 1

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }
now() { date +%s.%N; }
# Seconds from $1 to now.
since() { awk -v a="$1" -v b="$(now)" 'BEGIN { printf "%.3f", b - a }'; }

# pixel FILE X Y: "R,G,B" of one pixel of a screenshot.
pixel() {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | awk 'NR == 2 { gsub(/[()]/, "", $2); print $2 }' |
        awk -F, '{ print $1 "," $2 "," $3 }'
}
# brightest FILE X Y W H: the largest channel value in a region of a screenshot.
brightest() {
    convert "$1" -crop "$4x$5+$2+$3" -format '%[fx:int(255*maxima)]' info:
}
expect_pixel() {   # FILE X Y R,G,B WHAT
    local got; got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || fail "$5: pixel ($2, $3) of $(basename "$1") is $got, expected $4"
}
expect_bright() {   # FILE X Y W H MIN WHAT
    local got; got=$(brightest "$1" "$2" "$3" "$4" "$5")
    [ "$got" -ge "$6" ] || fail "$7: brightest in $4x$5+$2+$3 of $(basename "$1") is $got, expected >= $6"
}
expect_dark() {   # FILE X Y W H MAX WHAT
    local got; got=$(brightest "$1" "$2" "$3" "$4" "$5")
    [ "$got" -le "$6" ] || fail "$7: brightest in $4x$5+$2+$3 of $(basename "$1") is $got, expected <= $6"
}
shot() {   # NAME: screenshot of the window; prints the file
    x11_screenshot "$WIN" "$1" || fail "no screenshot $1"
}

# One press held over three frames at client (X, Y); sets PRESSED_AT to the time of the press.
press() {
    x11_move "$WIN" "$1" "$2"
    PRESSED_AT=$(now)
    xdotool mousedown 1; sleep 0.15; xdotool mouseup 1; sleep 0.1
}

# A point in one box of each difference, the picture varying from stage to stage, in client
# coordinates: one line a stage.
mapfile -t STAGE_CLICKS < <(stage_clicks)
[ "${#STAGE_CLICKS[@]}" -ge 1 ] || fail "no click points from the stage table"
STAGES=${#STAGE_CLICKS[@]}

mkdir -p "$ARTIFACT_DIR"
x11_start 1024x768 || fail "no X session"
case $RUNNER in
native)
    x11_launch "$GAME" "$PICTURES"
    WIN=$(x11_wait_window) || fail "no game window"
    ;;
wine)
    . "$here/../lib/wine_session.sh"
    wine_launch "$GAME" "$PICTURES" "${5:?wine needs a folder for its prefix}" || fail "no Wine prefix"
    WIN=$(x11_wait_window "$(basename "$GAME")" 30) || fail "no game window under Wine"
    ;;
*) fail "unknown runner '$RUNNER'" ;;
esac
x11_move "$WIN" 10 10
sleep 0.5

# Title: its name on the window, the two buttons with white frames and dark interiors.
name=$(xdotool getwindowname "$WIN")
[ "$name" = "ヌビラテオ" ] || fail "window title is '$name'"
f=$(shot 01-title)
expect_pixel "$f" 250 280 255,255,255 "start button frame"
expect_pixel "$f" 255 285 0,0,0 "start button interior"
expect_pixel "$f" 250 350 255,255,255 "rules button frame"
expect_bright "$f" 140 130 400 80 255 "title"

# Hovering lights the button.
x11_move "$WIN" $start_point
sleep 0.2
f=$(shot 02-title-hover)
expect_pixel "$f" 255 285 150,150,150 "lit start button"

# Rules page and back.
press $rules_point
sleep 0.3
f=$(shot 03-rules)
expect_pixel "$f" 250 280 0,0,0 "no button on the rules page"
expect_bright "$f" 250 70 200 50 255 "rules heading"
expect_bright "$f" 50 180 560 200 255 "rules text"
press 320 240
sleep 0.3
f=$(shot 04-title-again)
expect_pixel "$f" 250 280 255,255,255 "back on the title"

# after_last_press SECONDS: sleeps until that long after the last find's press.
after_last_press() {
    sleep "$(awk -v t="$(since "$last_press")" -v s="$1" 'BEGIN { r = s - t; printf "%.3f", (r > 0 ? r : 0) }')"
}

# wait_for_stage STAGE NAME: waits (up to 5 s) for the stage's play screen, undimmed, and saves it
# as NAME; prints the file.
wait_for_stage() {
    local tries file
    for ((tries = 0; tries < 25; tries++)); do
        file=$(shot "$2")
        if [ "$(brightest "$file" 250 30 200 30)" -eq 255 ] && [ "$(brightest "$file" 130 400 500 30)" -eq 255 ]; then
            echo "$file"; return 0
        fi
        sleep 0.2
    done
    fail "stage $1: no play screen with its heading and remaining line"
}

# Start, then every stage: each difference clicked once, then the clear sequence, which lasts
# 141 frames (7.05 s) from the frame of the last find.
press $start_point
for ((stage = 1; stage <= STAGES; stage++)); do
    f=$(wait_for_stage "$stage" "$(printf '%02d' $((3 + 2 * stage)))-stage-$stage")
    read -r -a spots <<<"${STAGE_CLICKS[stage - 1]}"
    for d in 0 1 2; do
        press "${spots[2 * d]}" "${spots[2 * d + 1]}"
    done
    last_press=$PRESSED_AT
    after_last_press 1.5
    f=$(shot "$(printf '%02d' $((4 + 2 * stage)))-stage-$stage-clear")
    expect_dark "$f" 0 0 640 250 105 "stage $stage dimmed above the rising text"
    expect_bright "$f" 100 0 540 480 255 "stage $stage clear text"
    if [ "$stage" -eq 1 ]; then
        # Once more as the text passes below the marks, clear of the heading and remaining line:
        # the frame that the two builds' screens are compared on.
        after_last_press 3.15
        f=$(shot 06-stage-1-clear-rising)
        expect_dark "$f" 0 0 640 200 105 "stage 1 dimmed above the rising text"
        expect_dark "$f" 0 360 640 120 105 "stage 1 dimmed below the rising text"
    fi
    [ "$stage" -lt "$STAGES" ] && after_last_press 7.3
done

# The ending begins 7.05 s after the last find: the roll rises for 27.5 s, then "完" holds for
# 1.3 s (frames 551 to 576) and the program closes, 35.8 s after the last find.
after_last_press 16
f=$(shot 15-ending)
expect_bright "$f" 0 0 640 480 255 "ending roll"
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$GAME_PID/status" 2>/dev/null)
echo "peak resident memory of the game: ${peak_kb:-?} kB"
after_last_press 34.8
f=$(shot 16-ending-end)
expect_bright "$f" 290 200 60 60 255 "the final mark"
expect_dark "$f" 0 0 640 190 0 "nothing above the final mark"

x11_wait_exit "$GAME_PID" 30
rc=$?
elapsed=$(since "$last_press")
# Close expected 7.05 s (clear) + 28.75 s (ending) after the last press.
echo "exit code $rc, closed ${elapsed}s after the last find (expected about 35.8 s)"
[ "$rc" -eq 0 ] || fail "exit code $rc"
awk -v t="$elapsed" 'BEGIN { exit !(t >= 35.3 && t <= 38.5) }' || fail "closed after ${elapsed}s, expected about 35.8 s"
echo "PASS"

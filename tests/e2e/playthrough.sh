#!/usr/bin/env bash
# tests/e2e/playthrough.sh -- the real program in an X window, played by xdotool from the title
# through the rules page, every stage and the ending, until it closes itself.
#
# Usage: playthrough.sh GAME PICTURES_DIR ARTIFACT_DIR [wine WINE_DIR]
# Saves a screenshot of every screen into ARTIFACT_DIR. Fails when a screen does not look as it
# should, when the program does not close by itself with exit code 0, or when it closes at
# another time than 28.75 s after the ending began. Each screen is waited for in the window (a
# screenshot until it shows what is checked), never for a fixed time. With "wine", GAME is the
# Windows build, run under Wine in a private prefix kept in WINE_DIR (a copy of the shared one
# when WINE_PREFIXES is set, tests/lib/wine_session.sh).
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
# is_pixel FILE X Y R,G,B WHAT, is_bright FILE X Y W H MIN WHAT, is_dark FILE X Y W H MAX WHAT:
# whether a screenshot shows it; WHY says what it showed instead.
WHY=
is_pixel() {
    local got; got=$(pixel "$1" "$2" "$3")
    [ "$got" = "$4" ] || { WHY="$5: pixel ($2, $3) of $(basename "$1") is $got, expected $4"; return 1; }
}
is_bright() {
    local got; got=$(brightest "$1" "$2" "$3" "$4" "$5")
    [ "$got" -ge "$6" ] || { WHY="$7: brightest in $4x$5+$2+$3 of $(basename "$1") is $got, expected >= $6"; return 1; }
}
is_dark() {
    local got; got=$(brightest "$1" "$2" "$3" "$4" "$5")
    [ "$got" -le "$6" ] || { WHY="$7: brightest in $4x$5+$2+$3 of $(basename "$1") is $got, expected <= $6"; return 1; }
}
shot() {   # NAME: screenshot of the window; prints the file
    x11_screenshot "$WIN" "$1" || fail "no screenshot $1"
}
# await_screen NAME CHECK [SECONDS]: screenshots of the window as NAME until the function CHECK
# holds of one (default at most 30 s); prints that file, whose picture is the one checked. Waits
# on the screen, never a time: on a busy machine it only takes longer. A shot every tenth of a
# second or so catches the shortest screen it waits for (the final mark's 1.3 s) many times over,
# without spending a core on screenshots through the 28 s of the roll.
await_screen() {
    local name=$1 check=$2 end file
    end=$((SECONDS + ${3:-30}))
    for (( ; ; )); do
        file=$(shot "$name") || exit 1
        "$check" "$file" && { echo "$file"; return 0; }
        ((SECONDS < end)) || fail "$name: $WHY"
        sleep 0.1
    done
}

# The screens the playthrough waits for (tests/web/playthrough.py waits for the same).
title_shown() {
    is_pixel "$1" 250 280 255,255,255 "start button frame" && is_pixel "$1" 255 285 0,0,0 "start button interior" &&
        is_pixel "$1" 250 350 255,255,255 "rules button frame" && is_bright "$1" 140 130 400 80 255 "title"
}
title_lit() { is_pixel "$1" 255 285 150,150,150 "lit start button"; }
rules_shown() {
    is_pixel "$1" 250 280 0,0,0 "no button on the rules page" && is_bright "$1" 250 70 200 50 255 "rules heading" &&
        is_bright "$1" 50 180 560 200 255 "rules text"
}
title_again() { is_pixel "$1" 250 280 255,255,255 "back on the title"; }
stage_shown() {
    is_bright "$1" 250 30 200 30 255 "stage heading" && is_bright "$1" 130 400 500 30 255 "remaining line"
}
# The stage dimmed around the rising clear text, at any height it rises through (most of the 7 s):
# the text white, in one band of rows no taller than a line, every other row at most 105.
clear_shown() {
    local box y h
    is_bright "$1" 100 0 540 480 255 "stage clear text" || return 1
    box=$(convert "$1" -threshold 42% -format '%@' info:)   # what is brighter than dimmed: WxH+X+Y
    h=${box#*x} && h=${h%%+*} && y=${box##*+}
    [ "$h" -le 64 ] || { WHY="not dimmed: bright rows $box of $(basename "$1"), more than a line of text"; return 1; }
    { [ "$y" -le 0 ] || is_dark "$1" 0 0 640 "$y" 105 "dimmed above the rising text"; } &&
        { [ $((y + h)) -ge 480 ] || is_dark "$1" 0 $((y + h)) 640 $((480 - y - h)) 105 "dimmed below the rising text"; }
}
# The clear text between the marks' rows, below the heading and above the remaining line: the
# frame that the builds' screens are compared on.
clear_rising() {
    is_dark "$1" 0 0 640 200 105 "dimmed above the rising text" && is_dark "$1" 0 360 640 120 105 "dimmed below the rising text" &&
        is_bright "$1" 100 200 540 160 255 "the clear text between the marks"
}
# The roll: the pictures gone (they reach both edges of the screen), its text on black.
ending_shown() {
    is_dark "$1" 0 0 20 480 0 "left edge black" && is_dark "$1" 620 0 20 480 0 "right edge black" &&
        is_bright "$1" 0 0 640 480 255 "ending roll"
}
# "完" at rest: its cell at y 200, its top row of ink at 204, nothing above it (while the roll
# still moves it stands lower).
final_mark() {
    is_bright "$1" 290 204 60 1 255 "the final mark at its place" && is_dark "$1" 0 0 640 203 0 "nothing above the final mark"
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

# Title: its name on the window, the two buttons with white frames and dark interiors.
# (Under Wine the window may be mapped before its title is set: the title is waited for, too.)
titled() { [ "$(xdotool getwindowname "$WIN" 2>/dev/null)" = "ヌビラテオ" ]; }
x11_await 30 titled || fail "window title is '$(xdotool getwindowname "$WIN")'"
await_screen 01-title title_shown >/dev/null || exit 1

# Hovering lights the button.
x11_move "$WIN" $start_point
await_screen 02-title-hover title_lit >/dev/null || exit 1

# Rules page and back.
press $rules_point
await_screen 03-rules rules_shown >/dev/null || exit 1
press 320 240
await_screen 04-title-again title_again >/dev/null || exit 1

# Start, then every stage: each difference clicked once, then the clear sequence, which lasts
# 141 frames (7.05 s) from the frame of the last find; stage 1's is caught a second time as its
# text passes between the marks' rows (from 2.4 to 3.75 s after the find).
press $start_point
for ((stage = 1; stage <= STAGES; stage++)); do
    await_screen "$(printf '%02d' $((3 + 2 * stage)))-stage-$stage" stage_shown >/dev/null || exit 1
    read -r -a spots <<<"${STAGE_CLICKS[stage - 1]}"
    for d in 0 1 2; do
        press "${spots[2 * d]}" "${spots[2 * d + 1]}"
    done
    last_press=$PRESSED_AT
    # Stage 1's passage between the marks first: it comes 2.4 s after the find and lasts 1.35 s,
    # the dimmed clear itself lasts 7 s.
    if [ "$stage" -eq 1 ]; then
        await_screen 06-stage-1-clear-rising clear_rising >/dev/null || exit 1
        # And every shot after it while the text stays between the marks (1.35 s), so that another
        # build's shots can be lined up with the nearest (tests/lib/compare_pictures.cpp).
        rm -rf "$ARTIFACT_DIR/06-stage-1-clear-rising"
        mkdir -p "$ARTIFACT_DIR/06-stage-1-clear-rising"
        cp "$ARTIFACT_DIR/06-stage-1-clear-rising.png" "$ARTIFACT_DIR/06-stage-1-clear-rising/001.png"
        for ((kept = 2; ; kept++)); do
            f=$(shot "06-stage-1-clear-rising/$(printf '%03d' "$kept")") || exit 1
            clear_rising "$f" || { rm -f "$f"; break; }
        done
        echo "kept $((kept - 1)) shots of the rising clear text"
    fi
    await_screen "$(printf '%02d' $((4 + 2 * stage)))-stage-$stage-clear" clear_shown >/dev/null || exit 1
done

# The ending begins 7.05 s after the last find: the roll rises for 27.5 s, then "完" holds for
# 1.3 s (frames 551 to 576) and the program closes, 35.8 s after the last find.
await_screen 15-ending ending_shown >/dev/null || exit 1
peak_kb=$(awk '/^VmHWM/ { print $2 }' "/proc/$GAME_PID/status" 2>/dev/null)
echo "peak resident memory of the game: ${peak_kb:-?} kB"
await_screen 16-ending-end final_mark 60 >/dev/null || exit 1

x11_wait_exit "$GAME_PID" 30
rc=$?
elapsed=$(since "$last_press")
# Close expected 7.05 s (clear) + 28.75 s (ending) after the last press.
echo "exit code $rc, closed ${elapsed}s after the last find (expected about 35.8 s)"
[ "$rc" -eq 0 ] || fail "exit code $rc"
awk -v t="$elapsed" 'BEGIN { exit !(t >= 35.3 && t <= 38.5) }' || fail "closed after ${elapsed}s, expected about 35.8 s"
echo "PASS"

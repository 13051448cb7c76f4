#!/usr/bin/env bash
# tests/windows/damaged_pictures.sh -- damaged pictures in the game's folder, on the Windows build
# under Wine and on the Linux build: neither crashes, and both show the same slots black and say
# the same one line about them.
#
# The damaged files: a stage picture cut to 54, 1,000 and 54,000 bytes (the system's loader read
# past such files' ends and faulted), and every file of the BMP suite's b/ folder. Three at a time
# take stage 1's slots (the other pictures are the game's own); each build starts among them,
# goes to stage 1 (screenshot), and ends on Escape with exit code 0. Per slot, the picture's
# square is black in both builds or in neither (the cut copies black in both); the standard-error
# line is the same but for how each system writes the folder.
# usage: damaged_pictures.sh WINDOWS_EXE LINUX_GAME ASSETS_DIR SUITE_DIR WORK_DIR [WINE_DIR]
#   WINE_DIR: the Wine prefix's folder, made there when missing (default WORK_DIR/wine; the tests
#   hand it the Japanese playthrough's). Exit 77 = skipped: no Wine or no BMP suite.
set -uo pipefail
exe=$(realpath "${1:?usage: damaged_pictures.sh WINDOWS_EXE LINUX_GAME ASSETS_DIR SUITE_DIR WORK_DIR}")
linux=$(realpath "${2:?}") assets=$(realpath "${3:?}") suite=${4:?} work=${5:?} wine_dir=${6:-}
here=$(cd "$(dirname "$0")" && pwd)
export ARTIFACT_DIR=$work/screens
. "$here/../lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
. "$here/../lib/stage_table.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v wine >/dev/null || { echo "damaged_pictures: wine is not installed; skipped"; exit 77; }
[ -d "$suite/b" ] || { echo "damaged_pictures: no BMP suite at $suite; skipped"; exit 77; }
rm -rf "$work" && mkdir -p "$work/files" && work=$(cd "$work" && pwd) || fail "cannot make $work"
wine_dir=${wine_dir:-$work/wine}
mkdir -p "$wine_dir" && wine_dir=$(cd "$wine_dir" && pwd) || fail "cannot make $wine_dir"

# The damaged files, in a fixed order.
for size in 54 1000 54000; do
    head -c "$size" "$assets/1-l.bmp" >"$work/files/cut-$size.bmp"
done
cp "$suite"/b/*.bmp "$work/files/"
mapfile -t damaged < <(cd "$work/files" && ls cut-54.bmp cut-1000.bmp cut-54000.bmp && ls | grep -v '^cut-' | LC_ALL=C sort)

x11_start >/dev/null || fail "no X display"
wine_prepare "$wine_dir" || fail "no Wine prefix"
trap 'wine_stop; x11_cleanup' EXIT

slots=(1-l.bmp 1-c.bmp 1-r.bmp)
slot_x=(15 225 435)   # where stage 1 shows each slot's 190 x 190 picture (game/stage_table.h)

# lit WINDOW NAME X Y W H: the window's screenshot once the region holds a white pixel.
lit() { x11_await_lit "$@" || fail "$2: nothing drawn at ($3, $4) $5 x $6"; }

# play BUILD FOLDER: starts the build among FOLDER's pictures, goes to stage 1, screenshots it
# as BUILD-<folder>, ends it on Escape. Prints "BLACK BLACK BLACK" (1 for a black square) and
# the game's line about the pictures, its folder left out.
play() {
    local build=$1 folder=$2 window rc shot k black=()
    if [ "$build" = wine ]; then
        x11_launch "${WINE_ENV[0]}" "$folder" "${WINE_ENV[@]:1}" wine "$exe"
        window=$(x11_wait_window nubirateo.exe) || fail "$build, $(basename "$folder"): no window (crashed?)"
    else
        x11_launch "$linux" "$folder" --scale 1
        window=$(x11_wait_window) || fail "$build, $(basename "$folder"): no window (crashed?)"
    fi
    lit "$window" "$build-$(basename "$folder")-title" 250 280 140 50 >/dev/null    # the スタート button
    x11_click "$window" $(button_point start)
    shot=$(lit "$window" "$build-$(basename "$folder")" 130 400 500 30)         # stage 1's line
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 20
    rc=$?
    [ "$rc" -eq 0 ] || fail "$build, $(basename "$folder"): exit code $rc after Escape, expected 0"
    for k in 0 1 2; do
        [ "$(convert "$shot" -crop "190x190+${slot_x[k]}+130" +repage -format '%[fx:int(255*maxima)]' info:)" = 0 ]
        black+=($(( $? == 0 )))
    done
    echo "${black[*]}"
    x11_game_stderr | tr -d '\r' | sed -n 's/ in .* (start the game/ in FOLDER (start the game/; /^nubirateo:/p'
}

status=0
for ((i = 0; i < ${#damaged[@]}; i += 3)); do
    folder=$work/batch-$((i / 3 + 1))
    mkdir -p "$folder" && cp "$assets"/[0-9]-[lcr].bmp "$folder/"
    for k in 0 1 2; do
        [ -n "${damaged[i + k]:-}" ] && cp "$work/files/${damaged[i + k]}" "$folder/${slots[k]}"
    done
    linux_result=$(play linux "$folder") || exit 1
    wine_result=$(play wine "$folder") || exit 1
    names="${damaged[*]:i:3}"
    if [ "$linux_result" != "$wine_result" ]; then
        echo "FAIL: $names: the Linux build gives" >&2; echo "$linux_result" >&2
        echo "  and the Windows build under Wine" >&2; echo "$wine_result" >&2
        status=1
    elif [ "$i" -eq 0 ] && [ "$(head -n 1 <<<"$linux_result")" != "1 1 1" ]; then
        echo "FAIL: $names: the cut pictures are not all black ($(head -n 1 <<<"$linux_result"))" >&2
        status=1
    else
        echo "damaged_pictures: $names: black slots $(head -n 1 <<<"$linux_result") on both; $(tail -n +2 <<<"$linux_result" | cut -c1-60)..."
    fi
done
exit "$status"

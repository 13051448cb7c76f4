#!/usr/bin/env bash
# tests/lib/stage_points_test.sh -- what the stage_points tool prints for the drivers: one line of
# three click points a stage, and the picture files that assets/ holds, exactly, in slot order.
# usage: stage_points_test.sh STAGE_POINTS
set -uo pipefail
export STAGE_POINTS=${1:?usage: stage_points_test.sh STAGE_POINTS}
here=$(cd "$(dirname "$0")" && pwd)
. "$here/stage_table.sh"
fail() { echo "FAIL: $*" >&2; exit 1; }

clicks=$(stage_clicks) || fail "stage_points clicks failed"
files=$(picture_files) || fail "stage_points pictures failed"
stages=$(wc -l <<<"$clicks")
[ "$stages" -ge 1 ] || fail "no stage printed"
while read -r line; do
    [[ $line =~ ^[0-9]+\ [0-9]+\ [0-9]+\ [0-9]+\ [0-9]+\ [0-9]+$ ]] ||
        fail "a stage's line is '$line', expected three points 'x y x y x y'"
    for n in $line; do [ "$n" -lt 640 ] || fail "'$line' leaves the 640 x 480 window"; done
done <<<"$clicks"

# Slot order: per stage the centre, left and right file, stage by stage.
expected=$(for ((s = 1; s <= stages; s++)); do printf '%s\n' "$s-c.bmp" "$s-l.bmp" "$s-r.bmp"; done)
[ "$files" = "$expected" ] || fail "pictures printed:
$files
expected for $stages stages:
$expected"
# Every picture the table names is in assets/, and assets/ holds no other.
in_assets=$(cd "$here/../../assets" && ls ./*.bmp | sed 's|^\./||' | sort)
[ "$(sort <<<"$files")" = "$in_assets" ] || fail "assets/ holds
$in_assets
but the table names
$(sort <<<"$files")"
[ "$(picture_count)" -eq $((3 * stages)) ] || fail "picture_count says $(picture_count)"
[ "$(picture_range)" = "1-c.bmp ... $stages-r.bmp" ] || fail "picture_range says '$(picture_range)'"
# The title's buttons: a point for each, inside the window, and different from each other.
start=$(button_point start) || fail "no start button"
rules=$(button_point rules) || fail "no rules button"
for point in "$start" "$rules"; do
    [[ $point =~ ^[0-9]+\ [0-9]+$ ]] || fail "a button's point is '$point'"
    read -r x y <<<"$point"
    [ "$x" -lt 640 ] && [ "$y" -lt 480 ] || fail "'$point' leaves the 640 x 480 window"
done
[ "$start" != "$rules" ] || fail "both buttons are clicked at $start"
button_point nothing 2>/dev/null && fail "a button the title does not have went unnoticed"
STAGE_POINTS=/nonexistent stage_clicks 2>/dev/null && fail "a missing tool went unnoticed"
echo "PASS: $stages stages, $(picture_count) pictures"

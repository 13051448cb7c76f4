#!/usr/bin/env bash
# tests/web/compare_screens_test.sh -- the screen comparison, as the page's screens take it, finds what differs and says where.
#
# usage: compare_screens_test.sh COMPARE_TOOL LINUX_SHOTS_DIR WORK_DIR
# Builds page screenshot folders from the Linux build's own screenshots, each with one fault,
# the rising clear text as a folder of frames as the page shoots it, and checks the verdict and
# message of tests/lib/compare_pictures.cpp for each against the page's (empty) differences list.
set -uo pipefail
here=$(dirname "$0")
tool=${1:?usage: compare_screens_test.sh COMPARE_TOOL LINUX_SHOTS_DIR WORK_DIR}
linux=${2:?Linux screenshots}
work=${3:?work folder}
rising=06-stage-1-clear-rising
failures=0

# fresh NAME: a page folder whose screens are the Linux ones, the rising text among other frames.
fresh() {
    local dir=$work/$1
    rm -rf "$dir" && mkdir -p "$dir/$rising"
    cp "$linux"/*.png "$dir/" && rm "$dir/$rising.png"
    cp "$linux/06-stage-1-clear.png" "$dir/$rising/001.png"
    cp "$linux/$rising.png" "$dir/$rising/002.png"
    echo "$dir"
}

# expect NAME STATUS PATTERN DIR: runs the comparison on DIR, wants that exit status and a line
# matching PATTERN.
expect() {
    local out status
    out=$("$tool" --checkpoints "$linux" "$4" "$here/screen_web_differences.tsv" "$4/diff" 2>&1)
    status=$?
    if [ "$status" -ne "$2" ] || ! grep -qE -- "$3" <<<"$out"; then
        echo "FAIL: $1: status $status (expected $2), output:"; echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

dir=$(fresh same)
expect "the Linux screens themselves" 0 ' checkpoints match$' "$dir"
expect "the closest rising frame is taken" 0 "closest of 2 frames: .*/$rising/002.png" "$dir"

dir=$(fresh one-pixel) && mkdir -p "$dir/diff"
convert "$dir/03-rules.png" -fill 'rgb(1,2,3)' -draw 'point 100,200' "$dir/03-rules.png"
expect "one pixel of the rules page" 1 'FAIL 1 pixels differ, within \(100,200\)-\(100,200\), 0 listed' "$dir"
[ -f "$dir/diff/03-rules-diff.png" ] || { echo "FAIL: no diff picture for the rules page"; failures=$((failures + 1)); }

dir=$(fresh block)
convert "$dir/09-stage-3.png" -fill white -draw 'rectangle 20,140 29,144' "$dir/09-stage-3.png"
expect "a block of stage 3" 1 'FAIL 50 pixels differ, within \(20,140\)-\(29,144\)' "$dir"

dir=$(fresh no-matching-frame)
rm "$dir/$rising/002.png"
cp "$linux/06-stage-1-clear.png" "$dir/$rising/002.png"
expect "no frame of the rising text matches" 1 'FAIL [0-9]+ pixels differ' "$dir"

dir=$(fresh missing)
rm "$dir/13-stage-5.png"
expect "a checkpoint missing" 1 '13-stage-5.png' "$dir"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))

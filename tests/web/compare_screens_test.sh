#!/usr/bin/env bash
# tests/web/compare_screens_test.sh -- the screen comparison finds what differs, and says where.
#
# usage: compare_screens_test.sh LINUX_SHOTS_DIR WORK_DIR
# Builds page screenshot folders from the Linux build's own screenshots, each with one fault,
# and checks the comparison's verdict and message for each.
set -uo pipefail
here=$(dirname "$0")
linux=${1:?usage: compare_screens_test.sh LINUX_SHOTS_DIR WORK_DIR}
work=${2:?work folder}
checkpoints=(02-title-hover 03-rules 05-stage-1 06-stage-1-clear-rising 07-stage-2 09-stage-3 11-stage-4
             13-stage-5 16-ending-end)
failures=0

# fresh NAME: a page folder whose screens are the Linux ones (the rising frame among others).
fresh() {
    local dir=$work/$1
    rm -rf "$dir" && mkdir -p "$dir/06-stage-1-clear-rising"
    for c in "${checkpoints[@]}"; do
        [ "$c" = 06-stage-1-clear-rising ] || cp "$linux/$c.png" "$dir/"
    done
    cp "$linux/06-stage-1-clear.png" "$dir/06-stage-1-clear-rising/001.png"
    cp "$linux/06-stage-1-clear-rising.png" "$dir/06-stage-1-clear-rising/002.png"
    echo "$dir"
}

# expect NAME STATUS PATTERN DIR: runs the comparison on DIR, wants that exit status and a line
# matching PATTERN.
expect() {
    local out status
    out=$(/usr/bin/python3 "$here/compare_screens.py" "$linux" "$4" "$4/diff" 2>&1)
    status=$?
    if [ "$status" -ne "$2" ] || ! grep -qE "$3" <<<"$out"; then
        echo "FAIL: $1: status $status (expected $2), output:"; echo "$out"
        failures=$((failures + 1))
    else
        echo "ok: $1"
    fi
}

dir=$(fresh same)
expect "the Linux screens themselves" 0 '^16-ending-end: identical' "$dir"

dir=$(fresh one-pixel)
convert "$dir/03-rules.png" -fill 'rgb(1,2,3)' -draw 'point 100,200' "$dir/03-rules.png"
expect "one pixel of the rules page" 1 '^03-rules: 1 pixels differ, within 1x1\+100\+200' "$dir"
[ -f "$dir/diff/03-rules-diff.png" ] || { echo "FAIL: no diff picture for the rules page"; failures=$((failures + 1)); }

dir=$(fresh block)
convert "$dir/09-stage-3.png" -fill white -draw 'rectangle 20,140 29,144' "$dir/09-stage-3.png"
expect "a block of stage 3" 1 '^09-stage-3: 50 pixels differ, within 10x5\+20\+140' "$dir"

dir=$(fresh no-matching-frame)
rm "$dir/06-stage-1-clear-rising/002.png"
expect "no frame of the rising text matches" 1 '^06-stage-1-clear-rising: [0-9]+ pixels differ' "$dir"

dir=$(fresh missing)
rm "$dir/13-stage-5.png"
expect "a checkpoint missing" 1 '^13-stage-5: missing the page screenshot' "$dir"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))

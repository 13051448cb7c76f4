#!/usr/bin/env bash
# tests/windows/compare_checkpoints_test.sh -- the screen comparison catches what it must: the
# Linux build's own screenshots pass against themselves, each doctored copy fails with the
# checkpoint and region at fault named, and the differences list is held to exactly.
# usage: compare_checkpoints_test.sh COMPARE_TOOL LINUX_SHOTS WORK_DIR
set -uo pipefail
tool=${1:?compare tool} shots=${2:?screenshot folder} work=${3:?work folder}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The differences list of a check: none, unless LIST holds lines for it.
LIST=

# check NAME EXPECTED_EXIT EXPECTED_LINE [FILE CONVERT_ARGS...]: compares the shots with a copy in
# which FILE is rewritten by ImageMagick with CONVERT_ARGS (nothing changed when no FILE).
check() {
    local name=$1 want_rc=$2 want_line=$3 copy="$work/$1"
    shift 3
    mkdir -p "$work" && printf 'checkpoint\tpixels\twhy\n%s' "$LIST" >"$work/$name.tsv"
    rm -rf "$copy" && mkdir -p "$copy" && cp "$shots"/*.png "$copy"/
    if [ $# -gt 0 ]; then
        local file=$1; shift
        if [ "$1" = delete ]; then rm -f "$copy/$file.png"; else convert "$copy/$file.png" "$@" "$copy/$file.png"; fi
    fi
    local out rc
    out=$("$tool" --checkpoints "$shots" "$copy" "$work/$name.tsv" "$copy" 2>&1); rc=$?
    if [ "$rc" -ne "$want_rc" ]; then
        fail "$name: exit code $rc, expected $want_rc"; echo "$out"; return
    fi
    grep -qF -- "$want_line" <<<"$out" || { fail "$name: no line '$want_line' in:"; echo "$out"; }
}

check unchanged 0 " checkpoints match"   # all of them: exit code 0
check picture-pixel 1 "first differing pixel at (100,200): linux" \
    05-stage-1 -fill 'rgb(1,2,3)' -draw 'point 100,200'
check heading-moved 1 "in stage heading: " 07-stage-2 -region 160x40+245+25 -roll +3+0
# One stray grey pixel of text ink is caught, and named by its cell.
check one-ink-pixel 1 "in remaining line: 1" 09-stage-3 -fill 'rgb(104,104,104)' -draw 'point 200,420'
check lit-button-patch 1 "in start label: 25" 02-title-hover -fill black -draw 'rectangle 252,282 256,286'
check button-frame-gap 1 "first differing pixel at (250,300): linux 255,255,255, other 0,0,0" \
    02-title-hover -fill black -draw 'point 250,300'
check label-missing 1 "in rules label: " 02-title-hover -fill black -draw 'rectangle 251,351 388,398'
# The rising text's rows, wherever the playthrough caught it (brighter than the dimmed screen),
# shifted sideways.
box=$(convert "$shots/06-stage-1-clear-rising.png" -threshold 42% -format '%@' info:)   # WxH+X+Y
read -r text_h text_y <<<"$(sed -E 's/^[0-9]+x([0-9]+)\+[0-9]+\+([0-9]+)$/\1 \2/' <<<"$box")"
check rising-text-narrow 1 "FAIL rising text" 06-stage-1-clear-rising \
    -region "640x$((text_h + 10))+0+$((text_y - 5))" -roll +5+0
check mark-missing 1 "in mark at 135,140: " 06-stage-1-clear-rising -fill black -draw 'rectangle 137,142 190,190'
check file-missing 1 "16-ending-end.png" 16-ending-end delete
# The list: a listed difference of the right size passes, one of another size or one that has
# vanished fails, and so does a name that is no checkpoint.
LIST=$'05-stage-1\t1\tone pixel, listed\n'
check listed-difference 0 "ok   1 pixels differ, within (100,200)-(100,200), 1 listed" \
    05-stage-1 -fill 'rgb(1,2,3)' -draw 'point 100,200'
check listed-difference-grown 1 "FAIL 2 pixels differ" 05-stage-1 -fill 'rgb(1,2,3)' -draw 'point 100,200 point 101,200'
check listed-difference-vanished 1 "FAIL 0 pixels differ, 1 listed"
LIST=$'05-stage-9\t3\tno such screen\n'
check listed-unknown 1 "names 05-stage-9 (3 pixels), which is no checkpoint"
LIST=

[ -s "$work/picture-pixel/05-stage-1-diff.png" ] || fail "no difference picture for a failing checkpoint"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))

#!/usr/bin/env bash
# tests/windows/compare_checkpoints_test.sh -- the screen comparison catches what it must: the
# Linux build's own screenshots pass against themselves, and each doctored copy fails with the
# checkpoint and region at fault named.
# usage: compare_checkpoints_test.sh COMPARE_TOOL LINUX_SHOTS WORK_DIR
set -uo pipefail
tool=${1:?compare tool} shots=${2:?screenshot folder} work=${3:?work folder}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# check NAME EXPECTED_EXIT EXPECTED_LINE [FILE CONVERT_ARGS...]: compares the shots with a copy in
# which FILE is rewritten by ImageMagick with CONVERT_ARGS (nothing changed when no FILE).
check() {
    local name=$1 want_rc=$2 want_line=$3 copy="$work/$1"
    shift 3
    rm -rf "$copy" && mkdir -p "$copy" && cp "$shots"/*.png "$copy"/
    if [ $# -gt 0 ]; then
        local file=$1; shift
        if [ "$1" = delete ]; then rm -f "$copy/$file.png"; else convert "$copy/$file.png" "$@" "$copy/$file.png"; fi
    fi
    local out rc
    out=$("$tool" "$shots" "$copy" "$copy" 2>&1); rc=$?
    if [ "$rc" -ne "$want_rc" ]; then
        fail "$name: exit code $rc, expected $want_rc"; echo "$out"; return
    fi
    grep -qF -- "$want_line" <<<"$out" || { fail "$name: no line '$want_line' in:"; echo "$out"; }
}

check unchanged 0 "9 of 9 checkpoints match"
check picture-pixel 1 "first differing pixel outside the text at (100,200): linux" \
    05-stage-1 -fill 'rgb(1,2,3)' -draw 'point 100,200'
check heading-moved 1 "FAIL stage heading" 07-stage-2 -region 160x40+245+25 -roll +3+0
# The lit button's grey around its label counts as the label's ground: a dark patch is ink.
check lit-button-patch 1 "FAIL start label: linux (262,292)-(374,316), wine (252,282)" \
    02-title-hover -fill black -draw 'rectangle 252,282 256,286'
check button-frame-gap 1 "first differing pixel outside the text at (250,300): linux 255,255,255, wine 0,0,0" \
    02-title-hover -fill black -draw 'point 250,300'
check label-missing 1 "FAIL rules label: linux" 02-title-hover -fill black -draw 'rectangle 251,351 388,398'
check rising-text-narrow 1 "FAIL rising text" 06-stage-1-clear-rising -region 640x60+0+245 -roll +5+0
check mark-missing 1 "FAIL mark at 135,140" 06-stage-1-clear-rising -fill black -draw 'rectangle 137,142 190,190'
check file-missing 1 "16-ending-end.png" 16-ending-end delete
[ -s "$work/picture-pixel/05-stage-1-diff.png" ] || fail "no difference picture for a failing checkpoint"

[ "$failures" -eq 0 ] && echo PASS
exit $((failures > 0))

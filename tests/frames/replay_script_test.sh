#!/usr/bin/env bash
# tests/frames/replay_script_test.sh -- the replay refuses a script it cannot follow, naming the line
#
# usage: replay_script_test.sh REPLAY ASSETS_DIR WORK_DIR
# (also: a frame to write that is no number or never drawn)
# A command the replay skipped or misread would quietly shorten the playthrough that every build
# is compared on, so each bad script must end the replay with exit 1 and say what is wrong where.
set -uo pipefail
replay=${1:?usage: replay_script_test.sh REPLAY ASSETS_DIR WORK_DIR} assets=${2:?} work=${3:?}
fail() { echo "FAIL: $*" >&2; exit 1; }
rm -rf "$work" && mkdir -p "$work" || fail "cannot make $work"
# The stage after the last, from the game's table (STAGE_POINTS, tests/lib/stage_table.sh).
. "$(dirname "$0")/../lib/stage_table.sh"
clicks=$(stage_clicks) || fail "no stage table"
past_last=$(( $(wc -l <<<"$clicks") + 1 ))

# script lines (\n between) | what standard error must hold
cases=(
  'jump 1 2|:1: unknown command '"'"'jump'"'"
  'move 0 0\nmove 1|:2: expected: move X Y [FRAMES]'
  'press 1 2 0|:1: FRAMES must be 1 to 100000'
  'click 1 2 3|:1: unexpected '"'"'3'"'"' after click'
  'wait|:1: expected: wait FRAMES'
  "hit $past_last 1 left|:1: expected: hit STAGE DIFFERENCE left|centre|right"
  'hit 1 1 middle|:1: expected: hit STAGE DIFFERENCE'
  'move 0 0 # no end|the script must end with close-within'
  'close-within 5\nmove 0 0|:2: nothing may follow close-within'
  'move 0 0\nhit 1 1 left\nclose-within 5|line 2: a hit in stage 1 at frame 2, but the game is in mode 1'
  'move 0 0\nclose-within 5|line 2: no close within 5 frames'
)
for case in "${cases[@]}"; do
    script=${case%%|*} want=${case#*|}
    printf '%b\n' "$script" >"$work/bad.script"
    "$replay" "$work/bad.script" "$assets" >/dev/null 2>"$work/stderr.txt"
    status=$?
    message=$(cat "$work/stderr.txt")
    [ "$status" = 1 ] || fail "script '$script': exit $status, expected 1 ($message)"
    case $message in *"$want"*) ;; *) fail "script '$script': says '$message', expected '$want'" ;; esac
    echo "ok: $script"
done
"$replay" "$work/missing.script" "$assets" >/dev/null 2>"$work/stderr.txt" && fail "a missing script was replayed"
grep -q "cannot read" "$work/stderr.txt" || fail "a missing script: $(cat "$work/stderr.txt")"
echo "ok: a missing script"

# A frame to write that is no frame number, or that the game never reached.
for args in "x|FRAME must be a frame number, not 'x'" "99999|no frame 99999 to write: the game closed after frame"; do
    frame=${args%%|*} want=${args#*|}
    "$replay" "$(dirname "$0")/playthrough.script" "$assets" "$frame" "$work/frame.ppm" >/dev/null 2>"$work/stderr.txt" &&
        fail "frame '$frame' to write: the replay passed"
    grep -qF "$want" "$work/stderr.txt" || fail "frame '$frame' to write: says '$(cat "$work/stderr.txt")', expected '$want'"
    echo "ok: frame '$frame' to write"
done

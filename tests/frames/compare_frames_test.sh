#!/usr/bin/env bash
# tests/frames/compare_frames_test.sh -- the frame comparison names the first differing frame
#
# usage: compare_frames_test.sh LINUX_LIST LINUX_REPLAY WORK_DIR
# Gives compare_frames.py the list of our layer against doctored copies of it (a frame's hash,
# a frame's mode, an early close, a missing close, a missing frame) and checks its verdict; then
# runs compare_frames.sh on a stand-in "web" build (our replay whose frame 700 has one pixel
# changed) and checks that it names frame 700 and writes that frame from both builds as PNGs
# one pixel apart.
set -uo pipefail
list=${1:?usage: compare_frames_test.sh LINUX_LIST LINUX_REPLAY WORK_DIR} replay=${2:?} work=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
fail() { echo "FAIL: $*" >&2; exit 1; }
[ -s "$list" ] || fail "no list of our layer at $list"
rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"
frames=$(grep -c '^[0-9]' "$list")

# name | sed program making the doctored copy | expected exit | expected frame (stdout) | stderr must hold
cases=(
  "identical|b|0||identical"
  "one frame's hash|700s/ [0-9a-f]\{16\} / 0123456789abcdef /|1|700|frame 700 of $frames differs"
  "the first frame's mode|1s/mode=1/mode=2/|1|1|frame 1 of"
  "an early close|900q|1||does not end with the game's close"
  "a close one frame early|$((frames))d;\$s/.*/closed $((frames - 1))/|1||closed after frame $frames on linux and after frame $((frames - 1)) on doctored"
  "no close|\$d|1||does not end with the game's close"
  "a missing frame|500d|1||line 500: not frame 500"
)
for case in "${cases[@]}"; do
    IFS='|' read -r name program want_status want_frame want_message <<<"$case"
    sed "$program" "$list" >"$work/doctored.txt"
    got_frame=$(python3 "$here/compare_frames.py" linux "$list" doctored "$work/doctored.txt" 2>"$work/stderr.txt")
    status=$?
    message=$(cat "$work/stderr.txt")
    [ "$status" = "$want_status" ] || fail "$name: exit $status, expected $want_status ($message)"
    if [ "$status" = 0 ]; then
        message=$got_frame   # the verdict line
    else
        [ "$got_frame" = "$want_frame" ] || fail "$name: named frame '$got_frame', expected '$want_frame' ($message)"
    fi
    case $message in *"$want_message"*) ;; *) fail "$name: says '$message', expected it to hold '$want_message'" ;; esac
    echo "ok: $name"
done

# A stand-in for the web build: our replay, with frame 700's hash and one pixel of it changed.
cat >"$work/doctored_replay.js" <<'JS'
const { spawnSync } = require("child_process");
const fs = require("fs");
const args = process.argv.slice(2);
const run = spawnSync(process.env.LINUX_REPLAY, args, { encoding: "latin1" });
const lines = run.stdout.split("\n").map((l) => l.startsWith("700 ") ? l.replace(/^700 ./, "700 f") : l);
if (lines.join("\n") === run.stdout) lines[699] = lines[699].replace(/^700 f/, "700 e");
process.stdout.write(lines.join("\n"));
if (args.length === 4 && args[2] === "700") {
  const picture = fs.readFileSync(args[3]);
  picture[picture.length - 1] ^= 0x01;   // the bottom-right pixel's blue
  fs.writeFileSync(args[3], picture);
}
process.exit(run.status);
JS
cp "$list" "$work/linux.txt"
LINUX_REPLAY=$replay bash "$here/compare_frames.sh" web "$work" "$replay" "$work/doctored_replay.js" \
    >"$work/run.txt" 2>&1 && fail "the comparison passed a build whose frame 700 differs: $(cat "$work/run.txt")"
grep -q "frame 700 of $frames differs" "$work/run.txt" || fail "the first differing frame is not named: $(cat "$work/run.txt")"
for png in linux-frame-700.png web-frame-700.png web-frame-700-diff.png; do
    [ -s "$work/$png" ] || fail "no $png written: $(cat "$work/run.txt")"
done
different=$("$COMPARE_PICTURES" "$work/linux-frame-700.png" "$work/web-frame-700.png")
case $different in "1 pixels differ, the first at (639,479)"*) ;; *) fail "the two PNGs of frame 700: '$different', expected 1 pixel, the bottom-right" ;; esac
grep -q "frame 700: 1 pixels differ" "$work/run.txt" || fail "the pixel count is not reported: $(cat "$work/run.txt")"
echo "ok: a build differing in frame 700 is named, and the frame written from both builds"

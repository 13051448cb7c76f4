#!/usr/bin/env bash
# tests/frames/compare_frames.sh -- replays tests/frames/playthrough.script on one build and
# compares its hash of every frame with our layer's
#
# usage: compare_frames.sh linux WORK_DIR LINUX_REPLAY
#        compare_frames.sh web   WORK_DIR LINUX_REPLAY WEB_REPLAY_JS
#        compare_frames.sh wine  WORK_DIR LINUX_REPLAY WINDOWS_BUILD_DIR
#        compare_frames.sh arm64 WORK_DIR LINUX_REPLAY ARM64_BUILD_DIR
#
# linux writes WORK_DIR/linux.txt with our layer (headless backend) and checks that the list
# hashes what the game shows: one frame of it, written out, is the golden title with "スタート"
# lit. web runs the WebAssembly replay under node; wine builds the replay for Windows in the
# configured Windows build folder (its target frame_replay: the exe's own sources against real
# GDI) and runs it under Wine in a prefix of its own under WORK_DIR, as a Japanese system or, with
# WINE_LOCALE and WINE_FONTS set (tests/lib/wine_session.sh), another one; that build is then
# named wine-<locale>. arm64 builds the replay (target frame_replay) in the configured cross build
# folder (cmake/aarch64-linux-gnu.cmake; scripts/package-linux.sh --arch arm64 makes one) and
# runs it under qemu-user with the system's arm64 libraries. Each writes WORK_DIR/<build>.txt
# and compares it with linux.txt; on a difference the first differing frame is written from both
# builds as WORK_DIR/<build>-frame-<N>.png and linux-frame-<N>.png, with the differing pixels in
# <build>-frame-<N>-diff.png. Prints how many frames were compared and how long the replay took. Exits 77 (skipped) when
# wine cannot run here. Pictures are compared by compare_pictures (tests/lib/compare_pictures.cpp),
# whose path the test gets as COMPARE_PICTURES.
set -uo pipefail
build=${1:?usage: compare_frames.sh linux|web|wine|arm64 WORK_DIR LINUX_REPLAY [WEB_JS|WINDOWS_BUILD_DIR|ARM64_BUILD_DIR]}
work=${2:?} linux_replay=${3:?} other=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
script=$here/playthrough.script
assets=$root/assets
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

compare_pictures=${COMPARE_PICTURES:-}
[ -x "$compare_pictures" ] || fail "COMPARE_PICTURES does not name the picture comparison ('$compare_pictures')"
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"
[ -x "$linux_replay" ] || fail "no replay of our layer at $linux_replay"

# replay_on BUILD [FRAME OUT.ppm]: the build's list on standard output.
replay_on() {
    local on=$1
    shift
    case $on in
    linux) "$linux_replay" "$script" "$assets" "$@" ;;
    # node's own fetch cannot read a local .wasm; the runtime falls back to reading the file.
    web) node --no-experimental-fetch "$other" "$script" "$assets" "$@" ;;
    wine)
        local args=("Z:$script" "Z:$assets")
        [ $# -eq 2 ] && args+=("$1" "Z:$2")
        timeout -k 5 300 "${WINE_ENV[@]}" wine "$windows_exe" "${args[@]}" | tr -d '\r' ;;
    arm64) timeout -k 5 300 qemu-aarch64-static "$arm64_replay" "$script" "$assets" "$@" ;;
    esac
}

# to_png PPM PNG
to_png() { convert "$1" "$2" 2>/dev/null; }

name=$build
case $build in
linux) ;;
web)
    [ -f "$other" ] || fail "no WebAssembly replay at $other (scripts/build-web.sh builds it)"
    command -v node >/dev/null || fail "node is not installed" ;;
wine)
    command -v wine >/dev/null || skip "wine is not installed"
    command -v x86_64-w64-mingw32-g++-posix >/dev/null || command -v x86_64-w64-mingw32-g++ >/dev/null ||
        skip "no MinGW-w64 cross compiler (package g++-mingw-w64-x86-64-posix)"
    command -v Xvfb >/dev/null || skip "Xvfb is not installed"
    [ -f "$other/CMakeCache.txt" ] || fail "no configured Windows build in $other"
    cmake --build "$other" --target frame_replay >"$work/wine-build.log" 2>&1 ||
        { tail -30 "$work/wine-build.log" >&2; fail "cannot build the Windows replay in $other"; }
    windows_exe=$other/tests/frame_replay.exe
    . "$root/tests/lib/x11_session.sh"
    . "$root/tests/lib/wine_session.sh"
    trap 'wine_stop; x11_cleanup' EXIT
    x11_start || fail "no X display for Wine"
    prefix=$work/wine-prefix-$WINE_LOCALE-$WINE_FONTS
    wine_prepare "$prefix" || fail "cannot prepare the Wine prefix in $prefix"
    name=wine-$WINE_LOCALE ;;
arm64)
    command -v qemu-aarch64-static >/dev/null || fail "no qemu-aarch64-static (package qemu-user-static)"
    [ -f "$other/CMakeCache.txt" ] || fail "no configured arm64 build in $other"
    cmake --build "$other" --target frame_replay >"$work/arm64-build.log" 2>&1 ||
        { tail -30 "$work/arm64-build.log" >&2; fail "cannot build the arm64 replay in $other"; }
    arm64_replay=$other/frame_replay
    file -b "$arm64_replay" | grep -q aarch64 || fail "$arm64_replay is not an arm64 program: $(file -b "$arm64_replay")" ;;
*) fail "unknown build '$build' (linux, web, wine or arm64)" ;;
esac

list=$work/$name.txt
# Our layer's frame 5 is written while the list is made (each is a whole replay).
if [ "$build" = linux ]; then
    replay_on linux 5 "$work/linux-frame-5.ppm" >/dev/null 2>&1 &
    frame_5=$!
fi
start=$(date +%s%N)
replay_on "$build" >"$list" 2>"$work/$name.log" ||
    { tail -5 "$work/$name.log" >&2; fail "the replay on $name failed (see $work/$name.log)"; }
milliseconds=$((($(date +%s%N) - start) / 1000000))
frames=$(grep -c '^[0-9]' "$list")
printf 'frames: %s replayed %d frames in %d.%03d s\n' "$name" "$frames" $((milliseconds / 1000)) $((milliseconds % 1000))

if [ "$build" = linux ]; then
    python3 "$here/compare_frames.py" linux "$list" linux "$list" >/dev/null || exit 1
    # Frame 5: the pointer has been on "スタート" since frame 3, lit from the frame after.
    wait "$frame_5" && to_png "$work/linux-frame-5.ppm" "$work/linux-frame-5.png" ||
        fail "cannot write frame 5 of our layer"
    different=$("$compare_pictures" "$root/tests/golden/title-start-lit.png" "$work/linux-frame-5.png" \
        "$work/linux-frame-5-diff.png") ||
        fail "frame 5 of the replay is not the golden title-start-lit.png ($different; see $work/linux-frame-5.png)"
    echo "PASS: our layer's list of $frames frames ends with the close; frame 5 is the golden lit title"
    exit 0
fi

[ -f "$work/linux.txt" ] || fail "no list of our layer at $work/linux.txt (the test frames_linux writes it)"
first=$(python3 "$here/compare_frames.py" linux "$work/linux.txt" "$name" "$list") && { echo "PASS: $first"; exit 0; }
[ -n "$first" ] || exit 1
# Both builds' frame, written at once (each is a whole replay).
for on in linux "$build"; do
    label=$name
    [ "$on" = linux ] && label=linux
    { replay_on "$on" "$first" "$work/$label-frame-$first.ppm" >/dev/null 2>&1 &&
        to_png "$work/$label-frame-$first.ppm" "$work/$label-frame-$first.png" ||
        echo "could not write frame $first of $label" >&2; } &
done
wait
different=$("$compare_pictures" "$work/linux-frame-$first.png" "$work/$name-frame-$first.png" \
    "$work/$name-frame-$first-diff.png")
echo "frame $first: $different; see $work/linux-frame-$first.png," \
    "$work/$name-frame-$first.png and $work/$name-frame-$first-diff.png" >&2
exit 1

#!/usr/bin/env bash
# tests/windows/play_package.sh -- the Windows zip as a player gets it: unpacked into a fresh
# folder, and the exe in it played under Wine to its end, started in its own folder as a
# double-click starts it, so the pictures it finds are the ones packed beside it.
# usage: play_package.sh ZIP UNPACK_DIR ARTIFACT_DIR WINE_DIR
set -uo pipefail
zip=${1:?usage: play_package.sh ZIP UNPACK_DIR ARTIFACT_DIR WINE_DIR} unpack=${2:?} artifacts=${3:?} wine_dir=${4:?}
[ -f "$zip" ] || { echo "FAIL: no package $zip" >&2; exit 1; }
rm -rf "$unpack" && mkdir -p "$unpack" || exit 1
# CMake reads zips itself: no unzip program needed.
(cd "$unpack" && cmake -E tar xf "$zip") || { echo "FAIL: cannot unpack $zip" >&2; exit 1; }
game=$(find "$unpack" -name nubirateo.exe -print -quit)
[ -n "$game" ] || { echo "FAIL: no nubirateo.exe in $zip" >&2; exit 1; }
folder=$(cd "$(dirname "$game")" && pwd)
exec bash "$(dirname "$0")/../e2e/playthrough.sh" "$folder/nubirateo.exe" "$folder" "$artifacts" wine "$wine_dir"

#!/usr/bin/env bash
# scripts/test.sh -- installs what building, playing and testing need, builds everything, and runs
# every test (unit, end-to-end, fuzz, the Windows, web and package builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
# Twice as many tests at once as there are cores, and six at least: most of them wait on a
# window, a page or a program (a playthrough is 80 s of the game's own time), and every wait is on
# its condition, so tests beside a build only go slower; on a small machine six playthroughs and
# builds would otherwise take every place while the processor idles.
jobs=$((2 * $(nproc)))
[ "$jobs" -ge 6 ] || jobs=6
ctest --output-on-failure -j "$jobs" --timeout 900

#!/usr/bin/env bash
# bench/web.sh -- the web build's figures: GameFrame in WebAssembly against native, and the page.
#
# usage: bench/web.sh [SECONDS]   (the rhythm and CPU span, default 60)
# Builds both (scripts/build.sh, scripts/build-web.sh), runs bench/web_frames natively and
# under node, prints the ratio per kind of frame, then in headless chromium bench/web_page.py
# (weight, load, rhythm), tests/web/quiet.py (the processor share beside a blank tab) and
# tests/web/layout.py (the canvas's share and factor at each size and ratio), and last the mobile
# Lighthouse performance through nginx (bench/web_lighthouse.py, 3 runs).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh >/dev/null
bash scripts/build-web.sh >/dev/null
native=$(build/bench/web_frames assets)
web=$(node --no-experimental-fetch build-web/obj/web_frames.js assets)
echo "GameFrame per kind of frame (median µs): native, WebAssembly (node), ratio"
join <(echo "$native" | sort) <(echo "$web" | sort) |
    awk '{ printf "  %-12s %9.1f %9.1f %6.2fx\n", $1, $2, $3, $3 / $2 }'
# The drivers take the game's stage table from the tool the Linux build makes.
export STAGE_POINTS=${STAGE_POINTS:-$PWD/build/tests/lib/stage_points}
/usr/bin/python3 bench/web_page.py build-web/site "${1:-60}"
/usr/bin/python3 tests/web/quiet.py build-web/site 10
/usr/bin/python3 tests/web/layout.py build-web/site build-web/obj/layout | grep -v "^PASS"
/usr/bin/python3 bench/web_lighthouse.py build-web/site 3

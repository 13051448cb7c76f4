#!/usr/bin/env bash
# scripts/measure-cpu.sh -- the game's share of one core, measured from outside in a virtual X display
#
# Usage: measure-cpu.sh [PROGRAM [SECONDS [ARGS...]]] (default build/nubirateo, 10 s). Starts the
# program among its pictures in Xvfb, reads its CPU time (user + system, /proc/PID/stat) over
# SECONDS on the title screen, then clicks スタート and reads it over SECONDS of stage play, then
# finds stage 1's three differences and reads it over 5 s of the stage-clear sequence (the
# screen dims and a text rises: most rows change every frame). ARGS go to the program
# (--scale N). Also prints the machine's load average, since other work on the machine shows
# in the figures. X11_SCREEN sets the virtual screen, WIDTHxHEIGHT[xDEPTH] (default 1024x768,
# 24 bits; 2600x2000x16 for a 16-bit display with room for --scale 4).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/nubirateo}")
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
. tests/lib/x11_session.sh
# Stage 1's click points from the game's table (the tool the test build makes).
export STAGE_POINTS=${STAGE_POINTS:-$PWD/build/tests/lib/stage_points}
. tests/lib/stage_table.sh
read -r -a stage_one < <(stage_clicks | head -n 1)
[ "${#stage_one[@]}" -eq 6 ] || { echo "no click points: build the tests first (scripts/build.sh)" >&2; exit 1; }

ticks() { awk '{ print $14 + $15 }' "/proc/$GAME_PID/stat"; }
share() {   # SECONDS: percent of one core used over that many seconds from now
    local before after hz
    hz=$(getconf CLK_TCK)
    before=$(ticks); sleep "$1"; after=$(ticks)
    awk -v a="$before" -v b="$after" -v s="$1" -v hz="$hz" 'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }'
}

x11_start "${X11_SCREEN:-1024x768}" >/dev/null
x11_launch "$program" "$PWD/assets" "$@"
window=$(x11_wait_window) || { echo "no game window" >&2; exit 1; }
xdotool mousemove --window "$window" 10 10
sleep 1
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "title: $(share "$seconds") % of a core"
read -r width _ < <(x11_client_size "$window" | tr x ' ')
factor=$(( width / 640 ))
x11_click "$window" $(( 320 * factor )) $(( 305 * factor ))
sleep 1
echo "play: $(share "$seconds") % of a core"
for d in 0 1 2; do
    x11_click "$window" $(( stage_one[2 * d] * factor )) $(( stage_one[2 * d + 1] * factor ))
done
echo "stage clear: $(share 5) % of a core"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

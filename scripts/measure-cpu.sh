#!/usr/bin/env bash
# scripts/measure-cpu.sh -- the game's share of one core and its wake-ups, measured from outside in a virtual X display
#
# Usage: measure-cpu.sh [PROGRAM [SECONDS [ARGS...]]] (default build/nubirateo, 10 s). Starts the
# program among its pictures in Xvfb, reads its CPU time (user + system, /proc/PID/stat) and its
# wake-ups (the times its threads gave the processor away, voluntary_ctxt_switches) over SECONDS
# on the title screen, then clicks スタート and reads them over SECONDS of stage play, then
# finds stage 1's three differences and reads them over 5 s of the stage-clear sequence (the
# screen dims and a text rises: most rows change every frame). ARGS go to the program
# (--scale N). Beside the title, at the same time and in an X server of its own, it reads the
# same of the floor: build/bench/sleeper_reference, a 20 fps program that sleeps to each deadline and
# draws a full frame (SLEEPER_REFERENCE names another build of it), and prints the ratio. Also
# prints the machine's load average, since other work on the machine shows in the figures.
# X11_SCREEN sets the virtual screens, WIDTHxHEIGHT[xDEPTH] (default 1024x768, 24 bits;
# 2600x2000x16 for a 16-bit display with room for --scale 4).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/nubirateo}")
seconds=${2:-10}
shift $(( $# > 2 ? 2 : $# ))
. tests/lib/x11_session.sh
# The session's clean-up waits for what it stops, whose exit codes are not zero: without errexit.
trap 'set +e; x11_cleanup' EXIT
# Stage 1's click points from the game's table (the tool the test build makes).
export STAGE_POINTS=${STAGE_POINTS:-$PWD/build/tests/lib/stage_points}
. tests/lib/stage_table.sh
read -r -a stage_one < <(stage_clicks | head -n 1)
[ "${#stage_one[@]}" -eq 6 ] || { echo "no click points: build the tests first (scripts/build.sh)" >&2; exit 1; }

reference=$(realpath "${SLEEPER_REFERENCE:-build/bench/sleeper_reference}")
[ -x "$reference" ] || { echo "no $reference: build the benchmarks first (scripts/build.sh)" >&2; exit 1; }

# usage PID: its CPU time in clock ticks and its threads' wake-ups so far.
usage() {
    echo "$(awk '{ print $14 + $15 }' "/proc/$1/stat") $(cat /proc/"$1"/task/*/status 2>/dev/null |
        awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s }')"
}
# measure SECONDS PID...: for each PID, "percent-of-a-core wake-ups-a-second" over SECONDS from now.
measure() {
    local seconds=$1 pid hz
    shift
    hz=$(getconf CLK_TCK)
    local -a before=()
    for pid in "$@"; do before+=("$(usage "$pid")"); done
    sleep "$seconds"
    local i=0
    for pid in "$@"; do
        # shellcheck disable=SC2086  # two numbers each
        awk -v s="$seconds" -v hz="$hz" 'BEGIN { split(ARGV[1], a, " "); split(ARGV[2], b, " ");
            printf "%.2f %.0f\n", 100 * (b[1] - a[1]) / hz / s, (b[2] - a[2]) / s; exit }' \
            "${before[i]}" "$(usage "$pid")"
        i=$((i + 1))
    done
}
# The floor, in an X server and session of its own: a subshell that stops it when it ends.
floor_dir=$(mktemp -d)
(
    trap 'set +e; x11_cleanup' EXIT
    trap 'exit 130' INT TERM
    x11_start "${X11_SCREEN:-1024x768}" >/dev/null
    x11_launch "$reference" "$floor_dir"
    echo "$GAME_PID" >"$floor_dir/pid.tmp" && mv "$floor_dir/pid.tmp" "$floor_dir/pid"
    wait "$GAME_PID"
) &
floor_session=$!

x11_start "${X11_SCREEN:-1024x768}" >/dev/null
X11_PIDS+=("$floor_session")
x11_launch "$program" "$PWD/assets" "$@"
window=$(x11_wait_window) || { echo "no game window" >&2; exit 1; }
xdotool mousemove --window "$window" 10 10
for ((tries = 0; tries < 200; tries++)); do [ -s "$floor_dir/pid" ] && break; sleep 0.05; done
floor_pid=$(cat "$floor_dir/pid" 2>/dev/null) || { echo "the floor program did not start" >&2; exit 1; }
sleep 1
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
{ read -r game_share game_wakeups; read -r floor_share floor_wakeups; } < <(measure "$seconds" "$GAME_PID" "$floor_pid")
echo "title: $game_share % of a core, $game_wakeups wake-ups a second"
echo "floor beside it (sleeper_reference): $floor_share % of a core, $floor_wakeups wake-ups a second"
awk -v g="$game_share" -v f="$floor_share" 'BEGIN { if (f > 0) printf "title / floor: %.2fx\n", g / f }'
kill "$floor_session" 2>/dev/null || true
wait "$floor_session" 2>/dev/null || true
rm -rf "$floor_dir"
read -r width _ < <(x11_client_size "$window" | tr x ' ')
factor=$(( width / 640 ))
read -r start_x start_y < <(button_point start)
x11_click "$window" $(( start_x * factor )) $(( start_y * factor ))
sleep 1
read -r share wakeups < <(measure "$seconds" "$GAME_PID")
echo "play: $share % of a core, $wakeups wake-ups a second"
for d in 0 1 2; do
    x11_click "$window" $(( stage_one[2 * d] * factor )) $(( stage_one[2 * d + 1] * factor ))
done
read -r share wakeups < <(measure 5 "$GAME_PID")
echo "stage clear: $share % of a core, $wakeups wake-ups a second"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

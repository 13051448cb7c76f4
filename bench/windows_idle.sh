#!/usr/bin/env bash
# bench/windows_idle.sh -- what a still title costs: the Windows build under Wine beside the Linux
# build, in the same run and the same virtual X display
#
# usage: bench/windows_idle.sh [SECONDS [EXE...]]
#   SECONDS on the title for each program (default 10); each EXE (default
#   build-windows/nubirateo.exe) in turn, e.g. an older build beside the current one. The Linux
#   build is build/nubirateo (LINUX_GAME to change it).
#
# For each: the share of one core (user + system time from /proc over SECONDS) of the game, of
# the prefix's wineserver, and of every other process of the prefix (explorer, services, ...),
# and their wake-ups a second (voluntary context switches of all their threads); and the rhythm
# of the window's frames seen from outside (bench/window_frames.py, through X damage: Wine
# puts every painted frame up, our Linux layer only changed rows, so a still title shows no
# frames there). The prefix is a Japanese one under build/bench/wine (made on first use).
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
[ $# -gt 0 ] && shift
exes=("$@")
[ ${#exes[@]} -gt 0 ] || exes=(build-windows/nubirateo.exe)
linux=${LINUX_GAME:-build/nubirateo}
here=$PWD
. tests/lib/x11_session.sh
. tests/lib/wine_session.sh

# ticks PID...: user + system clock ticks of the processes, all their threads together.
ticks() {
    local pid sum=0 t
    for pid in "$@"; do
        t=$(awk '{ print $14 + $15 }' "/proc/$pid/stat" 2>/dev/null) && sum=$((sum + t))
    done
    echo "$sum"
}
# switches PID...: voluntary context switches of every thread of the processes: their wake-ups.
switches() {
    local pid sum=0 t
    for pid in "$@"; do
        t=$(cat /proc/"$pid"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ { s += $2 } END { print s + 0 }')
        [ -n "$t" ] || t=0
        sum=$((sum + t))
    done
    echo "$sum"
}
# measure LABEL PID... : prints the share of a core and the wake-ups a second over SECONDS.
measure_start() { eval "start_$1=\"$(ticks "${@:2}") $(switches "${@:2}")\""; }
measure_end() {
    local label=$1 before after hz
    shift
    hz=$(getconf CLK_TCK)
    before=$(eval echo "\$start_$label")
    after="$(ticks "$@") $(switches "$@")"
    awk -v l="$label" -v b="$before" -v a="$after" -v s="$seconds" -v hz="$hz" 'BEGIN {
        split(b, x, " "); split(a, y, " ");
        printf "  %-12s %5.1f %% of a core, %6.0f wake-ups/s\n", l, 100 * (y[1] - x[1]) / hz / s, (y[2] - x[2]) / s }'
}

# prefix_processes PREFIX: the processes running in the Wine prefix (WINEPREFIX in their
# environment), the prefix's wineserver among them.
prefix_processes() {
    local environ pid
    for environ in /proc/[0-9]*/environ; do
        pid=${environ#/proc/}; pid=${pid%/environ}
        { tr '\0' '\n' <"$environ" | grep -qxF "WINEPREFIX=$1"; } 2>/dev/null && echo "$pid"
    done
}
# is_server PID: whether the process is a wineserver (wineserver64 on Debian).
is_server() { case $(cat "/proc/$1/comm" 2>/dev/null) in wineserver*) return 0 ;; esac; return 1; }

x11_start 1024x768 >/dev/null || exit 1
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "Linux build ($linux), title, $seconds s:"
x11_launch "$(realpath "$linux")" "$here/assets"
window=$(x11_wait_window) || exit 1
xdotool mousemove --window "$window" 10 10
sleep 2
measure_start game "$GAME_PID"
python3 bench/window_frames.py "$window" "$seconds" | sed 's/^/  /'
measure_end game "$GAME_PID"
x11_key "$window" Escape
x11_wait_exit "$GAME_PID" 10

wine_dir=$here/build/bench/wine
mkdir -p "$wine_dir"
wine_prepare "$wine_dir" || exit 1
trap 'wine_stop; x11_cleanup' EXIT
prefix=$wine_dir/prefix
for exe in "${exes[@]}"; do
    echo "Windows build under Wine ($exe), title, $seconds s:"
    x11_launch "${WINE_ENV[0]}" "$here/assets" "${WINE_ENV[@]:1}" wine "$(realpath "$exe")"
    window=$(x11_wait_window "$(basename "$exe")") || exit 1   # the class is the file name
    xdotool mousemove --window "$window" 10 10
    sleep 3   # the prefix's own services settle
    game=$(xdotool getwindowpid "$window")
    server= others=
    for pid in $(prefix_processes "$prefix"); do
        if is_server "$pid"; then server+=" $pid"; elif [ "$pid" != "$game" ]; then others+=" $pid"; fi
    done
    # shellcheck disable=SC2086
    measure_start game "$game"; measure_start wineserver $server
    # shellcheck disable=SC2086
    measure_start others $others
    python3 bench/window_frames.py "$window" "$seconds" | sed 's/^/  /'
    # shellcheck disable=SC2086
    measure_end game "$game"; measure_end wineserver $server
    # shellcheck disable=SC2086
    measure_end others $others
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 20
    echo "  exit code $?"
    wine_stop
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

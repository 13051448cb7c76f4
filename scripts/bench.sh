#!/usr/bin/env bash
# scripts/bench.sh -- installs, builds, and runs every benchmark; the window ones in a virtual X display.
# Extra arguments go to each benchmark program (e.g. --benchmark_repetitions=5).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
for bench in build/bench/bench_*; do
    [ -x "$bench" ] || continue
    echo "== $(basename "$bench")"
    case "$(basename "$bench")" in
        bench_window_*)
            if [ -n "${DISPLAY:-}" ]; then
                "$bench" "$@"
            else
                xvfb-run -a -s "-screen 0 1024x768x24" "$bench" "$@"
            fi
            ;;
        *) "$bench" "$@" ;;
    esac
done

#!/usr/bin/env bash
# scripts/build.sh -- configures and builds into build/: everything (the game, tests, benchmarks),
# or with --play the game alone, which needs only what install-deps.sh --play installs.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = --play ]; then
  # A tree configured before (by this or by a full build) is kept as it is.
  [ -f build/CMakeCache.txt ] ||
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBIRATEO_TESTS=OFF -DNUBIRATEO_BENCH=OFF >/dev/null
  cmake --build build -j "$(nproc)" --target nubirateo
  exit
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNUBIRATEO_TESTS=ON -DNUBIRATEO_BENCH=ON >/dev/null
cmake --build build -j "$(nproc)"

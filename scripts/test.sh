#!/usr/bin/env bash
# scripts/test.sh -- installs what building, playing and testing need, builds everything, and runs
# every test (unit, end-to-end, fuzz, the Windows, web and package builds).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" --timeout 900

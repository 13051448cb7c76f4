#!/usr/bin/env bash
# tests/fuzz/run_bmp_fuzz.sh -- runs the .bmp fuzz target for a bounded time from a fresh corpus:
# a copy of the public BMP suite (when present) and the loader's edge-case fixtures.
# usage: run_bmp_fuzz.sh <fuzzer> <seed writer> <bmpsuite folder> <work folder> [seconds]
# Fails (non-zero) when the fuzzer finds a crash, a leak, a timeout or an out-of-memory input;
# the input is kept in the work folder.
set -euo pipefail
fuzzer=$1 seeds=$2 suite=$3 work=$4 seconds=${5:-60}

rm -rf "$work/corpus"
mkdir -p "$work/corpus" "$work/findings"
if [ -d "$suite" ]; then
  cp "$suite"/g/*.bmp "$suite"/q/*.bmp "$suite"/b/*.bmp "$work/corpus/"
else
  echo "run_bmp_fuzz: no BMP suite at $suite; seeding with the fixtures only"
fi
"$seeds" "$work/corpus"
echo "run_bmp_fuzz: $(ls "$work/corpus" | wc -l) seed files, $seconds s"

exec "$fuzzer" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$work/findings/" "$work/corpus"

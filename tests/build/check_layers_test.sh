#!/bin/bash
# tests/build/check_layers_test.sh -- check_layers.py finds the breaches it is there for
#
# usage: check_layers_test.sh <source folder>
# A small tree with the real table and README: game code that includes the backend and calls
# the layer's inside (which once built, linked and passed every test on Linux), a shell file
# that uses SDL, and a stale include; each must be named, and a clean tree must pass.
set -euo pipefail
source_dir=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/cmake" "$work/game" "$work/shell" "$work/platform/backend"
cp "$source_dir/cmake/layers.txt" "$work/cmake/"
cp "$source_dir/README.md" "$work/"
touch "$work/platform/win32.h" "$work/platform/backend/backend.h"
printf '#include "../platform/win32.h"\n' > "$work/game/clean.cpp"
if ! python3 "$source_dir/tests/build/check_layers.py" "$work" > "$work/clean.out"; then
  cat "$work/clean.out" >&2
  echo "a tree that keeps to the rules was refused" >&2
  exit 1
fi
printf '#include "platform/backend/backend.h"\n' > "$work/game/pump.cpp"
printf '#include <SDL.h>\n#include "gone.h"\n' > "$work/shell/sdl.cpp"
if python3 "$source_dir/tests/build/check_layers.py" "$work" > "$work/out"; then
  echo "check_layers.py passed a tree with breaches" >&2
  exit 1
fi
for expected in "game/pump.cpp: game may not include platform/backend/backend.h" \
                "shell/sdl.cpp: shell may not use SDL2 (<SDL.h>)" \
                'shell/sdl.cpp: "gone.h" names no file of the tree'; do
  if ! grep -qF "$expected" "$work/out"; then
    cat "$work/out" >&2
    echo "not found: $expected" >&2
    exit 1
  fi
done
echo "check_layers.py names each breach"

#!/usr/bin/env bash
# scripts/update-golden-frames.sh -- rewrites the golden frames in tests/golden/ from the game as
# it draws now. The only way they change: look at every changed image (git status tests/golden,
# and open each) before committing it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
GOLDEN_FRAMES_UPDATE=1 build/tests/unit/test_game --gtest_filter='GoldenFrames.*'
rm -f tests/golden/*.actual.png tests/golden/*.diff.png
git status --short tests/golden || true
echo "Look at every changed image above before committing it."

#!/usr/bin/env bash
# scripts/update-references.sh -- rewrites every reference picture from the program as it draws now,
# together: the golden frames (tests/golden/), the text screenshot taken in a real window
# (tests/e2e/text_screenshot_reference.png) and the README's screenshots (docs/screenshots/,
# copies of golden frames). The only way any of them changes: look at every changed image
# (git status, then open each) before committing it.
#
#     bash scripts/update-references.sh                      # all three
#     bash scripts/update-references.sh --check-screenshots  # only compare docs/ with the frames
set -euo pipefail
cd "$(dirname "$0")/.."

# The README's screenshots, each a byte copy of one golden frame: screenshot <- golden frame.
SCREENSHOTS=(
  title:title
  rules:rules
  stage:stage-1-two-marks
  stage-clear:stage-1-clear-middle
  ending:ending-staff
)

# check_screenshots: every screenshot is its golden frame, byte for byte.
check_screenshots() {
  local pair shot frame bad=0
  for pair in "${SCREENSHOTS[@]}"; do
    shot=docs/screenshots/${pair%%:*}.png frame=tests/golden/${pair#*:}.png
    cmp -s "$shot" "$frame" || { echo "update-references: $shot is not $frame" >&2; bad=1; }
  done
  [ "$bad" -eq 0 ] && echo "update-references: the ${#SCREENSHOTS[@]} screenshots are their golden frames"
  return "$bad"
}

if [ "${1:-}" = --check-screenshots ]; then
  check_screenshots
  exit
fi

bash scripts/build.sh
GOLDEN_FRAMES_UPDATE=1 build/tests/unit/test_game --gtest_filter='GoldenFrames.*'
rm -f tests/golden/*-actual.png tests/golden/*-diff.png
ARTIFACT_DIR=build/tests/artifacts bash tests/e2e/text_screenshot.sh build/tests/e2e/text_window \
  tests/e2e/text_screenshot_reference.png --update
for pair in "${SCREENSHOTS[@]}"; do
  cp "tests/golden/${pair#*:}.png" "docs/screenshots/${pair%%:*}.png"
done
check_screenshots
git status --short tests/golden tests/e2e/text_screenshot_reference.png docs/screenshots || true
echo "Look at every changed image above before committing it."

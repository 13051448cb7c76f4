#!/bin/bash
# tests/build/check_template_backend.sh -- the program built on the template backend links and runs
#
# usage: check_template_backend.sh <nubirateo_template>
# Its backend opens no window, so the program must say there is no display and end with exit
# code 1, as the game does without one: every function the layer calls is there and does what
# the template says.
set -uo pipefail
output=$("$1" 2>&1)
code=$?
expected="nubirateo: cannot open the game window (is a display available?)"
if [ "$code" -ne 1 ] || [ "$output" != "$expected" ]; then
  echo "nubirateo_template ended with $code, saying: $output" >&2
  echo "expected exit code 1 and: $expected" >&2
  exit 1
fi
echo "the template backend builds, links and ends as a program without a display"

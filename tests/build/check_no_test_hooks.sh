#!/bin/bash
# tests/build/check_no_test_hooks.sh -- the players' program carries none of the tests' hooks
#
# usage: check_no_test_hooks.sh <program> <a test program>
# The hooks (platform/testing.h, tests/lib/headless/headless_hooks.h) are all named Platform...:
# none may be defined in the program; the test program shows that the search would find them.
set -euo pipefail
program=$1
witness=$2
hooks() { nm --defined-only --demangle "$1" | grep -E ' [TtWw] Platform[A-Z][A-Za-z]*\(' || true; }
if [ -z "$(hooks "$witness")" ]; then
  echo "check_no_test_hooks: $witness defines no hook either: the search finds nothing" >&2
  exit 1
fi
found=$(hooks "$program")
if [ -n "$found" ]; then
  echo "the players' program $program carries test hooks:" >&2
  echo "$found" >&2
  exit 1
fi
echo "no test hook in $program ($(hooks "$witness" | wc -l) in $witness)"

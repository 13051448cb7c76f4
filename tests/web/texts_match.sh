#!/usr/bin/env bash
# tests/web/texts_match.sh -- the game's texts, stored and decoded, the same natively and on the web.
#
# usage: texts_match.sh NATIVE_PROBE WEB_PROBE_JS
# Runs both builds of texts_probe (the web one under node) and compares their lines.
set -euo pipefail
native=$("$1")
# node's own fetch cannot read a local .wasm; the runtime falls back to reading the file.
web=$(node --no-experimental-fetch "$2")
[ -n "$native" ] || { echo "FAIL: the native probe printed nothing" >&2; exit 1; }
if [ "$native" != "$web" ]; then
    echo "FAIL: the web stores or decodes texts differently (< native, > web):" >&2
    diff <(echo "$native") <(echo "$web") | head -40 >&2
    exit 1
fi
echo "$native" | wc -l | xargs echo "PASS: texts alike:"

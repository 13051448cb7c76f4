#!/usr/bin/env bash
# tests/lib/wine_prefix.sh -- the fixture wine_prefix_<tag>: makes the shared Wine prefix of one
# locale in WINE_PREFIXES once, before the tests that take private copies of it start
# (tests/lib/wine_session.sh, "Shared prefixes"). Exits 77 (skipped) without Wine.
# usage: WINE_PREFIXES=DIR [WINE_FONTS=...] wine_prefix.sh LOCALE
set -uo pipefail
export WINE_LOCALE=${1:?usage: wine_prefix.sh LOCALE}
: "${WINE_PREFIXES:?WINE_PREFIXES names the folder of the shared prefixes}"
here=$(dirname "$0")
command -v wine >/dev/null || { echo "wine is not installed: skipped"; exit 77; }
. "$here/x11_session.sh"
. "$here/wine_session.sh"
x11_start 640x480 nowm || { echo "FAIL: no X display for Wine" >&2; exit 1; }
started=$(date +%s)
wine_make_shared || { echo "FAIL: no shared prefix for $WINE_LOCALE" >&2; exit 1; }
echo "the shared prefix $(wine_shared_dir) is ready ($(( $(date +%s) - started )) s)"

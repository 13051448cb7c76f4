#!/bin/bash
# tests/e2e/text_screenshot.sh -- text drawn in a real window matches the reference picture
#
# Usage: text_screenshot.sh TEXT_WINDOW_PROGRAM REFERENCE_PNG [--update]
# Starts the program in a throw-away X session, checks the title the window manager sees
# ("ヌビラテオ", as UTF-8), takes a screenshot of the client area and compares it with the
# reference pixel for pixel: every pixel must be equal, every grey level of the text included.
# --update writes the screenshot as the new reference instead (scripts/update-references.sh runs
# it with the golden frames; look at it before committing). The comparison is
# compare_pictures (tests/lib/compare_pictures.cpp), whose path the test gets as COMPARE_PICTURES.
set -u
program=$1
reference=$2
mode=${3:-}
. "$(dirname "$0")/../lib/x11_session.sh"

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }

x11_start || fail "no X session"
x11_launch "$program" .
window=$(x11_wait_window "$(basename "$program")") || fail "the text window did not appear"

title=$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)
expected_title='_NET_WM_NAME(UTF8_STRING) = "ヌビラテオ"'
[ "$title" = "$expected_title" ] || fail "window title: expected $expected_title, got $title"

size=$(x11_client_size "$window")
[ "$size" = 640x480 ] || fail "client area is $size, expected 640x480"
# Mapped, painted and presented: the picture holds still.
shot=$(x11_wait_painted "$window" text_screenshot) || fail "no still picture in the window"

if [ "$mode" = --update ]; then
    convert "$shot" -strip "$reference" || fail "could not write $reference"
    echo "reference written: $reference"
    exit 0
fi
[ -f "$reference" ] || fail "no reference picture $reference (run with --update once)"
[ -x "${COMPARE_PICTURES:-}" ] || fail "COMPARE_PICTURES does not name the picture comparison ('${COMPARE_PICTURES:-}')"
diff_png="$ARTIFACT_DIR/text_screenshot-diff.png"
different=$("$COMPARE_PICTURES" "$reference" "$shot" "$diff_png") ||
    fail "the screenshot is not the reference: $different; see $shot and $diff_png"
echo "text screenshot: identical to the reference, title $title"

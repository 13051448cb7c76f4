#!/usr/bin/env bash
# tests/reproducible/compare_builds.sh -- two builds' outputs compared byte for byte: every file either
# folder holds must be in the other with the same bytes. On a difference it names the file, shows
# diffoscope's report of it and keeps the whole report under REPORT_DIR.
#
# usage: compare_builds.sh NAME FIRST_DIR SECOND_DIR REPORT_DIR
#   every file and link under the two folders, at any depth, is compared; NAME labels the lines
#   and the reports. Exit 0 when both hold the same files with the same bytes, 1 otherwise.
# Set COMPARE_EXCLUDE to a folder name to leave it out (the build tree inside a page's folder).
set -uo pipefail
name=$1 first=$2 second=$3 reports=$4

fail() { echo "FAIL: $name: $*" >&2; exit 1; }
[ -d "$first" ] || fail "no folder $first"
[ -d "$second" ] || fail "no folder $second"
command -v diffoscope >/dev/null || fail "diffoscope is not installed (scripts/install-deps.sh installs it)"

# files DIR: the relative names of the files compared, one a line, sorted bytewise.
files() {
    if [ -n "${COMPARE_EXCLUDE:-}" ]; then
        (cd "$1" && find . -path "./$COMPARE_EXCLUDE" -prune -o \( -type f -o -type l \) -print)
    else
        (cd "$1" && find . \( -type f -o -type l \) -print)
    fi | sed 's|^\./||' | LC_ALL=C sort
}

first_list=$(files "$first")
second_list=$(files "$second")
[ -n "$first_list" ] || fail "$first holds no file to compare"

status=0
only=$(LC_ALL=C comm -3 <(echo "$first_list") <(echo "$second_list"))
if [ -n "$only" ]; then
    echo "FAIL: $name: the two builds hold different files (left: only in $first, indented: only in $second):" >&2
    echo "$only" >&2
    status=1
fi

mkdir -p "$reports"
differing=0
while IFS= read -r file; do
    [ -e "$second/$file" ] || [ -L "$second/$file" ] || continue
    if [ -L "$first/$file" ] || [ -L "$second/$file" ]; then
        [ "$(readlink "$first/$file")" = "$(readlink "$second/$file")" ] && continue
        echo "FAIL: $name: the link $file points to '$(readlink "$first/$file")' in one build and '$(readlink "$second/$file")' in the other" >&2
        status=1
        continue
    fi
    cmp -s "$first/$file" "$second/$file" && continue
    differing=$((differing + 1))
    status=1
    report=$reports/$name-${file//\//_}.diffoscope.txt
    # diffoscope exits 1 when it finds a difference: that is the expected case here.
    diffoscope --text "$report" --no-progress "$first/$file" "$second/$file" >/dev/null 2>"$report.log"
    [ -s "$report" ] || { echo "(diffoscope wrote no report; its errors:)" >"$report"; cat "$report.log" >>"$report"; }
    echo "FAIL: $name: $file differs between the builds ($(stat -c %s "$first/$file") and $(stat -c %s "$second/$file") bytes); diffoscope says (all of it in $report):" >&2
    head -n 80 "$report" >&2
done <<<"$first_list"

if [ "$status" -eq 0 ]; then
    count=$(echo "$first_list" | wc -l)
    bytes=$(cd "$first" && echo "$first_list" | tr '\n' '\0' | xargs -0 stat -L -c %s | awk '{ s += $1 } END { print s }')
    echo "$name: the same bytes in both builds: $count files, $bytes bytes"
    (cd "$first" && echo "$first_list" | tr '\n' '\0' | xargs -0 stat -L -c "  %s	$name/%n")
fi
exit "$status"

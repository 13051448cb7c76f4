#!/usr/bin/env bash
# tests/reproducible/compare_builds_test.sh -- the build comparison on a small folder and copies
# of it with one fault each: it passes the same files, and names each kind of difference (and
# shows diffoscope's report) where there is one.
# usage: compare_builds_test.sh COMPARE_BUILDS_SH WORK_DIR
set -uo pipefail
compare=$1 work=$2
rm -rf "$work" && mkdir -p "$work"

# The first build: a page, a gzip made as the build makes them (gzip -n), a binary in a
# subfolder, a link, and a build tree beside them.
first=$work/first
mkdir -p "$first/sub" "$first/obj"
printf '<!doctype html>\n<title>page</title>\n' >"$first/index.html"
printf 'the same words every time\n' >"$first/notes.txt"
gzip -9 -n -k "$first/notes.txt"
head -c 4096 /dev/zero | tr '\0' 'x' >"$first/sub/data.bin"
ln -s sub/data.bin "$first/link"
echo "object 1" >"$first/obj/thing.o"

flip_byte() { printf 'y' | dd of="$1/sub/data.bin" bs=1 seek=1000 conv=notrunc status=none; }
gzip_with_time() { rm "$1/notes.txt.gz" && touch -d '2001-02-03 04:05:06' "$1/notes.txt" && gzip -9 -k "$1/notes.txt"; }
add_file() { echo "new" >"$1/sub/extra.txt"; }
remove_file() { rm "$1/index.html"; }
relink() { ln -sfn notes.txt "$1/link"; }
change_build_tree() { echo "object 2" >"$1/obj/thing.o"; }
no_change() { :; }

# case | fault in the second build | folder left out | exit status | what the output must say
cases=(
    "same files|no_change||0|the same bytes in both builds"
    "one byte|flip_byte||1|sub/data.bin differs between the builds"
    "gzip header time|gzip_with_time||1|notes.txt.gz differs between the builds"
    "gzip header time, report|gzip_with_time||1|last modified"
    "a file only in the second|add_file||1|sub/extra.txt"
    "a file only in the first|remove_file||1|index.html"
    "a link elsewhere|relink||1|the link link points to 'sub/data.bin' in one build and 'notes.txt'"
    "the build tree left out|change_build_tree|obj|0|the same bytes in both builds"
    "the build tree compared|change_build_tree||1|obj/thing.o differs"
)

failures=0
n=0
for row in "${cases[@]}"; do
    IFS='|' read -r label fault exclude expected_status expected_text <<<"$row"
    n=$((n + 1))
    second=$work/second-$n
    cp -a "$first" "$second"
    "$fault" "$second"
    out=$(COMPARE_EXCLUDE=$exclude bash "$compare" case "$first" "$second" "$work/reports-$n" 2>&1)
    status=$?
    if [ "$status" -ne "$expected_status" ]; then
        echo "FAIL: $label: exit status $status, expected $expected_status; it said:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    elif ! grep -qF -- "$expected_text" <<<"$out"; then
        echo "FAIL: $label: the output does not say '$expected_text'; it said:" >&2
        echo "$out" >&2
        failures=$((failures + 1))
    fi
done

# An empty first build is no proof of anything.
mkdir -p "$work/empty"
if out=$(bash "$compare" case "$work/empty" "$first" "$work/reports-empty" 2>&1) ||
    ! grep -qF "holds no file" <<<"$out"; then
    echo "FAIL: an empty first build: expected a failure saying it holds no file; it said:" >&2
    echo "$out" >&2
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] || exit 1
echo "compare_builds: every difference named, the same files passed"

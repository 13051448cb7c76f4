#!/usr/bin/env bash
# tests/windows/check_windows_icon.sh -- the Windows exe carries the game's icon as its file icon:
# its icon group, taken out of the exe again (wrestool), holds the images of assets/icon.ico,
# pixel for pixel, at every size.
# usage: check_windows_icon.sh EXE ICO     (exit 77 = skipped: no icoutils)
set -uo pipefail
exe=$1
ico=$2
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v wrestool >/dev/null && command -v icotool >/dev/null ||
    { echo "SKIP: icoutils (wrestool, icotool) not installed"; exit 77; }
[ -f "$exe" ] || fail "no $exe"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
wrestool -x --type=group_icon "$exe" -o "$work/from-exe.ico" 2>"$work/wrestool.err" &&
    [ -s "$work/from-exe.ico" ] || fail "$exe holds no icon group: $(cat "$work/wrestool.err")"
[ "$(icotool -l "$work/from-exe.ico")" = "$(icotool -l "$ico")" ] ||
    fail "the exe's icon has the images
$(icotool -l "$work/from-exe.ico")
and $ico
$(icotool -l "$ico")"

# Same images in the same order: compare each one's pixels (the .ico wraps them differently).
mkdir "$work/exe" "$work/ico"
icotool -x -o "$work/exe" "$work/from-exe.ico" && icotool -x -o "$work/ico" "$ico" || fail "icotool -x"
mapfile -t mine < <(cd "$work/exe" && ls | sort -t_ -k2,2n)
mapfile -t theirs < <(cd "$work/ico" && ls | sort -t_ -k2,2n)
for ((i = 0; i < ${#theirs[@]}; i++)); do
    a=$(convert "$work/exe/${mine[i]}" rgba:- | md5sum)
    b=$(convert "$work/ico/${theirs[i]}" rgba:- | md5sum)
    [ "$a" = "$b" ] || fail "image ${theirs[i]#*_} of the exe's icon differs from the one in $ico"
done
echo "PASS: $exe carries the icon of $ico (${#theirs[@]} images)"

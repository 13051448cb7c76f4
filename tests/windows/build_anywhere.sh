#!/usr/bin/env bash
# tests/windows/build_anywhere.sh -- scripts/build-windows.sh from a source folder whose path holds
# spaces and Japanese, in the C locale, as a player's own checkout might be: it must build, and
# give the same exe, zip and installer as the build from the usual place (the compilers write
# paths relative to the source tree, and the copy is packed with the first build's date).
# usage: build_anywhere.sh SOURCE_DIR WORK_DIR FIRST_BUILD_DIR VERSION   (exit 77: no cross compiler)
set -uo pipefail
src=$1 work=$2 first=$3 version=$4
fail() { echo "FAIL: $*" >&2; exit 1; }
command -v x86_64-w64-mingw32-g++-posix >/dev/null || command -v x86_64-w64-mingw32-g++ >/dev/null ||
    { echo "build_anywhere: no MinGW-w64 cross compiler; skipped"; exit 77; }

copy="$work/ゲーム の ソース/nubirateo src"
rm -rf "$work" && mkdir -p "$copy" || fail "cannot make $copy"
# The working tree as it is, without what git ignores (build trees).
git -C "$src" ls-files -z --cached --others --exclude-standard |
    tar -C "$src" --null --ignore-failed-read -T - -cf - 2>/dev/null | tar -C "$copy" -xf - ||
    fail "copying the sources into $copy"
# The date the first build was packed with (its last commit's then): read back from its installer's
# summary, so that a commit made since does not make the two differ.
SOURCE_DATE_EPOCH=$(/usr/bin/python3 -c '
import calendar, sys, olefile
print(calendar.timegm(olefile.OleFileIO(sys.argv[1]).get_metadata().create_time.timetuple()))' \
    "$first/nubirateo-$version-win64.msi") || fail "no date in $first/nubirateo-$version-win64.msi"
export SOURCE_DATE_EPOCH

(cd "$copy" && LC_ALL=C LANG=C bash scripts/build-windows.sh) >"$work/build.log" 2>&1 ||
    { tail -n 40 "$work/build.log" >&2; fail "scripts/build-windows.sh in '$copy' under LC_ALL=C"; }
status=0
for artefact in nubirateo.exe "nubirateo-$version-win64.zip" "nubirateo-$version-win64.msi"; do
    [ -f "$copy/build-windows/$artefact" ] || { echo "FAIL: no $artefact in '$copy/build-windows'" >&2; status=1; continue; }
    cmp -s "$copy/build-windows/$artefact" "$first/$artefact" ||
        { echo "FAIL: $artefact built in '$copy' differs from $first/$artefact" >&2; status=1; }
done
[ "$status" -eq 0 ] && echo "build_anywhere: '$copy' under LC_ALL=C built the same exe, zip and installer"
exit "$status"

#!/usr/bin/env bash
# tests/windows/bmp_crosscheck.sh -- our picture loader against Wine's, file by file over the BMP suite
#
# usage: bmp_crosscheck.sh LINUX_PROBE SUITE_DIR WORK_DIR
#
# Builds bmp_probe.cpp for Windows with MinGW-w64, runs it under Wine (on a private Xvfb, in a
# prefix kept under WORK_DIR/prefix for the next run) and LINUX_PROBE (the same source on our layer)
# over every file of SUITE_DIR/INDEX.tsv, and compares the two per file: refused or loaded, size,
# pixels. A file that crashes or hangs the Wine probe counts as "crashed" there and the run goes on
# with the next file. Passes when the differences are exactly those of bmp_wine_differences.tsv.
# Exits 77 (skipped) when the suite, Wine, the cross compiler or Xvfb is missing.
set -uo pipefail
linux_probe=${1:?usage: bmp_crosscheck.sh LINUX_PROBE SUITE_DIR WORK_DIR} suite=${2:?} work=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

[ -f "$suite/INDEX.tsv" ] || skip "no BMP suite at $suite (it sits beside the project when present)"
command -v wine >/dev/null || skip "wine is not installed"
cxx=$(command -v x86_64-w64-mingw32-g++-posix || command -v x86_64-w64-mingw32-g++) ||
    skip "no MinGW-w64 cross compiler (package g++-mingw-w64-x86-64-posix)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
[ -x "$linux_probe" ] || fail "no Linux probe at $linux_probe"
suite=$(cd "$suite" && pwd)
mkdir -p "$work" && work=$(cd "$work" && pwd) || fail "cannot make $work"

# The Windows probe: a static console program, rebuilt when its source or our header changed.
exe=$work/bmp_probe.exe
if ! [ "$exe" -nt "$here/bmp_probe.cpp" ] || ! [ "$exe" -nt "$root/platform/win32.h" ]; then
    "$cxx" -std=c++20 -O2 -Wall -Wextra -static -I"$root" "$here/bmp_probe.cpp" -o "$exe.tmp" -lgdi32 &&
        mv "$exe.tmp" "$exe" || fail "cannot build the Windows probe"
fi

tail -n +2 "$suite/INDEX.tsv" | cut -f1 | grep . >"$work/files.txt"
mapfile -t files <"$work/files.txt"
[ ${#files[@]} -gt 0 ] || fail "$suite/INDEX.tsv lists no files"

# run_probe NAME COMMAND...: runs COMMAND OUT_DIR FILE... in the suite's folder over every file,
# its pictures into WORK_DIR/pictures-NAME/ and its results into WORK_DIR/NAME.tsv. When the probe ends
# (or is stopped after 120 s: no file takes a second, but a busy machine is slow) before a file's result, that file is "crashed" and the probe starts
# again after it.
run_probe() {
    local name=$1 rc done_count
    shift
    local out=$work/pictures-$name
    rm -rf "$out" && mkdir -p "$out" && : >"$work/$name.tsv" && : >"$work/$name.log"
    local remaining=("${files[@]}")
    while [ ${#remaining[@]} -gt 0 ]; do
        local target=$out
        [ "$name" = wine ] && target="Z:$out"
        (cd "$suite" && timeout -k 5 120 "$@" "$target" "${remaining[@]}") >"$work/$name.run" 2>>"$work/$name.log"
        rc=$?
        # Windows' console writes CRLF line ends.
        tr -d '\r' <"$work/$name.run" | grep -v '^loading ' | grep $'\t' >"$work/$name.part"
        cat "$work/$name.part" >>"$work/$name.tsv"
        done_count=$(wc -l <"$work/$name.part")
        if [ "$done_count" -ge ${#remaining[@]} ]; then
            [ "$rc" -eq 0 ] || fail "the $name probe ended with status $rc after all its files (see $work/$name.log)"
            break
        fi
        local stopped=${remaining[done_count]}
        if ! tr -d '\r' <"$work/$name.run" | tail -n 1 | grep -qxF "loading $stopped"; then
            fail "the $name probe ended with status $rc without a result for $stopped (see $work/$name.log)"
        fi
        [ "$rc" -eq 124 ] || [ "$rc" -eq 137 ] && echo "$name probe: $stopped hung; stopped it" ||
            echo "$name probe: $stopped crashed it (status $rc)"
        printf '%s\tcrashed\n' "$stopped" >>"$work/$name.tsv"
        remaining=("${remaining[@]:done_count+1}")
    done
}

. "$root/tests/lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
trap 'wine_stop; x11_cleanup' EXIT
x11_start || fail "no X display for Wine"
mkdir -p "$work/prefix"
wine_prepare "$work/prefix" || fail "cannot prepare the Wine prefix in $work/prefix"
# No crash debugger: a file that crashes the probe must end its process, not wait in winedbg.
# The session already says so; an older one gets it added.
case " ${WINE_ENV[*]} " in
*winedbg.exe=d*) ;;
*) WINE_ENV+=("WINEDLLOVERRIDES=mscoree,mshtml=;winedbg.exe=d") ;;
esac

started=$SECONDS
run_probe ours "$linux_probe"
run_probe wine "${WINE_ENV[@]}" wine "$exe"
echo "both probes over ${#files[@]} files in $((SECONDS - started)) s"

python3 "$here/bmp_crosscheck.py" "$work/files.txt" "$work/wine.tsv" "$work/pictures-wine" \
    "$work/ours.tsv" "$work/pictures-ours" \
    "$here/bmp_wine_differences.tsv"

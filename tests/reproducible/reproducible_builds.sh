#!/usr/bin/env bash
# tests/reproducible/reproducible_builds.sh -- each artefact a player gets, built a second time and
# compared byte for byte with the first: the Debian packages (this machine's and arm64's), the
# Windows zip, installer and exe, and every file of the web page.
#
# The first builds are the ones the other tests already made from SOURCE_DIR (the fixtures
# deb_package, windows_exe and web_page). The second ones come from a clone of SOURCE_DIR in
# WORK_DIR (with the working tree's uncommitted changes carried over, so both build the same
# sources), later, with another umask, locale and time zone, and SOURCE_DATE_EPOCH given from the
# last commit (the first builds find it themselves). All three second builds run at once.
#
# usage: reproducible_builds.sh SOURCE_DIR WORK_DIR VERSION FIRST_DEB_DIR FIRST_WINDOWS_DIR WEB_SITE CROSS_ARCH
#   WEB_SITE is the web page's folder relative to the source tree (scripts/build-web.sh builds it
#   there), the same in the source tree and in the clone. CROSS_ARCH (arm64) is the architecture
#   whose package FIRST_DEB_DIR holds beside this machine's.
set -uo pipefail
src=$1 work=$2 version=$3 first_deb=$4 first_windows=$5 web_site=$6 cross_arch=$7
first_web=$src/$web_site
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

command -v git >/dev/null || fail "git is needed to clone the sources"
git -C "$src" rev-parse --is-inside-work-tree >/dev/null 2>&1 || fail "$src is not a git work tree"

rm -rf "$work"
mkdir -p "$work/logs" "$work/reports"
clone=$work/clone

# The clone: the last commit, then what the working tree changes on it (edits, deletions, new
# files not ignored), so that it holds what the first builds were made from.
git clone -q --no-hardlinks "$src" "$clone" || fail "git clone $src"
git -C "$src" diff HEAD --binary >"$work/uncommitted.patch"
if [ -s "$work/uncommitted.patch" ]; then
    git -C "$clone" apply --binary "$work/uncommitted.patch" || fail "carrying the working tree's changes into the clone"
fi
git -C "$src" ls-files -z --others --exclude-standard |
    tar -C "$src" --null -T - -cf - | tar -C "$clone" -xf - || fail "copying the untracked files into the clone"

# Another umask than the first builds', another locale (Japanese, compiled into a folder of our
# own when the system has its definition), another time zone.
first_umask=$(umask)
if [ "$first_umask" = 0077 ]; then second_umask=0022; else second_umask=0077; fi
first_locale=${LC_ALL:-${LANG:-unset}}
second_locale=C
mkdir -p "$work/locales"
# localedef exits 1 on mere warnings of the definition; what counts is the locale it wrote.
localedef -i ja_JP -f UTF-8 "$work/locales/ja_JP.UTF-8" >"$work/logs/localedef.log" 2>&1
if [ -f "$work/locales/ja_JP.UTF-8/LC_CTYPE" ]; then
    export LOCPATH=$work/locales
    second_locale=ja_JP.UTF-8
fi
[ "$first_locale" != "$second_locale" ] || second_locale=C.UTF-8
# A POSIX rule needs no time zone database: 12:45 ahead of UTC (the Chatham Islands' standard time).
second_tz=CHAST-12:45
[ "${TZ:-}" != "$second_tz" ] || second_tz=NST+3:30

# Another time: later than every file of the first builds by more than a zip's two seconds.
newest=$(find "$first_deb" "$first_windows" "$first_web" -maxdepth 1 -type f -printf '%T@\n' 2>/dev/null |
    sort -n | tail -n 1)
now=$(date +%s)
[ -z "$newest" ] || [ "$now" -gt "$(( ${newest%.*} + 3 ))" ] || sleep 3

windows=yes
if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null && ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
    echo "reproducible_builds: no MinGW-w64 cross compiler; the Windows build is not compared"
    windows=no
fi

# The build scripts install what they lack; let that happen here, under the caller's umask, and
# not under the second builds' 077, with which apt would leave what it creates closed to others.
# (The web build's own packages came with its first build, moments ago.)
bash "$clone/scripts/install-deps.sh" >"$work/logs/install-deps.log" 2>&1 ||
    { cat "$work/logs/install-deps.log" >&2; fail "scripts/install-deps.sh"; }

second=$work/second
started=$(date +%s)
(
    umask "$second_umask"
    export LC_ALL=$second_locale LANG=$second_locale TZ=$second_tz
    SOURCE_DATE_EPOCH=$(git -C "$clone" log -1 --format=%ct)
    export SOURCE_DATE_EPOCH
    echo "reproducible_builds: second builds in $clone at $(date -u '+%F %T') UTC (first umask $first_umask," \
         "locale $first_locale; second umask $(umask), locale $LC_ALL, TZ $TZ, SOURCE_DATE_EPOCH $SOURCE_DATE_EPOCH)"
    cd "$clone"
    # One after the other: the two share the machine with the Windows and web builds.
    { bash scripts/package-linux.sh "$second/deb" &&
        bash scripts/package-linux.sh --arch "$cross_arch" "$second/deb"; } >"$work/logs/deb.log" 2>&1 &
    deb=$!
    if [ "$windows" = yes ]; then
        bash tests/windows/build_package.sh "$clone" "$second/windows" "$version" >"$work/logs/windows.log" 2>&1 &
        win=$!
    fi
    # The page alone: the programs the tests run under node are not compared, nor built twice.
    bash scripts/build-web.sh site >"$work/logs/web.log" 2>&1 &
    web=$!
    status=0
    wait "$deb" || { echo "FAIL: the second Debian package build failed:" >&2; tail -n 30 "$work/logs/deb.log" >&2; status=1; }
    if [ "$windows" = yes ]; then
        wait "$win" || { echo "FAIL: the second Windows build failed:" >&2; tail -n 30 "$work/logs/windows.log" >&2; status=1; }
    fi
    wait "$web" || { echo "FAIL: the second web build failed:" >&2; tail -n 30 "$work/logs/web.log" >&2; status=1; }
    exit "$status"
) || exit 1
echo "reproducible_builds: the second builds took $(( $(date +%s) - started )) s"

# outputs NAME DIR PATTERN...: the files of DIR (not of its subfolders) that match, copied into
# WORK_DIR/NAME: a build's outputs without the build tree that lies beside them.
outputs() {
    local name=$1 dir=$2 f
    shift 2
    mkdir -p "$work/$name"
    for pattern in "$@"; do
        for f in "$dir"/$pattern; do
            [ -f "$f" ] && cp -p "$f" "$work/$name/"
        done
    done
}

status=0
outputs first-deb "$first_deb" '*.deb'
outputs second-deb "$second/deb" '*.deb'
bash "$here/compare_builds.sh" deb "$work/first-deb" "$work/second-deb" "$work/reports" || status=1
if [ "$windows" = yes ]; then
    # The zip and the installer players get, and the exe the Wine tests run (not the tests' probes
    # beside it in the first build, which the second does not build).
    outputs first-windows "$first_windows" '*.zip' '*.msi' nubirateo.exe
    outputs second-windows "$second/windows" '*.zip' '*.msi' nubirateo.exe
    bash "$here/compare_builds.sh" windows "$work/first-windows" "$work/second-windows" "$work/reports" || status=1
fi
# Both builds list their staged folders on one file system, in one order: that the archives do
# not follow that order (which differs on another file system) shows in their own order.
in_name_order() {
    local what=$1 names
    names=$(cat)
    [ -n "$names" ] || { echo "FAIL: $what lists no entry" >&2; return 1; }
    if [ "$names" != "$(LC_ALL=C sort <<<"$names")" ]; then
        echo "FAIL: $what: not in name order, so they follow the file system's listing:" >&2
        echo "$names" >&2
        return 1
    fi
}
for deb in "$work/first-deb"/*.deb; do
    dpkg-deb --fsys-tarfile "$deb" | tar -t | in_name_order "the files of $(basename "$deb")" || status=1
done
if [ "$windows" = yes ]; then
    for zip in "$work/first-windows"/*.zip; do
        python3 -c 'import sys, zipfile; print("\n".join(zipfile.ZipFile(sys.argv[1]).namelist()))' "$zip" |
            in_name_order "the entries of $(basename "$zip")" || status=1
    done
fi
# (A site that holds its own build tree, obj/, leaves it out.)
COMPARE_EXCLUDE=obj bash "$here/compare_builds.sh" web "$first_web" "$clone/$web_site" "$work/reports" || status=1
exit "$status"

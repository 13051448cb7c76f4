#!/usr/bin/env bash
# tests/package/check_package.sh -- the Debian package as a player gets it: built by
# scripts/package-linux.sh, its contents, fields and lintian's verdict, its manual pages, its
# desktop entry and icon, and the game started from it.
#
# Usage: check_package.sh SOURCE_DIR WORK_DIR VERSION CASE, CASE one of
#   build      runs scripts/package-linux.sh WORK_DIR; checks the file list (dpkg-deb -c) with
#              modes and owners, the control fields, the copyright file, and lintian: no error,
#              and no warning besides the ones the README explains
#   manual     both manual pages of the unpacked package render with no warning from man or groff
#   desktop    the unpacked desktop entry is valid and its icon exists at every installed size
#   metainfo   the unpacked AppStream metadata passes appstreamcli validate (--no-net always; with
#              the network too when the home page's host resolves), launches the packaged desktop
#              entry, shows the README's screenshots and names this version on the changelog's date
#   play       the unpacked launcher, started from another folder in Xvfb: stage 1 shows its
#              pictures, the window's X class is the entry's StartupWMClass, and it has its icon
#   system     as root with CI=true only (a throw-away machine; exit 77 elsewhere): apt-get
#              installs the package, /usr/bin/nubirateo plays from another folder, dpkg --purge
#              removes it, and no file of it stays behind
#   emulated   with PACKAGE_ARCH another architecture: its unpacked program, run under qemu-user
#              in Xvfb, shows the title and stage 1 pixel for pixel as this machine's package
#              (built by the case build without PACKAGE_ARCH) and as the golden frames
# The cases after build read WORK_DIR/nubirateo_VERSION_<arch>.deb that build left there. With
# PACKAGE_ARCH set (arm64), build cross-builds that architecture's package (package-linux.sh
# --arch) and the cases check it; <arch> is PACKAGE_ARCH, else this machine's.
set -uo pipefail
src=$1
work=$2
version=$3
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
# The game's id, which names the desktop entry and the AppStream metadata (the build's NUBIRATEO_APP_ID).
app_id=${NUBIRATEO_APP_ID:?the test runs with NUBIRATEO_APP_ID set}

host_arch=$(dpkg --print-architecture)
arch=${PACKAGE_ARCH:-$host_arch}
deb=$work/nubirateo_${version}_$arch.deb
host_deb=$work/nubirateo_${version}_$host_arch.deb
TMP_ROOT=$(mktemp -d)
trap 'rm -rf "$TMP_ROOT"' EXIT

# The pictures as the game's stage table names them (STAGE_POINTS, tests/lib/stage_table.sh).
. "$src/tests/lib/stage_table.sh"
PICTURE_NAMES=$(picture_files) || fail "no picture list from the stage table"
PICTURES=()
for p in $PICTURE_NAMES; do PICTURES+=("usr/share/nubirateo/$p"); done
ICON_SIZES=(16 32 48 64 128 256)

# expected_contents: "mode owner path[ -> target]" for every file and link the package holds.
expected_contents() {
    {
        echo "-rwxr-xr-x root/root usr/games/nubirateo"
        echo "lrwxrwxrwx root/root usr/bin/nubirateo -> ../games/nubirateo"
        echo "-rwxr-xr-x root/root usr/libexec/nubirateo/nubirateo"
        local f
        for f in "${PICTURES[@]}" "usr/share/applications/$app_id.desktop" "usr/share/metainfo/$app_id.metainfo.xml" \
            usr/share/icons/hicolor/scalable/apps/nubirateo.svg \
            usr/share/man/man6/nubirateo.6.gz usr/share/man/ja/man6/nubirateo.6.gz \
            usr/share/doc/nubirateo/copyright usr/share/doc/nubirateo/changelog.gz; do
            echo "-rw-r--r-- root/root $f"
        done
        for f in "${ICON_SIZES[@]}"; do
            echo "-rw-r--r-- root/root usr/share/icons/hicolor/${f}x$f/apps/nubirateo.png"
        done
    } | sort
}

# package_contents: the same, as dpkg-deb -c lists the package.
package_contents() {
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { $3 = $4 = $5 = ""; print }' |
        sed -E 's/ +/ /g; s| \./| |' | sort
}

need_deb() { [ -f "$deb" ] || fail "no package at $deb (the case build makes it)"; }

# unpack DIR: the package's files under DIR, as dpkg would place them under /.
unpack() {
    need_deb
    dpkg-deb -x "$deb" "$1" || fail "dpkg-deb -x $deb"
}

# field NAME: one field of the package's control file.
field() { dpkg-deb -f "$deb" "$1"; }

# brightest FILE X Y W H: the largest channel value in a region of a screenshot.
brightest() { convert "$1" -crop "$4x$5+$2+$3" -format '%[fx:int(255*maxima)]' info:; }

# play_first_stage NAME COMMAND DIR ENTRY: starts COMMAND in DIR in the X session, clicks スタート,
# waits for stage 1 (its heading drawn), checks that its picture area shows the pictures and that
# the window's X class is the StartupWMClass of the desktop entry ENTRY, then ends it with Escape.
play_first_stage() {
    local name=$1 command=$2 dir=$3 entry=$4 window shot rc class wanted
    x11_launch "$command" "$dir"
    window=$(x11_wait_window nubirateo) || { x11_game_stderr >&2; fail "$name: no game window"; }
    wanted=$(sed -n 's/^StartupWMClass=//p' "$entry")
    class=$(xprop -id "$window" WM_CLASS | sed -E 's/^[^=]*= *//')
    [ "$class" = "\"$wanted\", \"$wanted\"" ] ||
        fail "$name: the window's WM_CLASS is $class, the desktop entry's StartupWMClass '$wanted'"
    # The window's icon is built into the program, so the installed game has it wherever it runs.
    # (Read whole first: under pipefail, grep -q ending the pipe early would fail it by SIGPIPE.)
    icon=$(xprop -id "$window" -f _NET_WM_ICON 32c _NET_WM_ICON)
    grep -qE '= [0-9]+, [0-9]+, ' <<<"$icon" || fail "$name: the window has no _NET_WM_ICON"
    shot=$(x11_first_stage "$window" "package-$name") || fail "$name: stage 1 did not appear after スタート"
    [ "$(brightest "$shot" 10 110 620 190)" -ge 128 ] ||
        fail "$name: stage 1 shows no pictures, its picture area is dark ($shot)"
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || { x11_game_stderr >&2; fail "$name: Escape ended the game with exit code $rc"; }
    echo "$name: stage 1 showed its pictures in a window of class $wanted ($shot)"
}

# Warnings lintian still gives, each explained in the README; any other one fails the test.
LINTIAN_KNOWN_WARNINGS="package-section-games-but-has-usr-bin"

case "$case_name" in
build)
    rm -f "$deb"
    arch_option=()
    [ "$arch" = "$host_arch" ] || arch_option=(--arch "$arch")
    bash "$src/scripts/package-linux.sh" "${arch_option[@]}" "$work" >"$TMP_ROOT/package.log" 2>&1 ||
        { tail -n 40 "$TMP_ROOT/package.log" >&2; fail "scripts/package-linux.sh failed"; }
    need_deb
    got=$(package_contents)
    [ "$got" = "$(expected_contents)" ] ||
        fail "the package's files (mode, owner, path) differ from the expected list:
$(diff <(expected_contents) <(echo "$got"))"
    dpkg-deb -c "$deb" | grep -qiE '\.(ttf|otf|ttc|pfb)$' && fail "the package ships a font file"

    [ "$(field Package)" = nubirateo ] || fail "Package is '$(field Package)'"
    [ "$(field Version)" = "$version" ] || fail "Version is '$(field Version)', expected $version"
    [ "$(field Architecture)" = "$arch" ] || fail "Architecture is '$(field Architecture)'"
    [ "$(field Section)" = games ] || fail "Section is '$(field Section)', expected games"
    [[ $(field Maintainer) =~ ^[^\<]+\ \<[^@\>]+@[^\>]+\>$ ]] ||
        fail "Maintainer '$(field Maintainer)' is not a name and an address"
    description=$(field Description)
    synopsis=${description%%$'\n'*}
    [ -n "$synopsis" ] && [ "${#synopsis}" -le 80 ] || fail "the Description's first line is '$synopsis'"
    [ "$(printf '%s\n' "$description" | wc -l)" -ge 3 ] || fail "the Description has no long part"
    # Depends: the two faces by name, and the libraries the program links, as dpkg-shlibdeps
    # writes them (with a minimum version where the library's symbols file gives one: libX11's
    # give none for the calls we make); nothing for a library it does not use.
    depends=$(field Depends)
    IFS=',' read -r -a deps <<<"$depends"
    names=()
    for d in "${deps[@]}"; do
        d=${d# }
        names+=("${d%% *}")
        case $d in
        fonts-ipafont-mincho | fonts-ipafont-gothic) ;;
        lib*" (>= "*")" | libx11-6) ;;
        *) fail "Depends has '$d', neither a font nor a library with a version from dpkg-shlibdeps" ;;
        esac
    done
    for want in fonts-ipafont-mincho fonts-ipafont-gothic libc6 libsdl2-2.0-0 libx11-6 libfreetype6 libfontconfig1; do
        grep -qx "$want" <<<"$(printf '%s\n' "${names[@]}")" || fail "Depends lacks $want: $depends"
    done

    unpack "$TMP_ROOT/root"
    copyright=$TMP_ROOT/root/usr/share/doc/nubirateo/copyright
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
        fail "the copyright file is not in the machine-readable format"
    grep -q '^License: Expat$' "$copyright" || fail "the copyright file names no licence for the game's files"

    lintian --no-tag-display-limit "$deb" >"$TMP_ROOT/lintian.log" 2>&1
    grep '^E: ' "$TMP_ROOT/lintian.log" >&2 && fail "lintian reports errors (above)"
    unknown=$(grep '^W: ' "$TMP_ROOT/lintian.log" | awk '{print $3}' | sort -u |
        grep -vxF -f <(tr ' ' '\n' <<<"$LINTIAN_KNOWN_WARNINGS") || true)
    [ -z "$unknown" ] || { cat "$TMP_ROOT/lintian.log" >&2; fail "lintian warns: $unknown"; }
    grep -E '^[EW]: ' "$TMP_ROOT/lintian.log" || true
    ;;

manual)
    unpack "$TMP_ROOT/root"
    # page, locale: the English page reads in any locale, the Japanese one in a UTF-8 locale.
    while read -r page locale; do
        path=$TMP_ROOT/root/$page
        [ -f "$path" ] || fail "no manual page $page"
        out=$(LC_ALL=$locale MANWIDTH=80 man --warnings -l "$path" 2>"$TMP_ROOT/man.err")
        rc=$?
        [ "$rc" -eq 0 ] || fail "man -l $page ($locale) exited with $rc: $(cat "$TMP_ROOT/man.err")"
        [ ! -s "$TMP_ROOT/man.err" ] || fail "man -l $page ($locale) warns: $(cat "$TMP_ROOT/man.err")"
        # Every line fits the 80 columns (a Japanese character takes two).
        wide=$(printf '%s\n' "$out" | LC_ALL=C.UTF-8 python3 -c '
import sys, unicodedata
for n, line in enumerate(sys.stdin, 1):
    width = sum(2 if unicodedata.east_asian_width(c) in "WF" else 1 for c in line.rstrip("\n"))
    if width > 80: print(f"line {n}, {width} columns: {line.rstrip()}")')
        [ -z "$wide" ] || fail "man -l $page ($locale) has lines wider than 80 columns: $wide"
        # The options and the variable agreed for the program are all described.
        for word in --scale --help NUBIRATEO_SCALE GDK_SCALE Xft.dpi "${PICTURES[0]##*/}" "${PICTURES[-1]##*/}"; do
            grep -qF -- "$word" <<<"$out" || fail "man -l $page ($locale) does not mention $word"
        done
        echo "$page ($locale): $(wc -l <<<"$out") lines, no warning"
    done <<'PAGES'
usr/share/man/man6/nubirateo.6.gz C
usr/share/man/man6/nubirateo.6.gz C.UTF-8
usr/share/man/ja/man6/nubirateo.6.gz C.UTF-8
PAGES
    ;;

desktop)
    unpack "$TMP_ROOT/root"
    entry=$TMP_ROOT/root/usr/share/applications/$app_id.desktop
    desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry"
    python3 "$here/../install/desktop_exec.py" "$entry" /usr/games/nubirateo ||
        fail "the entry's Exec does not name /usr/games/nubirateo"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [ -n "$icon" ] || fail "the desktop entry names no icon"
    hicolor=$TMP_ROOT/root/usr/share/icons/hicolor
    for size in "${ICON_SIZES[@]}"; do
        png=$hicolor/${size}x$size/apps/$icon.png
        [ -f "$png" ] || fail "no icon $icon at ${size}x$size"
        got=$(identify -format '%m %wx%h %[channels]' "$png")
        [ "$got" = "PNG ${size}x$size srgba" ] || fail "${size}x$size/apps/$icon.png is '$got'"
    done
    svg=$hicolor/scalable/apps/$icon.svg
    [ -f "$svg" ] || fail "no scalable icon $icon.svg"
    rsvg-convert -w 48 -h 48 "$svg" -o "$TMP_ROOT/svg.png" || fail "the scalable icon does not render"
    echo "Icon=$icon at ${ICON_SIZES[*]} px and scalable"
    ;;

metainfo)
    unpack "$TMP_ROOT/root"
    metainfo=$TMP_ROOT/root/usr/share/metainfo/$app_id.metainfo.xml
    [ -f "$metainfo" ] || fail "no AppStream metadata usr/share/metainfo/$app_id.metainfo.xml"
    # No error and no warning (appstreamcli fails on either), infos and pedantic notes shown.
    appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli validate --no-net rejects the metadata"
    homepage=$(sed -n 's|.*<url type="homepage">\(.*\)</url>.*|\1|p' "$metainfo")
    host=${homepage#*://}
    host=${host%%/*}
    if getent hosts "$host" >/dev/null 2>&1; then
        # The home page and the screenshots must then be reachable too.
        appstreamcli validate "$metainfo" || fail "appstreamcli validate (with the network) rejects the metadata"
    else
        echo "the home page's host $host does not resolve here: validated without the network only"
    fi
    # The facts it repeats from elsewhere, read back: the entry, the version and its date, the
    # README's screenshots, English and Japanese texts.
    python3 - "$metainfo" "$TMP_ROOT/root" "$app_id" "$version" "$src" <<'PY' || fail "the AppStream metadata disagrees with the package (above)"
import gzip, re, sys, xml.etree.ElementTree as ET
from email.utils import parsedate_to_datetime
path, root, app_id, version, src = sys.argv[1:]
c = ET.parse(path).getroot()
lang = "{http://www.w3.org/XML/1998/namespace}lang"
problems = []
def check(ok, what):
    if not ok: problems.append(what)
check(c.get("type") == "desktop-application", "the component is not a desktop-application")
check(c.findtext("id") == app_id, f"its id is {c.findtext('id')}, not {app_id}")
launchable = c.find("launchable[@type='desktop-id']")
check(launchable is not None and launchable.text == f"{app_id}.desktop", "it launches no <id>.desktop")
check(launchable is not None and __import__("os").path.isfile(f"{root}/usr/share/applications/{launchable.text}"),
      "the package has no desktop entry of the launchable's name")
for tag in ("name", "summary"):
    langs = {e.get(lang) for e in c.findall(tag)}
    check({None, "ja"} <= langs, f"<{tag}> is not in English and Japanese: {langs}")
paragraphs = c.findall("description/p")
check(any(p.get(lang) is None for p in paragraphs) and any(p.get(lang) == "ja" for p in paragraphs),
      "the description is not in English and Japanese")
check(c.find("content_rating[@type='oars-1.1']") is not None, "no OARS content rating")
# The README shows these screenshots; the metadata shows the same ones, by name.
readme = open(f"{src}/README.md", encoding="utf-8").read()
wanted = sorted(set(re.findall(r"\(docs/screenshots/([^)]+\.png)\)", readme)))
shown = sorted(e.text.rsplit("/", 1)[-1] for e in c.findall("screenshots/screenshot/image"))
check(wanted and shown == wanted, f"the screenshots are {shown}, the README's {wanted}")
releases = c.findall("releases/release")
check(len(releases) >= 1 and releases[0].get("version") == version,
      f"the newest release is {releases[0].get('version') if releases else None}, not {version}")
changelog = gzip.open(f"{root}/usr/share/doc/nubirateo/changelog.gz", "rt", encoding="utf-8").read()
signed = re.search(r"^ -- .*?  (.+)$", changelog, re.M)
date = parsedate_to_datetime(signed.group(1)).date().isoformat() if signed else None
check(releases and releases[0].get("date") == date, f"the release's date is {releases[0].get('date') if releases else None}, the changelog's {date}")
for p in problems: print("metainfo:", p)
sys.exit(1 if problems else 0)
PY
    echo "$app_id.metainfo.xml: valid, launches $app_id.desktop, version $version"
    ;;

play)
    unpack "$TMP_ROOT/root"
    mkdir -p "$TMP_ROOT/elsewhere"
    . "$here/../lib/x11_session.sh"
    trap 'x11_cleanup; rm -rf "$TMP_ROOT"' EXIT
    x11_start || fail "no X session"
    play_first_stage unpacked "$TMP_ROOT/root/usr/bin/nubirateo" "$TMP_ROOT/elsewhere" \
        "$TMP_ROOT/root/usr/share/applications/$app_id.desktop"
    ;;

emulated)
    [ "$arch" != "$host_arch" ] || fail "the case emulated needs PACKAGE_ARCH, another architecture than $host_arch"
    [ -f "$host_deb" ] || fail "no package of this machine at $host_deb (the case build without PACKAGE_ARCH makes it)"
    qemu=qemu-$(dpkg-architecture -a "$arch" -qDEB_HOST_GNU_CPU 2>/dev/null)-static
    command -v "$qemu" >/dev/null || fail "no $qemu (package qemu-user-static)"
    unpack "$TMP_ROOT/$arch"
    dpkg-deb -x "$host_deb" "$TMP_ROOT/$host_arch" || fail "dpkg-deb -x $host_deb"
    . "$here/../lib/x11_session.sh"
    trap 'x11_cleanup; rm -rf "$TMP_ROOT"' EXIT
    x11_start || fail "no X session"
    golden=$src/tests/golden
    # wait_for_golden WINDOW NAME GOLDEN: screenshots the window until it is GOLDEN pixel for pixel
    # (a minute at most: the emulated program draws its first frames slowly); prints the shot.
    wait_for_golden() {
        local window=$1 name=$2 reference=$3 shot tries differ
        for ((tries = 0; tries < 300; tries++)); do
            shot=$(x11_screenshot "$window" "$name") || fail "$name: no screenshot"
            differ=$("$COMPARE_PICTURES" "$reference" "$shot") && { echo "$shot"; return 0; }
            sleep 0.2
        done
        fail "$name: still not $(basename "$reference"): $differ ($shot)"
    }
    # The program itself, not the launcher, in the pictures' folder as the launcher starts it: the
    # launcher is a shell script, and qemu runs only the program.
    for build in "$host_arch" "$arch"; do
        program=$TMP_ROOT/$build/usr/libexec/nubirateo/nubirateo
        pictures=$TMP_ROOT/$build/usr/share/nubirateo
        if [ "$build" = "$host_arch" ]; then
            x11_launch "$program" "$pictures"
        else
            x11_launch "$qemu" "$pictures" "$program"
        fi
        window=$(x11_wait_window nubirateo 60) || { x11_game_stderr >&2; fail "$build: no game window"; }
        # The pointer off the buttons, so that neither is lit.
        x11_move "$window" 20 20
        wait_for_golden "$window" "emulated-$build-title" "$golden/title.png" >/dev/null
        x11_click "$window" $(button_point start)
        wait_for_golden "$window" "emulated-$build-stage-1" "$golden/stage-1.png" >/dev/null
        x11_key "$window" Escape
        x11_wait_exit "$GAME_PID" 30
        rc=$?
        [ "$rc" -eq 0 ] || { x11_game_stderr >&2; fail "$build: Escape ended the game with exit code $rc"; }
    done
    for shot in title stage-1; do
        differ=$("$COMPARE_PICTURES" "$ARTIFACT_DIR/emulated-$host_arch-$shot.png" "$ARTIFACT_DIR/emulated-$arch-$shot.png") ||
            fail "$shot: $host_arch and $arch differ: $differ"
    done
    echo "$arch under $qemu: the title and stage 1 are $host_arch's and the golden frames, pixel for pixel"
    ;;

system)
    if [ "$(id -u)" -ne 0 ] || [ "${CI:-}" != true ]; then
        echo "SKIP: installs system-wide only as root with CI=true (a throw-away machine)"
        exit 77
    fi
    need_deb
    dpkg-query -W -f='${Status}' nubirateo 2>/dev/null | grep -q installed &&
        fail "nubirateo is already installed here; this test will not remove someone's install"
    files=$(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print substr($6, 2) }')
    export DEBIAN_FRONTEND=noninteractive
    # apt, not dpkg, for every change to the system: it waits while another test's
    # install-deps.sh holds the lock.
    purge() { apt-get -o DPkg::Lock::Timeout=600 purge -y -qq nubirateo; }
    trap 'purge >/dev/null 2>&1; rm -rf "$TMP_ROOT"' EXIT
    apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "$(realpath "$deb")" \
        >"$TMP_ROOT/apt.log" 2>&1 || { cat "$TMP_ROOT/apt.log" >&2; fail "apt-get install of the package"; }
    mkdir -p "$TMP_ROOT/elsewhere"
    (
        . "$here/../lib/x11_session.sh"
        x11_start || fail "no X session"
        play_first_stage installed /usr/bin/nubirateo "$TMP_ROOT/elsewhere" /usr/share/applications/$app_id.desktop
    ) || fail "the installed game did not play"
    purge >"$TMP_ROOT/purge.log" 2>&1 || { cat "$TMP_ROOT/purge.log" >&2; fail "apt-get purge"; }
    left=$(for f in $files; do [ -e "$f" ] || [ -L "$f" ] && echo "$f"; done
        for d in /usr/libexec/nubirateo /usr/share/nubirateo /usr/share/doc/nubirateo; do
            [ -e "$d" ] && echo "$d"
        done)
    [ -z "$left" ] || fail "after apt-get purge these stay behind: $left"
    dpkg-query -W nubirateo >/dev/null 2>&1 && fail "dpkg still knows the package after the purge"
    echo "installed with apt, played, purged: nothing left"
    ;;

*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: package $case_name"

#!/usr/bin/env bash
# tests/install/check_install.sh -- cmake --install of the Linux build into throw-away prefixes
# whose paths hold spaces and shell characters, and the installed launcher at work.
#
# Usage: check_install.sh BUILD_DIR PICTURES_DIR CASE, CASE one of
#   files     the installed files, exactly (program, launcher, pictures, entry, icons, manual
#             pages, copyright); the desktop entry valid, its Exec the launcher's path
#   launcher  the launcher in a moved tree, by full path, through symlinks and PATH: the program
#             it starts runs in the pictures' folder with the launcher's arguments
#   play      the real game through a symlink to the launcher, in Xvfb: the first stage shows
#             its pictures (and, started elsewhere without the launcher, does not)
set -uo pipefail
build=$1
pictures=$2
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }
# The game's id, which names the desktop entry and the AppStream metadata (the build's NUBIRATEO_APP_ID).
app_id=${NUBIRATEO_APP_ID:?the test runs with NUBIRATEO_APP_ID set}

TMP_ROOT=$(mktemp -d)
trap 'rm -rf "$TMP_ROOT"' EXIT

# install_to PREFIX: cmake --install of the build into PREFIX, quietly unless it fails.
install_to() {
    cmake --install "$build" --prefix "$1" >"$TMP_ROOT/install.log" 2>&1 ||
        { cat "$TMP_ROOT/install.log" >&2; fail "cmake --install --prefix '$1' failed"; }
}

# The pictures as the game's stage table names them (STAGE_POINTS, tests/lib/stage_table.sh).
. "$here/../lib/stage_table.sh"
mapfile -t PICTURE_NAMES < <(picture_files)
[ "${#PICTURE_NAMES[@]}" -ge 1 ] || fail "no picture list from the stage table"

case "$case_name" in
files)
    prefix="$TMP_ROOT/prefix with space"
    install_to "$prefix"
    icons=()
    for size in 16 32 48 64 128 256; do icons+=("share/icons/hicolor/${size}x$size/apps/nubirateo.png"); done
    expected=$(printf '%s\n' bin/nubirateo libexec/nubirateo/nubirateo "share/applications/$app_id.desktop" \
        "share/metainfo/$app_id.metainfo.xml" \
        "${PICTURE_NAMES[@]/#/share/nubirateo/}" "${icons[@]}" share/icons/hicolor/scalable/apps/nubirateo.svg \
        share/man/man6/nubirateo.6.gz share/man/ja/man6/nubirateo.6.gz \
        share/doc/nubirateo/copyright share/doc/nubirateo/changelog.gz | sort)
    got=$(cd "$prefix" && find . \( -type f -o -type l \) | sed 's|^\./||' | sort)
    [ "$got" = "$expected" ] ||
        fail "installed files differ (no tests or benchmarks belong there):
$(diff <(echo "$expected") <(echo "$got"))"
    for p in "${PICTURE_NAMES[@]}"; do
        cmp -s "$pictures/$p" "$prefix/share/nubirateo/$p" ||
            fail "share/nubirateo/$p differs from the source picture"
    done
    [ -x "$prefix/bin/nubirateo" ] || fail "bin/nubirateo is not executable"
    [ "$(head -c 9 "$prefix/bin/nubirateo")" = '#!/bin/sh' ] || fail "bin/nubirateo is not a /bin/sh script"
    [ -x "$prefix/libexec/nubirateo/nubirateo" ] || fail "libexec/nubirateo/nubirateo is not executable"
    [ "$(head -c 4 "$prefix/libexec/nubirateo/nubirateo" | od -An -c | tr -d ' ')" = '177ELF' ] ||
        fail "libexec/nubirateo/nubirateo is not an ELF program"

    entry="$prefix/share/applications/$app_id.desktop"
    grep -qx 'Name=ヌビラテオ' "$entry" ||
        fail "the desktop entry's Name is not ヌビラテオ: $(grep ^Name "$entry")"
    for line in Type=Application Terminal=false 'Categories=Game;' Icon=nubirateo StartupWMClass=nubirateo; do
        grep -qxF "$line" "$entry" || fail "the desktop entry has no line $line"
    done
    grep -q '^Comment=.' "$entry" || fail "the desktop entry has no Comment"
    # The icon the entry names is installed from the committed renders, at every size.
    for size in 16 32 48 64 128 256; do
        cmp -s "$pictures/icon-$size.png" "$prefix/share/icons/hicolor/${size}x$size/apps/nubirateo.png" ||
            fail "the ${size}x$size icon differs from assets/icon-$size.png"
    done

    # Exec names the launcher by its full path, quoted and escaped so that a desktop reads back
    # the same path, whatever the prefix holds (a backslash is the one character CMake's own
    # install paths do not survive, so it is left out).
    for name in plain "with space" 'dollar$ "quote" `tick` 100%' "it's #1 (x) & <y>; ~|*?"; do
        prefix="$TMP_ROOT/$name"
        install_to "$prefix"
        entry="$prefix/share/applications/$app_id.desktop"
        desktop-file-validate "$entry" || fail "desktop-file-validate rejects the entry for prefix '$name'"
        python3 "$here/desktop_exec.py" "$entry" "$prefix/bin/nubirateo" ||
            fail "for prefix '$name' the entry's $(grep ^Exec= "$entry") does not name the launcher"
    done

    # Staged for a package: everything lands under DESTDIR, the entry names the final place.
    stage="$TMP_ROOT/stage dir"
    DESTDIR=$stage install_to /opt/nubirateo
    got=$(cd "$stage" && find . -type f | sed 's|^\./||' | sort)
    [ "$got" = "$(echo "$expected" | sed 's|^|opt/nubirateo/|')" ] ||
        fail "with DESTDIR the files are not all under DESTDIR/opt/nubirateo: $got"
    python3 "$here/desktop_exec.py" "$stage/opt/nubirateo/share/applications/$app_id.desktop" \
        /opt/nubirateo/bin/nubirateo || fail "with DESTDIR the entry does not name /opt/nubirateo/bin/nubirateo"
    ;;

launcher)
    # The tree is installed, then moved as a whole: the launcher must find it where it now is.
    install_to "$TMP_ROOT/first place"
    mkdir -p "$TMP_ROOT/moved tree"
    mv "$TMP_ROOT/first place" "$TMP_ROOT/moved tree/x y"
    prefix="$TMP_ROOT/moved tree/x y"
    # In place of the game, a program that reports its directory and arguments and exits 3.
    cat >"$prefix/libexec/nubirateo/nubirateo" <<'SH'
#!/bin/sh
pwd -P
for a in "$@"; do printf '[%s]\n' "$a"; done
exit 3
SH
    chmod +x "$prefix/libexec/nubirateo/nubirateo"
    picture_dir=$(cd "$prefix/share/nubirateo" && pwd -P)
    links="$TMP_ROOT/links dir"
    mkdir -p "$links/sub"
    ln -s "$prefix/bin/nubirateo" "$links/absolute link"
    ln -s "moved tree/x y/bin/nubirateo" "$TMP_ROOT/relative link"
    ln -s "../../relative link" "$links/sub/chain"
    ln -s "$prefix/bin/nubirateo" "$links/nubi"

    # expect_run WHAT DIR COMMAND...: COMMAND run in DIR with the arguments 'a b', '' and '*'
    # must start the program in the pictures' folder with those arguments, and end with its code.
    expect_run() {
        local what=$1 dir=$2 out rc
        shift 2
        out=$(cd "$dir" && "$@" 'a b' '' '*' 2>&1)
        rc=$?
        [ "$rc" -eq 3 ] || fail "$what: exit code $rc, expected the program's 3 (output: $out)"
        [ "$out" = "$(printf '%s\n' "$picture_dir" '[a b]' '[]' '[*]')" ] ||
            fail "$what: expected the program in $picture_dir with [a b] [] [*], got: $out"
    }
    expect_run "full path, from /" / "$prefix/bin/nubirateo"
    expect_run "relative path, from the prefix" "$prefix" ./bin/nubirateo
    expect_run "absolute symlink in another folder" "$TMP_ROOT" "$links/absolute link"
    expect_run "relative symlink, called relatively" "$TMP_ROOT" "./relative link"
    expect_run "chain of relative symlinks" "$links" ./sub/chain
    expect_run "symlink found on PATH" / env PATH="$links:$PATH" nubi
    expect_run "started by sh with a name without a folder" "$prefix/bin" sh nubirateo

    # Without its pictures' folder the launcher says so and does not start the program.
    mv "$prefix/share/nubirateo" "$prefix/share/elsewhere"
    out=$("$links/absolute link" 2>&1)
    rc=$?
    [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ] || fail "without the pictures' folder the exit code is $rc"
    case $out in
    *"nubirateo: no pictures folder"*) ;;
    *) fail "without the pictures' folder the launcher said: $out" ;;
    esac
    ;;

play)
    prefix="$TMP_ROOT/play prefix"
    install_to "$prefix"
    mkdir -p "$TMP_ROOT/elsewhere" "$TMP_ROOT/menu folder"
    ln -s "$prefix/bin/nubirateo" "$TMP_ROOT/menu folder/play it"
    . "$here/../lib/x11_session.sh"
    trap 'x11_cleanup; rm -rf "$TMP_ROOT"' EXIT
    x11_start || fail "no X session"

    # brightest FILE X Y W H: the largest channel value in a region of a screenshot.
    brightest() { convert "$1" -crop "$4x$5+$2+$3" -format '%[fx:int(255*maxima)]' info:; }
    # play_first_stage NAME PROGRAM DIR: starts PROGRAM in DIR, clicks スタート, waits for the first
    # stage (its heading drawn), sets PICTURE_AREA to the brightest value of the picture area,
    # and closes the game with Escape.
    play_first_stage() {
        local shot tries window rc
        x11_launch "$2" "$3"
        window=$(x11_wait_window nubirateo) || { x11_game_stderr >&2; fail "$1: no game window"; }
        # The title is up, and the program reads its input.
        x11_wait_painted "$window" "install-$1-title" >/dev/null || fail "$1: the window shows no picture"
        x11_click "$window" 320 305
        for ((tries = 0; tries < 150; tries++)); do   # up to 30 s on a busy machine
            shot=$(x11_screenshot "$window" "install-$1") || fail "$1: no screenshot"
            [ "$(brightest "$shot" 250 30 200 30)" -eq 255 ] && break
            sleep 0.2
        done
        [ "$tries" -lt 150 ] || fail "$1: the first stage did not appear after スタート ($shot)"
        PICTURE_AREA=$(brightest "$shot" 10 110 620 190)
        x11_key "$window" Escape
        x11_wait_exit "$GAME_PID" 10
        rc=$?
        [ "$rc" -eq 0 ] ||
            { x11_game_stderr >&2; fail "$1: Escape ended the game with exit code $rc, expected 0"; }
    }

    # The program itself, started where there are no pictures: its picture area stays black.
    play_first_stage no-pictures "$prefix/libexec/nubirateo/nubirateo" "$TMP_ROOT/elsewhere"
    dark=$PICTURE_AREA
    [ "$dark" -le 16 ] ||
        fail "without pictures the picture area should stay black, its brightest value is $dark"
    # The launcher, through a symlink in another folder, started from yet another one.
    play_first_stage launcher "$TMP_ROOT/menu folder/play it" "$TMP_ROOT/elsewhere"
    bright=$PICTURE_AREA
    [ "$bright" -ge 128 ] ||
        fail "through the launcher the first stage's pictures should show, their area's brightest value is $bright"
    echo "picture area brightest value: $dark without pictures, $bright through the launcher"
    ;;

*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: install $case_name"

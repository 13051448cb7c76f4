#!/bin/bash
# tests/e2e/process_faults.sh -- the real program started in a hostile process environment
#
# Usage: process_faults.sh PROGRAM PICTURE_DIR CASE, CASE one of
#   closed_descriptors  standard input, output or error closed at start
#   broken_pipe         standard output and error a pipe nobody reads any more
#   no_display          no X display but a Wayland name that cannot be reached
#   fonts               no font at all, fonts without Japanese, a damaged font, the usual fonts
#   shrinking_picture   a large picture cut short while the program reads it
#   memory              address space limits (ulimit -v) from far too small to ample
# Each case runs the program in an X session of its own (tests/lib/x11_session.sh) and checks
# what a player would see: the window, the exit code, the lines on standard error.
set -u
program=$1
pictures=$2
case_name=$3
here=$(dirname "$0")
. "$here/../lib/x11_session.sh"

fail() { echo "FAIL: $*" >&2; x11_game_stderr >&2; exit 1; }

# copy_pictures DIR [FILE...]: the stage pictures in DIR, without the FILEs named.
copy_pictures() {
    local dir=$1 file
    shift
    mkdir -p "$dir"
    cp "$pictures"/[1-5]-[clr].bmp "$dir"/
    for file in "$@"; do rm -f "$dir/$file"; done
}

# lines FILE: the number of lines in FILE.
lines() { wc -l <"$1"; }

# first_frame_drawn: waits (up to 30 s) until the game's first frame has been drawn, which sets
# the window's title; fails when the program ends first or the title never comes.
first_frame_drawn() {
    local tries
    for ((tries = 0; tries < 600; tries++)); do
        kill -0 "$GAME_PID" 2>/dev/null || return 1
        case "$(xprop -id "$window" _NET_WM_NAME 2>/dev/null)" in
        *'"ヌビラテオ"'*) return 0 ;;
        esac
        sleep 0.05
    done
    return 1
}

# escape_ends_game WHAT: Escape to the game's window must end it with exit code 0 within 10 s.
escape_ends_game() {
    local rc
    x11_key "$window" Escape
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || fail "$1: Escape ended the program with exit code $rc, expected 0 (124: still running)"
}

case "$case_name" in
closed_descriptors)
    # The folder lacks a picture, so the program writes its one line on standard error early:
    # into the display connection, were that to have taken descriptor 2.
    x11_start || fail "no X session"
    copy_pictures "$X11_TMP/pics" 1-c.bmp
    for closed in "0" "1" "2" "0 1 2"; do
        (
            cd "$X11_TMP/pics" || exit 99
            for fd in $closed; do eval "exec $fd>&-"; done
            exec "$program"
        ) >"$X11_TMP/game.out" 2>"$X11_TMP/game.err" &
        GAME_PID=$!
        window=$(x11_wait_window nubirateo) || fail "descriptors $closed closed: the game window did not appear"
        first_frame_drawn || fail "descriptors $closed closed: no first frame"   # the line is written by now
        for fd in $closed; do
            target=$(readlink "/proc/$GAME_PID/fd/$fd")
            [ "$target" = /dev/null ] ||
                fail "descriptors $closed closed: descriptor $fd is '$target', expected /dev/null"
        done
        escape_ends_game "descriptors $closed closed"
        case " $closed " in
        *" 2 "*) [ "$(lines "$X11_TMP/game.err")" -eq 0 ] || fail "descriptor 2 closed, yet a line reached the file" ;;
        *) grep -q '^nubirateo: 1 of [0-9]* pictures' "$X11_TMP/game.err" ||
               fail "descriptors $closed closed: the missing picture was not reported" ;;
        esac
    done
    ;;
broken_pipe)
    # As `nubirateo 2>&1 | true` once true has ended: a line written to such a pipe is lost,
    # and the program goes on (a folder without pictures: its line is written on the first
    # frame), or ends as it would anyway (no display: exit code 1), never by SIGPIPE (141).
    x11_start || fail "no X session"
    mkdir -p "$X11_TMP/empty"
    # with_broken_pipe PROGRAM...: runs it with descriptors 1 and 2 on a pipe whose reading end
    # is closed, and SIGPIPE as a shell leaves it (Python ignores it, and exec would pass that on).
    with_broken_pipe() {
        python3 -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
r, w = os.pipe()
os.close(r)
os.dup2(w, 1)
os.dup2(w, 2)
os.execvp(sys.argv[1], sys.argv[1:])' "$@"
    }
    (cd "$X11_TMP/empty" && with_broken_pipe "$program") &
    GAME_PID=$!
    window=$(x11_wait_window nubirateo) || { wait "$GAME_PID"; fail "no window: the program ended with exit code $?"; }
    first_frame_drawn || { wait "$GAME_PID"; fail "no first frame: the program ended with exit code $? (141: SIGPIPE)"; }
    x11_key "$window" Escape   # a frame later, the line has surely been written
    x11_wait_exit "$GAME_PID" 10
    rc=$?
    [ "$rc" -eq 0 ] || fail "in a folder without pictures, writing to a broken pipe: exit code $rc, expected 0 (141: SIGPIPE)"
    (cd "$X11_TMP/empty" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER bash -c "$(declare -f with_broken_pipe); with_broken_pipe \"\$0\"" "$program")
    rc=$?
    [ "$rc" -eq 1 ] || fail "without a display, writing to a broken pipe: exit code $rc, expected 1 (141: SIGPIPE)"
    (cd "$X11_TMP/empty" && with_broken_pipe "$program" --scale=x)
    rc=$?
    [ "$rc" -eq 2 ] || fail "with a bad option, writing to a broken pipe: exit code $rc, expected 2 (141: SIGPIPE)"
    ;;
no_display)
    # Every way of having no display ends the program with one line of its own and exit code 1.
    X11_TMP=$(mktemp -d)
    mkdir "$X11_TMP/runtime"
    environments=(
        "-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-0"
        "-u DISPLAY XDG_RUNTIME_DIR=relative/runtime WAYLAND_DISPLAY=wayland-0"
        "-u DISPLAY XDG_RUNTIME_DIR=$X11_TMP/runtime WAYLAND_DISPLAY=wayland-0"
        "-u DISPLAY -u XDG_RUNTIME_DIR WAYLAND_DISPLAY=$X11_TMP/runtime/no-socket"
        "-u XDG_RUNTIME_DIR DISPLAY=:4711 WAYLAND_DISPLAY=wayland-0"
        "-u DISPLAY -u WAYLAND_DISPLAY"
    )
    for environment in "${environments[@]}"; do
        # shellcheck disable=SC2086  # the words are env's arguments
        (cd "$pictures" && exec env -u SDL_VIDEODRIVER $environment timeout 10 "$program") \
            >"$X11_TMP/out" 2>"$X11_TMP/err"
        rc=$?
        [ "$rc" -eq 1 ] || fail "with env $environment the exit code is $rc, expected 1"
        [ "$(lines "$X11_TMP/err")" -eq 1 ] && grep -q '^nubirateo: ' "$X11_TMP/err" ||
            fail "with env $environment standard error should be one line of the program's, got: $(cat "$X11_TMP/err")"
    done
    ;;
fonts)
    # Texts need a font for Japanese. Without one, one line says which faces were looked for
    # and which packages hold them, and the game goes on; with one, nothing is said.
    x11_start || fail "no X session"
    mkdir -p "$X11_TMP/fc-cache"
    fonts_config() {   # fonts_config NAME [FONT_DIR]: a fontconfig file with only that folder
        {
            echo '<?xml version="1.0"?><!DOCTYPE fontconfig SYSTEM "fonts.dtd"><fontconfig>'
            [ -n "${2:-}" ] && echo "<dir>$2</dir>"
            echo "<cachedir>$X11_TMP/fc-cache</cachedir></fontconfig>"
        } >"$X11_TMP/$1.conf"
        echo "$X11_TMP/$1.conf"
    }
    no_fonts=$(fonts_config none)
    latin_only=$(fonts_config latin /usr/share/fonts/truetype/dejavu)
    [ -e /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf ] || fail "fonts-dejavu-core is not installed"
    # Both IPA faces, then the Mincho file cut to half its length after fontconfig has listed it
    # (its cache still names it, as after a disk error or an interrupted upgrade).
    mkdir -p "$X11_TMP/damaged"
    cp /usr/share/fonts/opentype/ipafont-mincho/ipam.ttf /usr/share/fonts/opentype/ipafont-gothic/ipag.ttf \
        "$X11_TMP/damaged/" || fail "the IPA fonts are not installed"
    damaged=$(fonts_config damaged "$X11_TMP/damaged")
    FONTCONFIG_FILE=$damaged fc-cache "$X11_TMP/damaged" || fail "fc-cache failed"
    truncate -s $(($(stat -c %s "$X11_TMP/damaged/ipam.ttf") / 2)) "$X11_TMP/damaged/ipam.ttf"
    FONTCONFIG_FILE=$damaged fc-list | grep -q ipam.ttf || fail "fontconfig no longer lists the damaged file"
    #      config         expected lines
    for row in "$no_fonts 1" "$latin_only 1" "system 0" "$damaged 1"; do
        config=${row% *}
        expected=${row##* }
        if [ "$config" = system ]; then
            x11_launch "$program" "$pictures"
        else
            FONTCONFIG_FILE=$config x11_launch "$program" "$pictures"
        fi
        window=$(x11_wait_window nubirateo) || fail "fonts $config: the game window did not appear"
        first_frame_drawn || fail "fonts $config: no first frame"   # the title screen, texts and all
        shot=$(x11_screenshot "$window" "fonts_$(basename "$config" .conf)")
        if [ "$config" = "$damaged" ]; then
            # The texts are drawn in the other face: the title is not the one without any font.
            for ((tries = 0; tries < 50; tries++)); do
                differing=$(compare -metric AE "$shot" "$ARTIFACT_DIR/fonts_none.png" null: 2>&1)
                [ "${differing%% *}" -gt 1000 ] 2>/dev/null && break
                sleep 0.1
                shot=$(x11_screenshot "$window" "fonts_damaged")
            done
            [ "${differing%% *}" -gt 1000 ] 2>/dev/null ||
                fail "fonts $config: the title shows no text (differs from the one without fonts in $differing pixels)"
        fi
        kill -0 "$GAME_PID" 2>/dev/null || fail "fonts $config: the game did not go on"
        escape_ends_game "fonts $config"
        [ "$(lines "$X11_TMP/game.err")" -eq "$expected" ] ||
            fail "fonts $config: expected $expected line(s) on standard error, got: $(x11_game_stderr)"
        if [ "$config" = "$damaged" ]; then
            grep -q "^nubirateo: font IPAMincho not usable: its file $X11_TMP/damaged/ipam.ttf is damaged or cut short;.*drawn in another font.*fonts-ipafont-mincho\$" \
                "$X11_TMP/game.err" || fail "fonts $config: the line does not name the damaged file and its package"
        elif [ "$expected" -eq 1 ]; then
            grep -q '^nubirateo: no Japanese font found (looked for IPAMincho, IPAGothic.*fonts-ipafont-mincho and fonts-ipafont-gothic' \
                "$X11_TMP/game.err" || fail "fonts $config: the line does not name the faces and packages"
        fi
    done
    ;;
shrinking_picture)
    # 5-r.bmp is a valid 8000 x 4000 picture of 96 MB; a watcher cuts it to 4 KiB the moment the
    # program opens it, while the program reads it. It then loads as a file that was short from
    # the start (black, counted as unreadable) or, read before the cut, whole: never a crash.
    x11_start || fail "no X session"
    copy_pictures "$X11_TMP/pics" 5-r.bmp
    big="$X11_TMP/pics/5-r.bmp"
    python3 - "$big" <<'EOF' || fail "could not write the large picture"
import struct, sys
width, height = 8000, 4000
row = (width * 3 + 3) // 4 * 4
pixels = row * height
with open(sys.argv[1], "wb") as f:
    f.write(b"BM" + struct.pack("<IHHI", 54 + pixels, 0, 0, 54))
    f.write(struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, pixels, 2835, 2835, 0, 0))
    f.truncate(54 + pixels)   # the pixels: zeros, black
EOF
    # The watcher is told by inotify the moment the file is opened, and cuts it at once.
    python3 - "$big" >"$X11_TMP/watcher.out" 2>&1 <<'EOF' &
import ctypes, os, select, sys
IN_OPEN = 0x20
libc = ctypes.CDLL(None, use_errno=True)
fd = libc.inotify_init()
if fd < 0 or libc.inotify_add_watch(fd, sys.argv[1].encode(), IN_OPEN) < 0:
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
print("watching", flush=True)
if select.select([fd], [], [], 60)[0]:
    os.truncate(sys.argv[1], 4096)
    print("cut when opened")
else:
    print("never opened")
EOF
    watcher=$!
    X11_PIDS+=("$watcher")
    x11_await 30 grep -q watching "$X11_TMP/watcher.out" 2>/dev/null
    (cd "$X11_TMP/pics" && exec "$program") >"$X11_TMP/game.out" 2>"$X11_TMP/game.err" &
    GAME_PID=$!
    window=$(x11_wait_window nubirateo) || {
        kill -0 "$GAME_PID" 2>/dev/null || { wait "$GAME_PID"; fail "the program died (exit code $?) as its picture shrank"; }
        fail "the game window did not appear"
    }
    wait "$watcher"
    grep -q "cut when opened" "$X11_TMP/watcher.out" || fail "the watcher did not cut the picture: $(cat "$X11_TMP/watcher.out")"
    first_frame_drawn || { wait "$GAME_PID"; fail "the program died (exit code $?) as its picture shrank"; }
    escape_ends_game "after the picture shrank"
    ;;
memory)
    # Under each limit: exit code 1 with one line of the program's, or a normal run (the window
    # stays until Escape ends it with 0, at most one line: pictures that could not be had),
    # never a signal. The smallest limits fail in the display connection and the window, the
    # middle ones in the back buffer and the blank canvas, the largest not at all.
    x11_start || fail "no X session"
    for megabytes in 26 28 30 40 64 100 118 250; do
        (ulimit -v $((megabytes * 1024)) && cd "$pictures" && exec "$program") \
            >"$X11_TMP/game.out" 2>"$X11_TMP/game.err" &
        GAME_PID=$!
        window=
        for ((tries = 0; tries < 600; tries++)); do
            kill -0 "$GAME_PID" 2>/dev/null || break
            window=$(xdotool search --onlyvisible --pid "$GAME_PID" 2>/dev/null | head -n 1)
            [ -n "$window" ] && break
            sleep 0.05
        done
        # The first frame makes every canvas and reads every picture: past it, a normal run.
        [ -n "$window" ] && first_frame_drawn
        if kill -0 "$GAME_PID" 2>/dev/null; then
            [ -n "$window" ] || fail "$megabytes MB: no window and no end after 30 s"
            escape_ends_game "$megabytes MB"
            [ "$(lines "$X11_TMP/game.err")" -le 1 ] || fail "$megabytes MB: more than one line on standard error"
            echo "$megabytes MB: ran normally"
        else
            wait "$GAME_PID"
            rc=$?
            if [ "$rc" -eq 127 ] && grep -q 'error while loading shared libraries' "$X11_TMP/game.err"; then
                echo "$megabytes MB: too small for the dynamic loader to map the libraries; nothing of ours ran"
                continue
            fi
            [ "$rc" -lt 128 ] || fail "$megabytes MB: ended by signal $((rc - 128))"
            [ "$rc" -eq 1 ] || fail "$megabytes MB: exit code $rc, expected 1 or a normal run"
            [ "$(lines "$X11_TMP/game.err")" -eq 1 ] && grep -q '^nubirateo: ' "$X11_TMP/game.err" ||
                fail "$megabytes MB: standard error should be one line of the program's"
            echo "$megabytes MB: exit 1, $(cat "$X11_TMP/game.err")"
        fi
        GAME_PID=
    done
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
echo "PASS: $case_name"

# tests/lib/x11_session.sh -- a throw-away X desktop for end-to-end tests: Xvfb, openbox, helpers
#
# Source it from a test script:
#     . "$(dirname "$0")/../lib/x11_session.sh"
#     x11_start                      # Xvfb on a display of its own + openbox; exports DISPLAY
#     x11_launch "$GAME" "$PICTURES" # starts the program in the background; sets GAME_PID
#     win=$(x11_wait_window)         # waits for its window (class nubirateo), prints the id
#     x11_click "$win" 320 240       # press held across at least two 50 ms frames
#     x11_key "$win" Escape
#     x11_wait_exit "$GAME_PID" 10; echo "exit code $?"
# Everything started here is stopped on exit (trap). A window manager runs so that size hints,
# focus and close requests behave as on a desktop. Screenshots go to $ARTIFACT_DIR
# (default build/tests/artifacts under the current directory).

X11_PIDS=()
GAME_PID=
ARTIFACT_DIR=${ARTIFACT_DIR:-$PWD/build/tests/artifacts}

x11_log() { echo "x11_session: $*" >&2; }

# Stops what this session started, newest first, by process id.
x11_cleanup() {
    local i
    if [ -n "$GAME_PID" ] && kill -0 "$GAME_PID" 2>/dev/null; then
        kill "$GAME_PID" 2>/dev/null
        wait "$GAME_PID" 2>/dev/null
    fi
    for ((i = ${#X11_PIDS[@]} - 1; i >= 0; i--)); do
        kill "${X11_PIDS[i]}" 2>/dev/null
        wait "${X11_PIDS[i]}" 2>/dev/null
    done
    X11_PIDS=()
    [ -n "${X11_TMP:-}" ] && rm -rf "$X11_TMP"
}
trap x11_cleanup EXIT
trap 'exit 130' INT TERM

# x11_start [WIDTHxHEIGHT[xDEPTH]] [nowm]: starts Xvfb on a display it picks itself (-displayfd,
# so sessions started at the same time never share one) and openbox on it (not with nowm: a bare
# display); exports DISPLAY. The screen is 24 bits deep unless DEPTH says otherwise (16, 15, 8).
x11_start() {
    local size=${1:-1024x768} wm=${2:-openbox} tries number=
    [[ $size == *x*x* ]] || size=${size}x24
    X11_TMP=$(mktemp -d)
    mkfifo "$X11_TMP/displayfd"
    Xvfb -displayfd 3 -screen 0 "$size" -nolisten tcp -noreset 3>"$X11_TMP/displayfd" \
        >"$X11_TMP/xvfb.log" 2>&1 &
    X11_PIDS+=("$!")
    read -r -t 30 number <"$X11_TMP/displayfd"
    if [ -z "$number" ] || ! DISPLAY=":$number" xdpyinfo >/dev/null 2>&1; then
        x11_log "could not start Xvfb"; cat "$X11_TMP/xvfb.log" >&2; return 1
    fi
    export DISPLAY=":$number"
    [ "$wm" = nowm ] && return 0
    x11_start_openbox
}

# x11_start_openbox: starts openbox on the session's display and waits until it has taken the
# screen. It manages the windows already mapped, so a fixture window (a panel) that must be
# managed is best mapped first: a map request sent while openbox is still starting can be lost.
x11_start_openbox() {
    openbox --sm-disable >"$X11_TMP/openbox.log" 2>&1 &
    X11_PIDS+=("$!")
    x11_await 30 wmctrl -m >/dev/null 2>&1 && return 0
    x11_log "openbox did not come up"; cat "$X11_TMP/openbox.log" >&2
    return 1
}

# x11_launch PROGRAM [WORKDIR] [ARGS...]: starts PROGRAM in the background in WORKDIR
# (default: the current directory), its output in $X11_TMP/game.out and game.err; sets GAME_PID.
x11_launch() {
    local program=$1 dir=${2:-.}
    shift; [ $# -gt 0 ] && shift
    (cd "$dir" && exec "$program" "$@") >"$X11_TMP/game.out" 2>"$X11_TMP/game.err" &
    GAME_PID=$!
}

# x11_wait_window [CLASS] [SECONDS] [PID]: prints the id of the first visible window of CLASS
# (default nubirateo) once it is mapped; fails after SECONDS (default 30: a machine busy with a
# parallel test run can be slow to start a program), or as soon as the process PID that is to
# show it (default the launched program) has ended, saying on standard error what the display
# holds and where the launched program is.
x11_wait_window() {
    local class=${1:-nubirateo} seconds=${2:-30} pid=${3:-$GAME_PID} id end
    end=$((SECONDS + seconds))
    while ((SECONDS < end)); do
        id=$(xdotool search --onlyvisible --class "$class" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then echo "$id"; return 0; fi
        if [ -n "$pid" ] && ! kill -0 "$pid" 2>/dev/null; then
            x11_log "the program ended before its window appeared"; return 1
        fi
        sleep 0.05
    done
    x11_log "no window of class $class after ${seconds}s"
    x11_log_program_state
    return 1
}

# x11_await SECONDS COMMAND [ARGS...]: runs COMMAND until it succeeds, at most SECONDS; fails
# then. How a test waits for a screen, a window or a message: on its condition, never a fixed
# time (a machine busy with a parallel test run may take seconds for what takes milliseconds).
x11_await() {
    local seconds=$1 end
    shift
    end=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < end)) || return 1
        sleep 0.05
    done
}

# x11_wait_painted WINDOW NAME [SECONDS]: waits until the window shows a picture (more than one
# colour) that holds still across two screenshots, saved as $ARTIFACT_DIR/NAME.png; prints the
# path. For a program that draws a still screen and waits.
x11_wait_painted() {
    local window=$1 name=$2 end file now last=
    end=$((SECONDS + ${3:-30}))
    while ((SECONDS < end)); do
        file=$(x11_screenshot "$window" "$name") || return 1
        now=$(convert "$file" -format '%[fx:maxima > minima] %#' info: 2>/dev/null)
        case $now in
        1\ *) [ "$now" = "$last" ] && { echo "$file"; return 0; } ;;
        esac
        last=$now
        sleep 0.05
    done
    x11_log "window $window showed no still picture within ${3:-30}s"
    return 1
}

# x11_log_program_state: for a window that never shows, the display's windows and the launched
# program's state and stack, on standard error.
x11_log_program_state() {
    xwininfo -root -tree >&2 2>&1
    [ -n "$GAME_PID" ] || return 0
    ps -o pid=,stat=,wchan=,time= -p "$GAME_PID" >&2
    command -v gdb >/dev/null && timeout 20 gdb -batch -p "$GAME_PID" -ex "thread apply all bt" >&2 2>&1
    return 0
}

# x11_client_size WINDOW: prints "WIDTHxHEIGHT" of the window's client area (the X window
# the program created, without the window manager's frame).
x11_client_size() {
    xwininfo -id "$1" | awk '/^ *Width:/ {w=$2} /^ *Height:/ {h=$2} END {print w "x" h}'
}

# x11_focus WINDOW: raises and focuses the window through the window manager, and waits (up
# to 30 s, on a busy machine) until it really has the keyboard focus, so keys typed next reach it.
x11_focus() {
    local end=$((SECONDS + 30))
    while ((SECONDS < end)); do
        xdotool windowactivate --sync "$1" >/dev/null 2>&1 || xdotool windowfocus --sync "$1" >/dev/null 2>&1
        [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ] && { sleep 0.05; return 0; }
        sleep 0.1
    done
    x11_log "window $1 did not get the keyboard focus"
    return 1
}

# x11_move WINDOW X Y: moves the pointer to client coordinates (X, Y) of the window.
x11_move() { xdotool mousemove --window "$1" "$2" "$3"; sleep 0.1; }

# x11_click WINDOW X Y [BUTTON]: a click at client (X, Y) whose press lasts 150 ms, so a
# program that samples its buttons every 50 ms sees the button down in at least two frames.
x11_click() {
    local button=${4:-1}
    x11_move "$1" "$2" "$3"
    xdotool mousedown "$button"; sleep 0.15; xdotool mouseup "$button"; sleep 0.1
}

# x11_key WINDOW KEY: focuses the window and presses KEY (an X keysym name such as Escape)
# for 150 ms, as real key events rather than events sent to one window.
x11_key() {
    x11_focus "$1"
    xdotool keydown "$2"; sleep 0.15; xdotool keyup "$2"
}

# x11_close WINDOW: asks the window manager to close the window, as its close box does
# (the manager sends WM_DELETE_WINDOW).
x11_close() { wmctrl -i -c "$1"; }

# x11_screenshot WINDOW NAME: saves the window's picture as $ARTIFACT_DIR/NAME.png; prints the path.
x11_screenshot() {
    mkdir -p "$ARTIFACT_DIR"
    import -window "$1" "$ARTIFACT_DIR/$2.png" && echo "$ARTIFACT_DIR/$2.png"
}

# x11_wait_exit PID [SECONDS]: waits for the background process to end; returns its exit
# code, or 124 (after killing it) when it is still running after SECONDS (default 10).
x11_wait_exit() {
    local pid=$1 seconds=${2:-10} tries rc
    for ((tries = 0; tries < seconds * 20; tries++)); do
        if ! kill -0 "$pid" 2>/dev/null; then
            wait "$pid"; rc=$?
            [ "$pid" = "$GAME_PID" ] && GAME_PID=
            return "$rc"
        fi
        sleep 0.05
    done
    x11_log "process $pid still running after ${seconds}s; killing it"
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    [ "$pid" = "$GAME_PID" ] && GAME_PID=
    return 124
}

# x11_game_stderr: prints what the launched program wrote on standard error.
x11_game_stderr() { cat "$X11_TMP/game.err" 2>/dev/null; }

# x11_await_lit WINDOW NAME X Y W H [SECONDS]: screenshots the window as $ARTIFACT_DIR/NAME.png
# every 0.2 s until the region holds a white pixel (a text or a button drawn), at most SECONDS
# (30); prints the file. Fails (1) when nothing came.
x11_await_lit() {
    local window=$1 name=$2 x=$3 y=$4 w=$5 h=$6 file end
    end=$((SECONDS + ${7:-30}))
    while :; do
        file=$(x11_screenshot "$window" "$name") || return 1
        [ "$(convert "$file" -crop "${w}x${h}+$x+$y" -format '%[fx:int(255*maxima)]' info:)" -eq 255 ] &&
            { echo "$file"; return 0; }
        ((SECONDS < end)) || break
        sleep 0.2
    done
    x11_log "$name: nothing drawn at ($x, $y) $w x $h ($file)"
    return 1
}

# x11_first_stage WINDOW NAME: clicks スタート in the game's WINDOW (where the game's stage table
# puts it: STAGE_POINTS, tests/lib/stage_table.sh, sourced by the caller) and waits until the first
# stage's heading is drawn (x11_await_lit, as NAME). Prints the screenshot's path; fails (1) when
# the stage did not come.
x11_first_stage() {
    local window=$1 name=$2
    # The title is up, and the program reads its input.
    x11_wait_painted "$window" "$name-title" >/dev/null || { x11_log "the window shows no picture"; return 1; }
    x11_click "$window" $(button_point start) || return 1
    x11_await_lit "$window" "$name" 250 30 200 30 || { x11_log "the first stage did not appear after スタート"; return 1; }
}

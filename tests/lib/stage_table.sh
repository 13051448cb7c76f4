# tests/lib/stage_table.sh -- the game's stage table for shell drivers, read from the stage_points
# tool whose path the test gets as STAGE_POINTS (tests/lib/CMakeLists.txt). Sourced, not run.
#
#   stage_clicks          one line a stage: "x y x y x y", a click point for each difference
#   picture_files         the picture files, one a line, in slot order
#   picture_count         how many there are
#   picture_range         "FIRST ... LAST", as the program names them
#   button_point NAME     "x y", where to click the title's button NAME (start, rules)

_stage_points() {
    [ -n "${STAGE_POINTS:-}" ] && [ -x "$STAGE_POINTS" ] ||
        { echo "FAIL: STAGE_POINTS does not name the stage_points tool ('${STAGE_POINTS:-}')" >&2; return 1; }
    "$STAGE_POINTS" "$1"
}
stage_clicks() { _stage_points clicks; }
picture_files() { _stage_points pictures; }
picture_count() { local files; files=$(picture_files) || return 1; wc -l <<<"$files"; }
picture_range() {
    local files; files=$(picture_files) || return 1
    echo "$(head -n 1 <<<"$files") ... $(tail -n 1 <<<"$files")"
}
button_point() {
    local lines point; lines=$(_stage_points buttons) || return 1
    point=$(awk -v name="$1" '$1 == name { print $2, $3 }' <<<"$lines")
    [ -n "$point" ] || { echo "FAIL: the title has no button '$1'" >&2; return 1; }
    echo "$point"
}

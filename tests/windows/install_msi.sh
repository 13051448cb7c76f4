#!/usr/bin/env bash
# tests/windows/install_msi.sh -- the Windows installer's round trip under Wine, as a player with no
# administrator on an English system (code page 1252, no Japanese font) goes through it: installed with
# `msiexec /i … /qn`, played from its Start-menu shortcut (title, a find, Escape ends it with 0),
# replaced by a newer version, removed with `msiexec /x … /qn`.
#
# Checks: the install folder holds exactly what the zip holds, byte for byte; the shortcut is
# named ヌビラテオ, starts nubirateo.exe in its folder and carries the icon; the installed
# programs list ヌビラテオ with its version and publisher; a newer version (the same tree packed as
# version+1 by cmake/windows_msi.py) leaves one entry and one copy; uninstalling leaves nothing of
# the game: no file, no folder, no shortcut, no entry, no registry key.
# usage: install_msi.sh MSI ZIP WORK_DIR   (exit 77 = skipped: no Wine or wixl)
set -uo pipefail
msi=$(realpath "${1:?usage: install_msi.sh MSI ZIP WORK_DIR}") zip=$(realpath "${2:?}") work=${3:?}
here=$(cd "$(dirname "$0")" && pwd)
export ARTIFACT_DIR=$work/artifacts
. "$here/../lib/x11_session.sh"
. "$here/../lib/wine_session.sh"
. "$here/../lib/stage_table.sh"

fail() { echo "FAIL: $*" >&2; exit 1; }
command -v wine >/dev/null && command -v wixl >/dev/null || { echo "install_msi: no Wine or wixl; skipped"; exit 77; }
[ -f "$msi" ] && [ -f "$zip" ] || fail "no $msi or $zip"
mkdir -p "$work" && work=$(cd "$work" && pwd)

# As most players' Windows: English, and no Japanese font at all, so the installed game draws with
# the faces the installer put beside it.
export WINE_LOCALE=en_US.UTF-8 WINE_FONTS=none
x11_start >/dev/null || fail "no X display"
wine_prepare "$work/wine" || fail "no Wine prefix"
trap 'wine_stop; x11_cleanup' EXIT
prefix=$work/wine/prefix
wine_run() { "${WINE_ENV[@]}" wine "$@"; }
windows_path() { "${WINE_ENV[@]}" winepath -w "$1" 2>/dev/null; }

# msi_property MSI NAME: a value of the package's Property table (msiinfo ends its lines with CRLF).
msi_property() { msiinfo export "$1" Property | tr -d '\r' | awk -F'\t' -v n="$2" '$1 == n { print $2 }'; }
product=$(msi_property "$msi" ProductCode)
version=$(msi_property "$msi" ProductVersion)
[ -n "$product" ] && [ -n "$version" ] || fail "no product code or version in $msi"
uninstall_key="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"

# leftovers: what of the game the prefix holds (files, shortcut, registry), one line each.
leftovers() {
    "${WINE_ENV[@]}" wineserver -w
    find "$prefix/drive_c/users" \( -iname '*nubirateo*' -o -name 'ヌビラテオ*' \) 2>/dev/null
    find "$prefix/drive_c/users" -ipath '*AppData/Local/Programs' 2>/dev/null
    grep -il 'nubirateo\|\\x30cc\\x30d3\\x30e9\\x30c6\\x30aa' "$prefix"/*.reg 2>/dev/null |
        while read -r reg; do grep -in 'nubirateo\|\\x30cc\\x30d3\\x30e9\\x30c6\\x30aa' "$reg" | sed "s|^|$(basename "$reg"): |"; done
}
# A run that failed half-way may have left the game installed: start from a clean prefix.
if [ -n "$(leftovers)" ]; then
    wine_stop; rm -rf "$work/wine"
    wine_prepare "$work/wine" || fail "no Wine prefix"
fi

# Wine's menu builder would copy the Start menu into this machine's own desktop menus.
WINE_ENV+=("WINEDLLOVERRIDES=mscoree,mshtml=;winedbg.exe=d;winemenubuilder.exe=d")

# arp_value NAME: a value of the game's entry in the installed programs, or nothing. Read from
# an export (UTF-16), since reg writes its console output in the system's code page.
arp_value() {
    rm -f "$work/arp.reg"
    wine_run reg export "$uninstall_key\\$product" "$(windows_path "$work")\\arp.reg" /y >/dev/null 2>&1 || return 0
    python3 - "$work/arp.reg" "$1" <<'PY'
import re, sys
text = open(sys.argv[1], "rb").read().decode("utf-16")
match = re.search(r'^"%s"="((?:[^"\\]|\\.)*)"' % re.escape(sys.argv[2]), text, re.M)
if match:
    print(re.sub(r"\\(.)", r"\1", match.group(1)))
PY
}

# ---- install
wine_run msiexec /i "$(windows_path "$msi")" /qn >"$work/install.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { cat "$work/install.log" >&2; fail "msiexec /i ended with $rc"; }
"${WINE_ENV[@]}" wineserver -w
folder=$(find "$prefix/drive_c/users" -ipath '*/AppData/Local/Programs/Nubirateo' -type d | head -n 1)
[ -n "$folder" ] || fail "no install folder under %LOCALAPPDATA%\\Programs"
python3 - "$zip" "$folder" <<'PY' || fail "the install folder does not hold what the zip holds"
import os, sys, zipfile
zip_path, folder = sys.argv[1:3]
with zipfile.ZipFile(zip_path) as z:
    packed = {n.split("/", 1)[1]: z.read(n) for n in z.namelist() if not n.endswith("/")}
installed = {}
for root, dirs, files in os.walk(folder):
    for f in files:
        path = os.path.join(root, f)
        installed[os.path.relpath(path, folder)] = open(path, "rb").read()
missing, extra = sorted(set(packed) - set(installed)), sorted(set(installed) - set(packed))
differ = sorted(n for n in set(packed) & set(installed) if packed[n] != installed[n])
for what, names in (("missing", missing), ("not in the zip", extra), ("different", differ)):
    if names:
        print(f"install_msi: {what}: {names}", file=sys.stderr)
sys.exit(1 if missing or extra or differ else 0)
PY
echo "install_msi: $folder holds the zip's files"

shortcut=$(find "$prefix/drive_c/users" -path '*Start Menu/Programs/ヌビラテオ.lnk' | head -n 1)
[ -n "$shortcut" ] || fail "no Start-menu shortcut named ヌビラテオ ($(find "$prefix/drive_c/users" -path '*Start Menu*' -name '*.lnk'))"
python3 - "$shortcut" <<'PY' || fail "the shortcut does not start the game with its icon"
import sys
data = open(sys.argv[1], "rb").read()
text = data.decode("latin-1") + data.decode("utf-16-le", "replace")
for needed in ("nubirateo.exe", "Nubirateo", "icon.ico"):
    assert needed.lower() in text.lower(), f"{sys.argv[1]} does not name {needed}"
PY

[ "$(arp_value DisplayName)" = "ヌビラテオ" ] || fail "installed programs: DisplayName is '$(arp_value DisplayName)'"
[ "$(arp_value DisplayVersion)" = "$version" ] || fail "installed programs: DisplayVersion is '$(arp_value DisplayVersion)'"
[ -n "$(arp_value Publisher)" ] || fail "installed programs: no Publisher"
echo "install_msi: shortcut and installed-programs entry ('$(arp_value DisplayName)' $version, $(arp_value Publisher))"

# ---- play it from the shortcut: title, one find, Escape; and once more from its folder, for the
# exit code (start.exe hands a shortcut to the shell and does not wait for what it starts)
read -r -a stage_one < <(stage_clicks | head -n 1)
[ "${#stage_one[@]}" -eq 6 ] || fail "no click points for stage 1"
# lit WINDOW NAME X Y W H: the window's screenshot once the region holds a white pixel.
lit() { x11_await_lit "$@" || fail "$2: nothing drawn at ($3, $4) $5 x $6"; }

# play_once: title, one find, Escape, in the window of class nubirateo.exe; waits for it to close.
play_once() {
    local window before after changed pid tries
    window=$(x11_wait_window nubirateo.exe) || fail "$1 opened no game window"
    for ((tries = 0; tries < 100; tries++)); do   # the name follows the window by a moment
        [ "$(xdotool getwindowname "$window")" = "ヌビラテオ" ] && break
        sleep 0.05
    done
    [ "$(xdotool getwindowname "$window")" = "ヌビラテオ" ] || fail "$1: the window is named '$(xdotool getwindowname "$window")'"
    pid=$(xdotool getwindowpid "$window")
    lit "$window" "$2-title" 250 280 140 50 >/dev/null         # the スタート button
    x11_click "$window" $(button_point start)
    before=$(lit "$window" "$2-stage-1" 130 400 500 30)        # the line of differences left
    x11_click "$window" "${stage_one[0]}" "${stage_one[1]}"
    local box="40x40+$((stage_one[0] - 20))+$((stage_one[1] - 20))"
    convert "$before" -crop "$box" +repage "$work/before.png"
    for ((tries = 0; tries < 50; tries++)); do                 # until the mark shows
        after=$(x11_screenshot "$window" "$2-stage-1-found")
        convert "$after" -crop "$box" +repage "$work/after.png"
        changed=$(compare -metric AE "$work/before.png" "$work/after.png" null: 2>&1)
        [ "${changed%%.*}" -gt 20 ] 2>/dev/null && break
        sleep 0.2
    done
    [ "${changed%%.*}" -gt 20 ] 2>/dev/null || fail "$1: clicking the first difference changed $changed pixels around it: no find marked"
    x11_key "$window" Escape
    for ((tries = 0; tries < 200; tries++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    ! kill -0 "$pid" 2>/dev/null || fail "$1: the game did not end on Escape"
    echo "install_msi: $1: title, a find ($changed pixels marked), Escape"
}
x11_launch "${WINE_ENV[0]}" "$work" "${WINE_ENV[@]:1}" wine start /unix "$shortcut"
x11_wait_exit "$GAME_PID" 30 || fail "start.exe could not open the shortcut"
play_once "the Start-menu shortcut" shortcut
x11_launch "${WINE_ENV[0]}" "$folder" "${WINE_ENV[@]:1}" wine "$folder/nubirateo.exe"
play_once "the installed exe" installed
x11_wait_exit "$GAME_PID" 20
rc=$?
[ "$rc" -eq 0 ] || fail "the installed game ended with $rc after Escape, expected 0"

# ---- a newer version replaces this one
newer_version=$(awk -F. -v OFS=. '{ $3 += 1; print }' <<<"$version")
stage=$work/newer-stage newer=$work/newer.msi
rm -rf "$stage" && mkdir -p "$stage" && (cd "$stage" && cmake -E tar xf "$zip") || fail "cannot unpack $zip"
stage=$(find "$stage" -mindepth 1 -maxdepth 1 -type d | head -n 1)
upgrade=$(msi_property "$msi" UpgradeCode | tr -d '{}')
publisher=$(msi_property "$msi" Manufacturer)
/usr/bin/python3 "$here/../../cmake/windows_msi.py" "$stage" "$here/../../assets/icon.ico" "$newer" "$newer_version" \
    "$upgrade" ヌビラテオ "$publisher" nubirateo.exe >"$work/newer.log" 2>&1 || { cat "$work/newer.log" >&2; fail "packing version $newer_version"; }
newer_product=$(msi_property "$newer" ProductCode)
[ "$newer_product" != "$product" ] || fail "version $newer_version has the same product code as $version"
wine_run msiexec /i "$(windows_path "$newer")" /qn >"$work/upgrade.log" 2>&1 || { cat "$work/upgrade.log" >&2; fail "msiexec /i of version $newer_version"; }
old_entry=$(arp_value DisplayName)
product=$newer_product
[ -z "$old_entry" ] || fail "after the upgrade the installed programs still list version $version"
[ "$(arp_value DisplayVersion)" = "$newer_version" ] || fail "after the upgrade the entry's version is '$(arp_value DisplayVersion)'"
[ "$(find "$prefix/drive_c/users" -ipath '*/AppData/Local/Programs/Nubirateo' -type d | wc -l)" -eq 1 ] &&
    [ -f "$folder/nubirateo.exe" ] || fail "after the upgrade the game is not installed once, in $folder"
echo "install_msi: version $newer_version replaced $version"

# ---- remove it
wine_run msiexec /x "$(windows_path "$newer")" /qn >"$work/uninstall.log" 2>&1
rc=$?
[ "$rc" -eq 0 ] || { cat "$work/uninstall.log" >&2; fail "msiexec /x ended with $rc"; }
left=$(leftovers)
[ -z "$left" ] || fail "uninstalling left behind:
$left"
[ -z "$(arp_value DisplayName)" ] || fail "the installed programs still list the game"
echo "install_msi: removed; nothing of it left in the prefix"

#!/usr/bin/env bash
# tests/scripts/install_deps_test.sh -- scripts/install-deps.sh as a newcomer meets it, on stand-in
# apt-get, dpkg-query and sudo (no network, nothing installed)
#
# usage: install_deps_test.sh SOURCE_DIR WORK_DIR
#
# The script runs with a PATH of its own: a few real tools and the stand-ins. Run by root, the
# cases that need an ordinary user run as nobody (setpriv). Cases:
#   no_sudo   an ordinary user without sudo: one line that says what to do, exit 1, no apt
#   sudo      through a sudo that, as the real one, hands on no environment: apt-get still gets
#             DEBIAN_FRONTEND=noninteractive; one line of output for all of apt's and dpkg's
#   failure   apt-get fails: its output is shown after all, and the log's name
#   root      root needs no sudo
set -uo pipefail
src=${1:?usage: install_deps_test.sh SOURCE_DIR WORK_DIR} work=${2:?}
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

rm -rf "$work" && mkdir -p "$work" && work=$(cd "$work" && pwd) || { echo "cannot make $work" >&2; exit 1; }
# nobody must reach the script and the stand-ins: a world-readable copy of the script.
chmod 755 "$work"
cp "$src/scripts/install-deps.sh" "$work/install-deps.sh"

# tools/: the real commands the script uses, and nothing else (no sudo, whatever the machine has).
mkdir -p "$work/tools"
for tool in bash env id mktemp sed tail rm cat grep; do
    ln -s "$(command -v "$tool")" "$work/tools/$tool"
done
# stubs/: dpkg-query knows no package; apt-get writes what a real install writes, and records
# its arguments and front end; sudo (only in sudo/) runs its command with an emptied environment.
mkdir -p "$work/stubs" "$work/sudo"
cat >"$work/stubs/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/stubs/apt-get" <<'STUB'
#!/bin/sh
echo "$* frontend=${DEBIAN_FRONTEND:-unset}" >>"$APT_RECORD"
[ -n "${APT_FAIL:-}" ] && { echo "E: Unable to locate package $APT_FAIL"; exit 100; }
case " $* " in
*" install "*)
    echo "0 upgraded, 3 newly installed, 0 to remove and 0 not upgraded."
    for n in 1 2 3 4 5 6 7 8 9 10; do
        echo "Unpacking libexample$n (1.0-$n) ..."
        echo "Setting up libexample$n (1.0-$n) ..."
    done
    echo "debconf: unable to initialize frontend: Dialog" >&2 ;;
esac
exit 0
STUB
cat >"$work/sudo/sudo" <<'STUB'
#!/bin/sh
# as sudo's env_reset: only its own PATH and the caller's record file reach the command
exec /usr/bin/env -i PATH="$PATH" APT_RECORD="$APT_RECORD" ${APT_FAIL:+APT_FAIL="$APT_FAIL"} "$@"
STUB
chmod 755 "$work"/stubs/* "$work"/sudo/* "$work/tools" "$work/stubs" "$work/sudo"
chmod 644 "$work/install-deps.sh"

# run CASE USER PATH_DIRS ARGS...: the script as USER (root or nobody) in $work/CASE/, its
# stdout and stderr into out and err there, its exit status into status.
run() {
    local case=$1 user=$2 dirs=$3
    shift 3
    local dir=$work/$case
    mkdir -p "$dir" && chmod 777 "$dir" && : >"$dir/apt.txt" && chmod 666 "$dir/apt.txt"
    local as=()
    if [ "$user" = nobody ] && [ "$(id -u)" -eq 0 ]; then
        as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    fi
    (cd "$dir" && "${as[@]}" /usr/bin/env -i PATH="$dirs" TMPDIR="$dir" APT_RECORD="$dir/apt.txt" \
        ${APT_FAIL:+APT_FAIL="$APT_FAIL"} bash "$work/install-deps.sh" "$@" >"$dir/out" 2>"$dir/err")
    echo $? >"$dir/status"
}
lines() { grep -c '' "$1"; }

base=$work/stubs:$work/tools
ordinary=nobody
[ "$(id -u)" -ne 0 ] && ordinary=$(id -un)

# An ordinary user, no sudo anywhere on the PATH.
run no_sudo "$ordinary" "$base" --play
d=$work/no_sudo
[ "$(cat "$d/status")" = 1 ] || fail "no_sudo: exit status $(cat "$d/status"), expected 1"
[ "$(lines "$d/out")" = 0 ] && [ "$(lines "$d/err")" = 1 ] ||
    fail "no_sudo: expected one line on standard error and none on standard output, got: $(cat "$d/out" "$d/err")"
grep -q 'sudo' "$d/err" && grep -q 'root' "$d/err" ||
    fail "no_sudo: the line names neither sudo nor root: $(cat "$d/err")"
[ -s "$d/apt.txt" ] && fail "no_sudo: apt-get ran: $(cat "$d/apt.txt")"

# An ordinary user with sudo: quiet, and the front end survives sudo's emptied environment.
run sudo "$ordinary" "$work/sudo:$base" --play
d=$work/sudo
[ "$(cat "$d/status")" = 0 ] || fail "sudo: exit status $(cat "$d/status"): $(cat "$d/out" "$d/err")"
[ "$(lines "$d/out")" = 1 ] && [ "$(lines "$d/err")" = 0 ] ||
    fail "sudo: expected one line of output, got $(lines "$d/out") on standard output and $(lines "$d/err") on standard error: $(cat "$d/out" "$d/err")"
grep -q 'Unpacking\|Setting up\|debconf' "$d/out" "$d/err" && fail "sudo: apt's progress was shown"
grep -q 'installing.*g++.*3 newly installed' "$d/out" ||
    fail "sudo: the line does not say what was installed: $(cat "$d/out")"
grep -q ' update ' "$d/apt.txt" && grep -q ' install ' "$d/apt.txt" ||
    fail "sudo: apt-get was not asked to update and install: $(cat "$d/apt.txt")"
grep -v 'frontend=noninteractive$' "$d/apt.txt" | grep -q . &&
    fail "sudo: DEBIAN_FRONTEND did not reach apt-get through sudo: $(cat "$d/apt.txt")"
ls "$d"/install-deps.*.log >/dev/null 2>&1 && fail "sudo: the log of a good install was left behind"

# apt-get fails: what it said is shown, and where the log is kept.
APT_FAIL=no-such-package run failure "$ordinary" "$work/sudo:$base" no-such-package
d=$work/failure
[ "$(cat "$d/status")" != 0 ] || fail "failure: exit status 0 though apt-get failed"
grep -q 'Unable to locate package no-such-package' "$d/err" || fail "failure: apt's error was not shown: $(cat "$d/err")"
grep -q 'install-deps\.[^ ]*\.log' "$d/err" || fail "failure: the log is not named: $(cat "$d/err")"

# Root runs apt-get itself.
if [ "$(id -u)" -eq 0 ]; then
    run root root "$base" --play
    d=$work/root
    [ "$(cat "$d/status")" = 0 ] && grep -q ' install .*frontend=noninteractive$' "$d/apt.txt" ||
        fail "root: without sudo, root did not install: $(cat "$d/out" "$d/err" "$d/apt.txt")"
fi

[ "$failures" = 0 ] || exit 1
echo PASS

# tests/lib/wine_session.sh -- a private Wine prefix in which the Windows build runs as on a
# Japanese Windows (code page 932) or, with WINE_LOCALE, on another one; the two MS faces in each.
#
# Source it (bash) once DISPLAY is set, e.g. after x11_start of tests/lib/x11_session.sh:
#     wine_prepare "$DIR"                  # locale, prefix, fonts and registry under DIR
#     "${WINE_ENV[@]}" wine path/to/game.exe  # the environment that prefix runs in
#     wine_stop                            # ends the prefix's server and what still runs in it
#
# Wine takes its ANSI code page from the locale, as Windows takes it from the system locale.
# WINE_LOCALE (ja_JP.UTF-8 when unset; en_US.UTF-8 and C make an English system, code page
# 1252) is compiled into DIR (localedef, from the locales package's sources) and handed over
# through LOCPATH; nothing outside DIR changes. A prefix serves one locale and one WINE_FONTS:
# give each its own DIR. zh_CN.UTF-8 makes a Chinese system (936), ko_KR.UTF-8 a Korean one (949),
# ru_RU.UTF-8 a Russian one (1251).
# WINE_FONTS says which faces the prefix has:
# - mapped (the default): the MS faces are not on the machine, so the registry replaces
#   "ＭＳ 明朝" with IPA Mincho and "ＭＳ ゴシック" with IPA Gothic (without that, Wine draws both
#   in IPA Gothic). The IPA faces are handed to Wine through a fontconfig of its own holding
#   copies whose cell equals their em, as the MS faces' does, so Wine sizes them as Windows sizes
#   the faces they stand in for.
# - gothic: a Japanese system without Mincho: only "ＭＳ ゴシック" replaced, only IPA Gothic seen.
# - none: a system without any Japanese font, as most players' Windows is: no replacement, and
#   a fontconfig of its own that sees only DejaVu. What the program draws in Japanese it must
#   bring itself.

WINE_DIR=
WINE_ENV=()
WINE_LOCALE=${WINE_LOCALE:-ja_JP.UTF-8}
WINE_FONTS=${WINE_FONTS:-mapped}

wine_log() { echo "wine_session: $*" >&2; }

# wine_find_font FAMILY: the file fontconfig picks for FAMILY, or nothing when it is not there.
wine_find_font() {
    local file
    file=$(fc-match -f '%{file}' "$1:lang=ja" 2>/dev/null)
    case $(fc-match -f '%{family}' "$1:lang=ja" 2>/dev/null) in
        *"$1"*) echo "$file" ;;
    esac
}

# wine_prepare DIR: makes the locale, the fonts and the prefix under DIR (an absolute folder,
# made when missing; one that an earlier run prepared is used as it is); sets WINE_ENV. Fails
# with a message on the way.
wine_prepare() {
    case $1 in
    /?*) WINE_DIR=$1 ;;
    *) wine_log "wine_prepare needs an absolute folder, not '$1'"; return 1 ;;
    esac
    if [ -n "${WINE_PREFIXES:-}" ] && [ -z "${WINE_MAKING_SHARED:-}" ]; then
        wine_prepare_from_shared "$1"
        return
    fi
    command -v wine >/dev/null || { wine_log "wine is not installed"; return 1; }
    wine_set_env
    local here stamp
    here=$(dirname "${BASH_SOURCE[0]}")
    # Made complete by an earlier run of these same scripts: nothing to do, and no wine server
    # to wait for (which would wait for every program still running in the prefix).
    stamp=$(wine_stamp)
    [ "$(cat "$WINE_DIR/prepared" 2>/dev/null)" = "$stamp" ] && return 0
    rm -f "$WINE_DIR/prepared"
    mkdir -p "$WINE_DIR/locale" "$WINE_DIR/fonts" "$WINE_DIR/fontconfig-cache"

    wine_make_locale || return 1

    local family file fonts_dir=$WINE_DIR/fonts
    case $WINE_FONTS in
    mapped | gothic)
        for family in $(wine_mapped_families); do
            file=$(wine_find_font "$family")
            [ -n "$file" ] || { wine_log "font $family is not installed"; return 1; }
            python3 "$here/../windows/font_without_leading.py" "$file" "$WINE_DIR/fonts/$family.ttf" || return 1
        done ;;
    none) fonts_dir=/usr/share/fonts/truetype/dejavu ;;
    *) wine_log "WINE_FONTS must be mapped, gothic or none, not '$WINE_FONTS'"; return 1 ;;
    esac
    cat >"$WINE_DIR/fonts.conf" <<EOF
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <dir>$fonts_dir</dir>
  <cachedir>$WINE_DIR/fontconfig-cache</cachedir>
</fontconfig>
EOF
    if [ "$WINE_FONTS" = none ] && FONTCONFIG_FILE=$WINE_DIR/fonts.conf fc-list :lang=ja | grep -q .; then
        wine_log "the fontconfig of a prefix without Japanese fonts sees some:"
        FONTCONFIG_FILE=$WINE_DIR/fonts.conf fc-list :lang=ja >&2
        return 1
    fi

    # A prefix once prepared with the faces mapped keeps them in its registry: a system with
    # fewer starts afresh.
    if [ "$WINE_FONTS" != mapped ] && grep -qs 'Fonts\\\\Replacements' "$WINE_DIR/prefix/user.reg"; then
        rm -rf "$WINE_DIR/prefix"
    fi
    if [ ! -f "$WINE_DIR/prefix/system.reg" ]; then
        "${WINE_ENV[@]}" wineboot -i >"$WINE_DIR/wineboot.log" 2>&1 ||
            { wine_log "wineboot failed"; tail -20 "$WINE_DIR/wineboot.log" >&2; return 1; }
    fi
    if [ "$WINE_FONTS" != none ]; then wine_map_faces || return 1; fi
    # The system code page the prefix took from the locale: a run meant for an English system
    # must not pass on a Japanese one. The registry reaches the files when the server ends.
    "${WINE_ENV[@]}" wineserver -w
    local acp
    acp=$(sed -n 's/^"ACP"="\(.*\)"/\1/p' "$WINE_DIR/prefix/system.reg" | head -1)
    [ "$acp" = "$(wine_expected_codepage)" ] ||
        { wine_log "the prefix's ANSI code page is '$acp', expected $(wine_expected_codepage) for $WINE_LOCALE"; return 1; }
    echo "$stamp" >"$WINE_DIR/prepared"
}

# wine_mapped_families: the IPA faces WINE_FONTS maps the MS names to.
wine_mapped_families() {
    case $WINE_FONTS in
    mapped) echo IPAMincho IPAGothic ;;
    gothic) echo IPAGothic ;;
    esac
}

# wine_map_faces: the registry's replacements of the MS faces by the IPA copies.
wine_map_faces() {
    local lines=() family
    for family in $(wine_mapped_families); do
        case $family in
        IPAMincho) lines+=('"ＭＳ 明朝"="IPAMincho"') ;;
        IPAGothic) lines+=('"ＭＳ ゴシック"="IPAGothic"') ;;
        esac
    done
    # Imported from a UTF-16 file: Wine reads command-line arguments in the locale's character
    # set, and in the C locale the Japanese value names would not survive the command line.
    printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' "${lines[@]}" |
        python3 -c 'import sys; sys.stdout.buffer.write("\ufeff".encode("utf-16-le") + sys.stdin.buffer.read().decode("utf-8").encode("utf-16-le"))' \
            >"$WINE_DIR/fonts.reg" &&
        "${WINE_ENV[@]}" wine reg import 'Z:'"${WINE_DIR//\//\\}"'\fonts.reg' >/dev/null 2>&1 ||
        { wine_log "could not set the font replacements"; return 1; }
    # The registry reaches the files only when the server ends; the game must find it there.
    "${WINE_ENV[@]}" wineserver -w
    grep -q 'x30c3\\x30af"="IPAGothic"' "$WINE_DIR/prefix/user.reg" ||
        { wine_log "the replacement for MS Gothic is not in the registry"; return 1; }
}

# Shared prefixes. Making a prefix costs half a minute and 0.7 GB; with WINE_PREFIXES set (the
# tests' CMake sets it, tests/lib/CMakeLists.txt), wine_prepare DIR makes the prefix of
# WINE_LOCALE (and WINE_FONTS, when set) once, in WINE_PREFIXES/<locale>[-<fonts>], and gives DIR
# a private copy of it: the same files hard-linked (the registry and the server's files copied,
# since the server rewrites them), so each test has a wine server of its own and tests run side
# by side, for half a megabyte and a few milliseconds. The fixture wine_prefix_<tag> makes the
# shared prefix before the tests start; a lock keeps two scripts from making it at once.

# wine_stamp: what a prepared prefix was made from: its locale and fonts, and how this script and
# the font copier make one (a prefix of another stamp is made again).
wine_stamp() {
    local here
    here=$(dirname "${BASH_SOURCE[0]}")
    (echo "$WINE_LOCALE $WINE_FONTS"; cat "${BASH_SOURCE[0]}" "$here/../windows/font_without_leading.py") | md5sum
}

# wine_shared_dir: the shared folder of WINE_LOCALE (and WINE_FONTS).
wine_shared_dir() { echo "$WINE_PREFIXES/$WINE_LOCALE${WINE_FONTS:+-$WINE_FONTS}"; }

# wine_make_shared: the shared prefix of WINE_LOCALE (and WINE_FONTS), made when missing. Each
# prefix is made under a lock of its own, so the systems are made side by side; then, one at a
# time (one lock for all), each new one takes the files it has in common with those linked before
# it as hard links: most of a prefix is the same DLLs whatever the locale, and kept once.
wine_make_shared() {
    local shared lock
    shared=$(wine_shared_dir)
    # Made and linked already (by its fixture): nothing to wait for. The lock is for making one,
    # which can take minutes while another test makes a prefix of its own.
    [ "$(cat "$shared/prepared" 2>/dev/null)" = "$(wine_stamp)" ] && [ "$shared/linked" -nt "$shared/prepared" ] &&
        return 0
    mkdir -p "$WINE_PREFIXES" || return 1
    # In a subshell: the lock's descriptor, and the shared session's settings, end with it.
    (
        exec {lock}>"$shared.lock" && flock "$lock" || exit 1
        # A prefix never completed (a run stopped while making it) is made afresh.
        [ -f "$shared/prepared" ] || rm -rf "$shared/prefix"
        WINE_MAKING_SHARED=1 wine_prepare "$shared" || exit 1
        wine_stop
        [ "$shared/linked" -nt "$shared/prepared" ] && exit 0
        # Linked against the prefixes linked before it (each of which another maker may be
        # linking now: one at a time).
        exec {all}>"$WINE_PREFIXES/.lock" && flock "$all" || exit 1
        python3 - "$shared/prefix/drive_c" "$WINE_PREFIXES"/*/linked <<'PY' || exit 1
import filecmp, os, sys
# Each file of the new prefix that another prepared prefix holds alike becomes a link to it.
new, others = sys.argv[1], [os.path.join(os.path.dirname(p), "prefix", "drive_c") for p in sys.argv[2:]]
others = [o for o in others if os.path.realpath(o) != os.path.realpath(new)]
for folder, _, files in os.walk(new):
    for name in files:
        path = os.path.join(folder, name)
        if os.path.islink(path) or not os.path.isfile(path):
            continue
        rel = os.path.relpath(path, new)
        for other in others:
            twin = os.path.join(other, rel)
            if (os.path.isfile(twin) and not os.path.islink(twin) and not os.path.samefile(path, twin)
                    and filecmp.cmp(path, twin, shallow=False)):
                os.link(twin, path + ".link")
                os.replace(path + ".link", path)
                break
PY
        touch "$shared/linked"
    ) || { wine_log "cannot prepare the shared prefix in $shared"; return 1; }
}

# wine_prepare_from_shared DIR: the shared prefix made when missing, and DIR/prefix a fresh
# private copy of it; sets WINE_DIR (DIR) and WINE_ENV.
wine_prepare_from_shared() {
    local private=$1 shared f
    shared=$(wine_shared_dir)
    wine_make_shared && mkdir -p "$private" || return 1
    rm -rf "$private/prefix"
    cp -al "$shared/prefix" "$private/prefix" || { wine_log "cannot copy $shared/prefix"; return 1; }
    # Copied outright: the prefix's own files (the registry, the server's), and every small file,
    # which a program may rewrite in place (win.ini and the like); only the large ones, the DLLs
    # and programs Wine only reads, stay links.
    find "$private/prefix" -type f -size -64k -links +1 \
        -exec sh -c 'for f; do cp -p "$f" "$f.copy" && mv -f "$f.copy" "$f" || exit 1; done' sh {} + ||
        { wine_log "cannot copy the small files of $shared/prefix"; return 1; }
    for f in "$shared"/prefix/* "$shared"/prefix/.[!.]*; do
        [ -f "$f" ] || continue
        rm -f "$private/prefix/${f##*/}" && cp -p "$f" "$private/prefix/" || return 1
    done
    # The locale and the fonts are read from the shared folder; the prefix is the copy.
    WINE_DIR=$shared
    wine_set_env
    WINE_DIR=$private
    for f in "${!WINE_ENV[@]}"; do
        case ${WINE_ENV[f]} in WINEPREFIX=*) WINE_ENV[f]=WINEPREFIX=$private/prefix ;; esac
    done
}

# wine_make_locale: compiles WINE_LOCALE into WINE_DIR/locale (C is built in).
wine_make_locale() {
    case $WINE_LOCALE in
    C | POSIX) return 0 ;;
    *_*.UTF-8) ;;
    *) wine_log "WINE_LOCALE must be C or a UTF-8 locale such as en_US.UTF-8, not '$WINE_LOCALE'"; return 1 ;;
    esac
    [ -f "$WINE_DIR/locale/$WINE_LOCALE/LC_CTYPE" ] && return 0
    # localedef warns about the locale sources' own quirks but exits 1 only on errors.
    localedef -i "${WINE_LOCALE%%.*}" -f UTF-8 "$WINE_DIR/locale/$WINE_LOCALE" >"$WINE_DIR/localedef.log" 2>&1 ||
        [ -f "$WINE_DIR/locale/$WINE_LOCALE/LC_CTYPE" ] ||
        { wine_log "localedef could not build $WINE_LOCALE"; cat "$WINE_DIR/localedef.log" >&2; return 1; }
}

# wine_expected_codepage: the ANSI code page Windows has in WINE_LOCALE's language.
wine_expected_codepage() {
    case $WINE_LOCALE in
    ja_*) echo 932 ;;
    zh_CN*) echo 936 ;;
    ko_*) echo 949 ;;
    ru_*) echo 1251 ;;
    *) echo 1252 ;;
    esac
}

# wine_set_env: sets WINE_ENV, the command prefix that runs a program in the prefix under WINE_DIR.
wine_set_env() {
    WINE_ENV=(env "LOCPATH=$WINE_DIR/locale" "LANG=$WINE_LOCALE" "LC_ALL=$WINE_LOCALE"
              "WINEPREFIX=$WINE_DIR/prefix" WINEDEBUG=-all WINEARCH=win64
              "FONTCONFIG_FILE=$WINE_DIR/fonts.conf"
              # No Mono or Gecko: their installers would ask, and the game needs neither. No crash
              # debugger: its dialog would hold a crashed program open until the test times out.
              WINEDLLOVERRIDES="mscoree,mshtml=;winedbg.exe=d")
}

# wine_launch EXE WORKDIR WINE_DIR: with tests/lib/x11_session.sh, starts the Windows program EXE
# (an absolute path) in WORKDIR as x11_launch starts a program (sets GAME_PID), under Wine in the
# prefix in WINE_DIR (prepared there when missing). Everything in the prefix ends with the script.
# The window's class is the executable's file name.
wine_launch() {
    mkdir -p "$3" && wine_prepare "$(cd "$3" && pwd)" || return 1
    trap 'wine_stop; x11_cleanup' EXIT
    x11_launch "${WINE_ENV[0]}" "$2" "${WINE_ENV[@]:1}" wine "$1"
}

# wine_stop: ends the prefix's wine server and everything still running in it.
wine_stop() {
    [ -n "$WINE_DIR" ] && [ -d "$WINE_DIR/prefix" ] && "${WINE_ENV[@]}" wineserver -k 2>/dev/null
    return 0
}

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
    command -v wine >/dev/null || { wine_log "wine is not installed"; return 1; }
    wine_set_env
    local here stamp
    here=$(dirname "${BASH_SOURCE[0]}")
    # Made complete by an earlier run of these same scripts: nothing to do, and no wine server
    # to wait for (which would wait for every program still running in the prefix).
    stamp=$( (echo "$WINE_LOCALE $WINE_FONTS"; cat "${BASH_SOURCE[0]}" "$here/../windows/font_without_leading.py") | md5sum)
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

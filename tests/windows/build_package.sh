#!/usr/bin/env bash
# tests/windows/build_package.sh -- the Windows build as a player gets it: configures the project
# with the MinGW-w64 toolchain file into a build folder of its own, builds nubirateo.exe, packs the
# zip with CPack, and checks both: an x86-64 GUI executable that needs no DLL but the system's,
# and an archive holding one folder with exactly the exe, the stage table's pictures, the
# players' readme, which Notepad on any Windows opens as UTF-8 (byte-order mark, CRLF line ends),
# and in fonts/ the two faces the game carries with their licence and a note on what was changed:
# each face renamed away from IPA's names (as the IPA licence asks of a changed face), its cell
# its em. The installer (.msi) is made by cpack beside the zip; tests/windows/install_msi.sh checks it.
# usage: build_package.sh <source dir> <build dir> <version> [TARGET...]   (exit 77 = skipped: no
#   cross compiler); each TARGET (the tests' probes and replay) is built as well, beside the exe
set -euo pipefail
src=$1 build=$2 version=$3
shift 3

fail() { echo "FAIL: $*" >&2; exit 1; }

if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null &&
    ! command -v x86_64-w64-mingw32-g++ >/dev/null; then
    echo "build_package: no MinGW-w64 cross compiler; the Windows build is skipped"
    exit 77
fi

# Warnings are errors here: the Windows headers must not draw any from shell, canvas or game.
mkdir -p "$build"
cmake -S "$src" -B "$build" --toolchain "$src/cmake/mingw-w64-x86_64.cmake" \
    -DCMAKE_COMPILE_WARNING_AS_ERROR=ON >"$build/configure.log" 2>&1 ||
    { cat "$build/configure.log" >&2; fail "configuring the Windows build"; }
cmake --build "$build" -j "$(nproc)" --target all "$@" || fail "building the Windows executable"
exe=$build/nubirateo.exe
zip=$build/nubirateo-$version-win64.zip
rm -f "$zip"
# In a UTF-8 locale, as scripts/build-windows.sh runs it: CPack names the entries through it.
(cd "$build" && LC_ALL=C.UTF-8 cpack -G ZIP >cpack.log 2>&1) || { cat "$build/cpack.log" >&2; fail "cpack -G ZIP"; }
[ -f "$zip" ] || fail "cpack made no $zip (there are: $(cd "$build" && echo *.zip))"
# The installer, made by cpack beside the zip from the same install rules (install_msi.sh installs it).
msi=$build/nubirateo-$version-win64.msi
[ -f "$msi" ] || fail "cpack made no $msi beside the zip"

# Every DLL the exe imports must come with Windows: no MinGW runtime (libstdc++, libgcc,
# libwinpthread) beside it.
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
[ -n "$dlls" ] || fail "no imported DLLs found in $exe"
for dll in $dlls; do
    case ${dll,,} in
    kernel32.dll | user32.dll | gdi32.dll | winmm.dll | msvcrt.dll | ucrtbase.dll | api-ms-win-crt-*.dll) ;;
    *) fail "$exe imports $dll, which Windows does not provide (imports: ${dlls//$'\n'/ })" ;;
    esac
done

. "$src/tests/lib/stage_table.sh"
pictures=$(picture_files) || fail "no picture list from the stage table"
python3 - "$exe" "$zip" "$src/assets" "nubirateo-$version-win64" "$version" $pictures <<'PY'
import os, re, struct, sys, zipfile

exe_path, zip_path, assets, folder, version = sys.argv[1:6]
pictures = sys.argv[6:]
README = "お読みください.txt"

def check_pe(name, data):
    # "PE\0\0" at the offset in 0x3C, machine 0x8664 (x86-64), optional-header subsystem 2 (GUI).
    assert data[:2] == b"MZ", f"{name}: no MZ header"
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    assert data[pe:pe + 4] == b"PE\0\0", f"{name}: no PE signature"
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    assert machine == 0x8664, f"{name}: machine 0x{machine:04x}, expected 0x8664 (x86-64)"
    subsystem = struct.unpack_from("<H", data, pe + 24 + 68)[0]
    assert subsystem == 2, f"{name}: subsystem {subsystem}, expected 2 (Windows GUI)"

check_pe(exe_path, open(exe_path, "rb").read())

def font_facts(name, data):
    """The names a TrueType face goes by (Windows records), and its em and Windows cell."""
    count = struct.unpack_from(">H", data, 4)[0]
    tables = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack_from(">4sIII", data, 12 + 16 * i)
        tables[tag] = offset
    assert b"name" in tables and b"OS/2" in tables and b"head" in tables, f"{name}: not a TrueType face"
    base = tables[b"name"]
    records, strings = struct.unpack_from(">HH", data, base + 2)
    names = set()
    for i in range(records):
        platform, _, _, name_id, length, offset = struct.unpack_from(">HHHHHH", data, base + 6 + 12 * i)
        if platform == 3 and name_id in (1, 3, 4, 6, 16, 17, 18, 21):
            names.add(data[base + strings + offset:base + strings + offset + length].decode("utf-16-be"))
    em = struct.unpack_from(">H", data, tables[b"head"] + 18)[0]
    ascent, descent = struct.unpack_from(">HH", data, tables[b"OS/2"] + 74)
    return names, em, ascent + descent

FONTS = f"{folder}/fonts/"
with zipfile.ZipFile(zip_path) as archive:
    got = sorted(n for n in archive.namelist() if not n.endswith("/"))
    faces = [n for n in got if n.startswith(FONTS) and n.endswith(".ttf")]
    expected = sorted([f"{folder}/nubirateo.exe", f"{folder}/{README}"] + [f"{folder}/{p}" for p in pictures] +
                      faces + [FONTS + "IPA_Font_License_Agreement_v1.0.txt", FONTS + "README_fonts.txt"])
    assert got == expected, f"{zip_path} holds\n  {got}\nexpected\n  {expected}"
    assert len(faces) == 2, f"{zip_path}: {len(faces)} faces in {FONTS}, expected a Mincho and a Gothic"
    for face in faces:
        names, em, cell = font_facts(face, archive.read(face))
        # IPA Font License, Article 3.1 (4): no name that is or contains the original's.
        for n in names | {face[len(FONTS):]}:
            assert "ipa" not in n.lower(), f"{face}: a changed face goes by the IPA name '{n}'"
        assert cell == em, f"{face}: its Windows cell is {cell} units, its em {em}: it would draw smaller"
    licence = archive.read(FONTS + "IPA_Font_License_Agreement_v1.0.txt").decode("utf-8-sig")
    assert "IPA Font License Agreement v1.0" in licence and "Derived Program" in licence, \
        f"{zip_path}: the fonts' licence is not the IPA Font License Agreement"
    note = archive.read(FONTS + "README_fonts.txt").decode("utf-8-sig")
    for needed in [face[len(FONTS):] for face in faces] + ["usWinDescent", "https://moji.or.jp/ipafont/"]:
        assert needed in note, f"{FONTS}README_fonts.txt does not mention {needed}"
    check_pe(f"{zip_path}: nubirateo.exe", archive.read(f"{folder}/nubirateo.exe"))
    for p in pictures:
        assert archive.read(f"{folder}/{p}") == open(os.path.join(assets, p), "rb").read(), \
            f"{zip_path}: {p} differs from assets/{p}"
    # The readme's name is stored as UTF-8 and flagged so (bit 11), or unzip tools guess a code page.
    assert archive.getinfo(f"{folder}/{README}").flag_bits & 0x800, f"{README}: name not flagged as UTF-8"
    readme = archive.read(f"{folder}/{README}")
assert readme.startswith(b"\xef\xbb\xbf"), f"{README} does not start with a UTF-8 byte-order mark"
text = readme[3:].decode("utf-8")   # raises on any byte that is not UTF-8
assert "\n" not in text.replace("\r\n", ""), f"{README} has a line end that is not CRLF"
assert "\r" not in text.replace("\r\n", ""), f"{README} has a lone carriage return"
assert not re.search(r"@[A-Z_]+@", text), f"{README} holds a placeholder left unfilled"
first_line = text.split("\r\n", 1)[0]
assert version in first_line, f"{README}: the first line '{first_line}' does not carry the version {version}"
for needed in ["nubirateo.exe", "1-c.bmp", "Permission is hereby granted"]:
    assert needed in text, f"{README} does not mention {needed}"
print(f"build_package: {exe_path} is an x86-64 Windows GUI executable; {zip_path} holds {folder}/ "
      f"with nubirateo.exe, the {len(pictures)} pictures, {README} and fonts/ with two renamed faces, "
      f"their licence and the note")
PY

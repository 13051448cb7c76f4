#!/usr/bin/python3
"""scripts/subset-fonts.py -- the two faces the game draws with, cut down to its characters: the
page's, and with --windows the faces the Windows build carries for systems without the MS ones.

usage: subset-fonts.py OUT_DIR SOURCE...
       subset-fonts.py --windows --mincho FAMILY FILE --gothic FAMILY FILE OUT_DIR SOURCE...

Every character of every string literal in the given sources, plus printable ASCII (numbers are
formatted at run time) and the two characters a text that cannot be decoded turns into, is kept
with its hinting; the glyphs, their instructions and the tables the rasteriser reads are as in
the installed faces, so the text renders exactly as the Linux build renders it. The faces are
IPA Mincho and IPA Gothic as Debian installs them; their licence goes beside them.

--windows: Windows sizes a font asked for by cell height from usWinAscent + usWinDescent. The MS
faces have no internal leading (their em is the whole cell); IPA's have 10% and would come out
10% smaller than the faces they stand in for, so the cell is made the em (usWinDescent =
unitsPerEm - usWinAscent), which is how our own layer sizes them. A face changed so is a derived
program, which the IPA Font License (Article 3.1) lets go out only under a name of its own that
neither is nor contains the original's, under the same licence, with a way back to the original:
each face takes the family and file name given, and a note beside the licence says what changed
and where the originals are. The texts are UTF-8 with a byte-order mark and CRLF line ends, as
Notepad opens them on any Windows.
"""
import argparse
import pathlib
import re

from fontTools import subset

FACES = {
    "ipam.ttf": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "ipag.ttf": "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
}
COPYRIGHT = "/usr/share/doc/fonts-ipafont-gothic/copyright"
README = "/usr/share/doc/fonts-ipafont-gothic/Readme_IPAfont00303.txt"
LICENSE_NAME = "IPA_Font_License_Agreement_v1.0.txt"
NOTE_NAME = "README_fonts.txt"
ORIGINALS = "https://moji.or.jp/ipafont/"
# A C string literal, with its escapes; u8/L prefixes are caught by the quote alone.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
EXTRA = "\u30fb\ufffd"  # what undecodable bytes become
# The name records that name the face (family, unique id, full, PostScript, typographic
# family); copyright, trademark, version and licence records stay as they are.
NAMING_IDS = (1, 3, 4, 6, 16, 18, 21)


def characters(sources):
    chars = set(chr(c) for c in range(0x20, 0x7F)) | set(EXTRA)
    for source in sources:
        text = pathlib.Path(source).read_text(encoding="utf-8")
        for literal in LITERAL.findall(text):
            chars.update(literal)
    return "".join(sorted(chars))


def license_text():
    """The IPA Font License Agreement as the Debian copyright file words it."""
    lines = pathlib.Path(COPYRIGHT).read_text(encoding="utf-8").splitlines()
    start = next(i for i, line in enumerate(lines) if "IPA Font License Agreement v1.0" in line)
    out = []
    for line in lines[start:]:
        if not line.startswith(" "):
            break
        out.append("" if line.strip() == "." else line[1:])
    return "\n".join(out).rstrip() + "\n"


def cut(path, text):
    options = subset.Options()
    options.hinting = True              # instructions, fpgm, prep, cvt kept
    options.notdef_outline = True
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.recalc_bounds = False       # the header's box and metrics stay as installed
    options.recalc_max_context = False
    options.prune_unicode_ranges = False
    options.drop_tables = []
    font = subset.load_font(path, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=text)
    subsetter.subset(font)
    return font, options


def original_version(font):
    return font["name"].getDebugName(5) or "?"


def derive(font, family):
    """The cell made the em, and every record naming the face renamed to FAMILY."""
    os2 = font["OS/2"]
    em = font["head"].unitsPerEm
    if not 0 < os2.usWinAscent <= em:
        raise SystemExit("subset-fonts: unusable usWinAscent %d" % os2.usWinAscent)
    os2.usWinDescent = em - os2.usWinAscent
    postscript = family.replace(" ", "")
    version = original_version(font)
    names = {1: family, 3: "%s %s" % (family, version), 4: family, 6: postscript, 16: family,
             18: family, 21: family}
    table = font["name"]
    for record in table.names:
        if record.nameID in NAMING_IDS:
            record.string = names[record.nameID]
    return version


def write_text(path, text, windows):
    if windows:
        path.write_bytes(b"\xef\xbb\xbf" + text.replace("\n", "\r\n").encode("utf-8"))
    else:
        path.write_text(text, encoding="utf-8")


def note_text(derived):
    """What the derived faces are, how they differ, and where the originals are."""
    lines = ["These fonts are derived programs of the IPA fonts, under the IPA Font License",
             "Agreement v1.0 (%s beside this file)." % LICENSE_NAME, ""]
    for original, family, file, version in derived:
        lines.append("%s: from %s, %s (IPA)." % (file, original, version))
    lines += ["",
              "Changed from the originals, and nothing else:",
              "- cut down to the characters the game draws (its texts and printable ASCII);",
              "- OS/2 usWinDescent set to unitsPerEm - usWinAscent, so that Windows sizes them",
              "  by their em as it sizes the faces they stand in for;",
              "- renamed (family, full, unique and PostScript names, and the file), as Article",
              "  3.1 of the licence asks of a derived program.",
              "",
              "The original programs, to replace these with: the IPAfont package (IPAMincho",
              "ipam.ttf, IPAGothic ipag.ttf) from %s ." % ORIGINALS,
              "The game draws with these faces only where Windows has no ＭＳ 明朝 / ＭＳ ゴシック;",
              "it never installs them: they are available to the game's own process alone.",
              "",
              "このフォルダーのフォントは、IPA フォントの派生プログラムです（IPA フォントライセンス",
              "v1.0、同じフォルダーの %s）。元の IPA フォントとの違いは、" % LICENSE_NAME,
              "ゲームが描く文字だけに絞ったこと、Windows での文字の高さを em に合わせたこと",
              "（OS/2 usWinDescent）、ライセンス 3 条 1 項のとおり名前を変えたことだけです。",
              "元のフォントは %s から入手できます。" % ORIGINALS,
              ""]
    return "\n".join(lines)


def main():
    parser = argparse.ArgumentParser(description="The game's two faces, cut to its characters.")
    parser.add_argument("--windows", action="store_true",
                        help="cell made the em, renamed, a note on what changed; Windows text files")
    parser.add_argument("--mincho", nargs=2, metavar=("FAMILY", "FILE"))
    parser.add_argument("--gothic", nargs=2, metavar=("FAMILY", "FILE"))
    parser.add_argument("out_dir", type=pathlib.Path)
    parser.add_argument("sources", nargs="+")
    args = parser.parse_args()
    if args.windows and not (args.mincho and args.gothic):
        parser.error("--windows needs --mincho and --gothic")
    renames = {"ipam.ttf": args.mincho, "ipag.ttf": args.gothic} if args.windows else {}

    args.out_dir.mkdir(parents=True, exist_ok=True)
    text = characters(args.sources)
    derived = []
    for name, path in FACES.items():
        font, options = cut(path, text)
        out = name
        if name in renames:
            original = font["name"].getDebugName(1)
            family, out = renames[name]
            if "ipa" in family.lower() or "ipa" in out.lower():
                raise SystemExit("subset-fonts: %s: a derived face may not keep the IPA name" % family)
            derived.append((original, family, out, derive(font, family)))
        subset.save_font(font, str(args.out_dir / out), options)
    write_text(args.out_dir / LICENSE_NAME, license_text(), args.windows)
    if derived:
        write_text(args.out_dir / NOTE_NAME, note_text(derived), True)


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""scripts/subset-fonts.py -- the page's two faces, cut down to the characters the game draws.

usage: subset-fonts.py OUT_DIR SOURCE...

Every character of every string literal in the given sources, plus printable ASCII (numbers are
formatted at run time) and the two characters a text that cannot be decoded turns into, is kept
with its hinting; the glyphs, their instructions and the tables the rasteriser reads are as in
the installed faces, so the text renders exactly as the Linux build renders it. The faces are
IPA Mincho and IPA Gothic as Debian installs them; their licence goes beside them.
"""
import pathlib
import re
import sys

from fontTools import subset

FACES = {
    "ipam.ttf": "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf",
    "ipag.ttf": "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf",
}
COPYRIGHT = "/usr/share/doc/fonts-ipafont-gothic/copyright"
LICENSE_NAME = "IPA_Font_License_Agreement_v1.0.txt"
# A C string literal, with its escapes; u8/L prefixes are caught by the quote alone.
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')
EXTRA = "\u30fb\ufffd"  # what undecodable bytes become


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


def main():
    out_dir = pathlib.Path(sys.argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)
    text = characters(sys.argv[2:])
    for name, path in FACES.items():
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
        subset.save_font(font, str(out_dir / name), options)
    (out_dir / LICENSE_NAME).write_text(license_text(), encoding="utf-8")


if __name__ == "__main__":
    main()

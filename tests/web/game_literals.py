#!/usr/bin/python3
"""tests/web/game_literals.py -- every narrow string literal of the game's sources, as C++ initialisers.

usage: game_literals.py OUTPUT SOURCE...

Writes each distinct unprefixed "..." literal once, verbatim, followed by a comma, for
texts_probe.cpp to include: the probe then holds exactly the texts the game draws.
"""
import pathlib
import re
import sys

# An unprefixed literal: the quote is not preceded by an identifier character (u8, L, R...).
LITERAL = re.compile(r'(?<![A-Za-z0-9_])"((?:[^"\\\n]|\\.)*)"')


def main():
    seen = []
    for source in sys.argv[2:]:
        for line in pathlib.Path(source).read_text(encoding="utf-8").splitlines():
            if line.lstrip().startswith(("#include", "//")):
                continue
            for literal in LITERAL.findall(line):
                if literal not in seen:
                    seen.append(literal)
    out = "".join(f'"{literal}",\n' for literal in seen)
    target = pathlib.Path(sys.argv[1])
    target.parent.mkdir(parents=True, exist_ok=True)
    if not target.exists() or target.read_text(encoding="utf-8") != out:
        target.write_text(out, encoding="utf-8")


if __name__ == "__main__":
    main()

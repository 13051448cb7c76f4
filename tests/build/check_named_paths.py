#!/usr/bin/env python3
# tests/build/check_named_paths.py -- every path of the tree that the docs and comments name exists
#
# usage: check_named_paths.py <source folder>
# Reads the Markdown files whole and the comments of the sources, build files and scripts, finds
# each path that starts with a top folder of the tree (platform/gdi/gdi.cpp, tests/lib/, ...)
# and fails naming those that are neither a file nor a folder. Patterns are skipped (a <port>,
# a *, an N standing for a size), as are paths under a build's output (artifacts, generated).
import os
import re
import sys

TOP_FOLDERS = ("platform", "shell", "canvas", "game", "tests", "bench", "cmake", "scripts", "docs",
               "assets", "web", "man")
PATH = re.compile(r"(?<![\w./\-$}])((?:%s)/[\w./\-]*[\w/])" % "|".join(TOP_FOLDERS))
COMMENT = {
    ".cpp": r"//(.*)", ".h": r"//(.*)", ".js": r"//(.*)", ".cmake": r"#(.*)", ".txt": r"#(.*)",
    ".sh": r"#(.*)", ".py": r"#(.*)", ".in": r"#(.*)",
}
PATTERN_MARKS = ("<", "*", "{", "$", "@")
# Paths of a build's output, which the tree never holds.
OUTPUT_PARTS = ("artifacts", "generated")


def tree_files(root):
    for top, dirs, files in os.walk(root):
        dirs[:] = sorted(d for d in dirs if not d.startswith(".") and d != "__pycache__"
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            yield os.path.relpath(os.path.join(top, name), root)


def texts_of(root, rel):
    """The parts of a file that are prose: a Markdown file whole, a source's comments."""
    suffix = os.path.splitext(rel)[1]
    if suffix not in COMMENT and suffix != ".md":
        return []
    with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
        text = f.read()
    if suffix == ".md":
        return text.split("\n")
    comment = re.compile(COMMENT[suffix])
    return [m.group(1) for m in map(comment.search, text.split("\n")) if m]


WORD_END = re.compile(r"[\s`'\"()\[\],;:|]|$")


def named_paths(line):
    for match in PATH.finditer(line):
        path = match.group(1).rstrip(".")
        word = line[match.start(1):WORD_END.search(line, match.start(1)).start()]
        if any(mark in word for mark in PATTERN_MARKS):
            continue   # a pattern: platform/ports/<port>/, sdl_*.cpp, assets/icon-<N>.png, ...
        yield path


def is_pattern(path):
    if any(part in OUTPUT_PARTS for part in path.split("/")):
        return True
    # A capital letter or word standing for a number or name: assets/icon-N.png, tests/windows/PROBE.cpp
    return re.search(r"(^|[-_/])([NX]|[A-Z]{2,})(?=[-_.]|$)", path) is not None


def main():
    root = os.path.abspath(sys.argv[1])
    faults = []
    for rel in tree_files(root):
        for number, line in enumerate(texts_of(root, rel), 1):
            for path in named_paths(line):
                if is_pattern(path) or os.path.exists(os.path.join(root, path)):
                    continue
                faults.append(f"{rel}: names {path}, which the tree does not hold")
    for fault in sorted(set(faults)):
        print(fault)
    if faults:
        print(f"{len(set(faults))} paths named in docs and comments are not in the tree")
        return 1
    print("every path the docs and comments name is in the tree")
    return 0


if __name__ == "__main__":
    sys.exit(main())

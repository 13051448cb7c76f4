#!/usr/bin/env python3
# tests/build/check_layers.py -- every #include of the tree against the layer rules of cmake/layers.txt
#
# usage: check_layers.py <source folder>            checks the includes and the README's column
#        check_layers.py <source folder> --readme   rewrites the README's "May touch" column
#
# Fails naming each include that its folder may not make, each quoted include that names no file
# (nor a generated one), each source in a folder the table has no line for, and each README row
# whose "May touch" cell is not what the table says.
import os
import re
import sys
from fnmatch import fnmatchcase

SOURCE_SUFFIXES = (".cpp", ".h", ".inc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)
README_ROW = re.compile(r"^\| `([^`]+)` \|(.*)\| *([^|]*?) *\|$")


def read_table(path):
    libraries, folders, generated = {}, {}, set()
    section = None
    with open(path, encoding="utf-8") as table:
        for line in table:
            line = line.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("["):
                section = line.strip("[]")
                continue
            words = line.split()
            if section == "libraries":
                libraries[words[0]] = words[1:]
            elif section == "folders":
                folders[words[0]] = words[1:]
            elif section == "generated":
                generated.update(words)
            else:
                raise SystemExit(f"{path}: a line outside any section: {line}")
    for folder, allowed in folders.items():
        for word in allowed:
            if "/" not in word and word != "*" and word not in libraries:
                raise SystemExit(f"{path}: {folder} names {word}, which is no library of the table")
    return libraries, folders, generated


def sources(root):
    for top, dirs, files in os.walk(root):
        # Build trees (anything cmake configured) and hidden folders are not the tree's own.
        dirs[:] = sorted(d for d in dirs if not d.startswith(".")
                         and not os.path.exists(os.path.join(top, d, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.relpath(os.path.join(top, name), root)


def rule_of(folder, folders):
    """The table's line for a folder: its own, or its nearest parent's."""
    probe = folder
    while probe:
        if probe in folders:
            return folders[probe]
        probe = os.path.dirname(probe)
    return None


def library_of(header, libraries):
    for name, patterns in libraries.items():
        if any(fnmatchcase(header, pattern) for pattern in patterns):
            return name
    return None


def resolve(root, source, header):
    """The tree path a quoted include names: beside the including file, else from the top."""
    for base in (os.path.dirname(source), ""):
        candidate = os.path.normpath(os.path.join(base, header))
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check_includes(root, libraries, folders, generated):
    faults = []
    for source in sources(root):
        folder = os.path.dirname(source)
        if folder == "":
            continue
        allowed = rule_of(folder, folders)
        if allowed is None:
            faults.append(f"{source}: no line in cmake/layers.txt for its folder {folder}")
            continue
        with open(os.path.join(root, source), encoding="utf-8", errors="replace") as f:
            text = f.read()
        for bracket, header in INCLUDE.findall(text):
            if "*" in allowed and bracket == "<":
                continue
            if bracket == "<":
                library = library_of(header, libraries)
                if library is None:
                    if "." in os.path.basename(header):
                        faults.append(f"{source}: <{header}> is no library of cmake/layers.txt")
                    continue
                if "*" not in allowed and library not in allowed:
                    faults.append(f"{source}: {folder} may not use {library} (<{header}>)")
                continue
            if os.path.basename(header) in generated:
                continue
            path = resolve(root, source, header)
            if path is None:
                faults.append(f'{source}: "{header}" names no file of the tree')
                continue
            if "*" in allowed or os.path.dirname(path) == folder:
                continue
            if not any(path == word or (word.endswith("/") and path.startswith(word)) for word in allowed):
                faults.append(f'{source}: {folder} may not include {path}')
    return faults


def may_touch(allowed):
    """A folder's line as the README's column shows it."""
    if "*" in allowed:
        return "anything"
    return ", ".join(word if "/" not in word else f"`{word}`" for word in allowed)


def readme_rows(root):
    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        lines = f.read().split("\n")
    for index, line in enumerate(lines):
        match = README_ROW.match(line)
        if match:
            yield lines, index, match


def check_readme(root, folders, rewrite):
    faults = []
    seen = set()
    lines = None
    for lines, index, match in readme_rows(root):
        folder = match.group(1).rstrip("/")
        if folder not in folders:
            continue
        seen.add(folder)
        want = may_touch(folders[folder])
        if match.group(3) != want:
            if rewrite:
                lines[index] = f"| `{match.group(1)}` |{match.group(2)}| {want} |"
            else:
                faults.append(f"README.md: the row of {folder}/ says it may touch \"{match.group(3)}\", "
                              f"cmake/layers.txt says \"{want}\"")
    for folder in folders:
        if folder not in seen:
            faults.append(f"README.md: no row for {folder}/, which cmake/layers.txt has a line for")
    if rewrite and lines is not None:
        with open(os.path.join(root, "README.md"), "w", encoding="utf-8") as f:
            f.write("\n".join(lines))
    return faults


def main():
    root = os.path.abspath(sys.argv[1])
    rewrite = "--readme" in sys.argv[2:]
    libraries, folders, generated = read_table(os.path.join(root, "cmake", "layers.txt"))
    faults = check_readme(root, folders, rewrite)
    if not rewrite:
        faults = check_includes(root, libraries, folders, generated) + faults
    for fault in faults:
        print(fault)
    if faults:
        print(f"{len(faults)} breaches of the layer rules (cmake/layers.txt)")
        return 1
    print("every include keeps to cmake/layers.txt, and the README says what it says")
    return 0


if __name__ == "__main__":
    sys.exit(main())

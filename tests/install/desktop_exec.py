#!/usr/bin/env python3
# tests/install/desktop_exec.py -- reads a desktop entry's Exec back the way a desktop does (string
# escapes, then quoting, then field codes) and checks that it is exactly one argument, the given
# program. usage: desktop_exec.py ENTRY PROGRAM
import sys

RESERVED = set(" \t\n\"'\\><~|&;$*?#()`")
STRING_ESCAPES = {"s": " ", "n": "\n", "t": "\t", "r": "\r", "\\": "\\"}


def exec_value(path):
    group = None
    for line in open(path, encoding="utf-8"):
        line = line.rstrip("\n")
        if line.startswith("["):
            group = line
        elif group == "[Desktop Entry]" and line.startswith("Exec="):
            return line[len("Exec="):]
    sys.exit(f"{path}: no Exec key in [Desktop Entry]")


def unescape_string(value):
    out, chars = [], iter(value)
    for c in chars:
        if c == "\\":
            c = next(chars, "")
            if c not in STRING_ESCAPES:
                sys.exit(f"invalid string escape \\{c} in {value!r}")
            c = STRING_ESCAPES[c]
        out.append(c)
    return "".join(out)


def split_arguments(command):
    args, current, quoted, chars = [], None, False, iter(command)
    for c in chars:
        if quoted:
            if c == '"':
                quoted = False
            elif c == "\\":
                c = next(chars, "")
                if c not in '"`$\\':
                    sys.exit(f"invalid escape \\{c} inside quotes in {command!r}")
                current.append(c)
            else:
                current.append(c)
        elif c == " ":
            if current is not None:
                args.append("".join(current))
                current = None
        elif c == '"':
            quoted, current = True, current if current is not None else []
        elif c in RESERVED:
            sys.exit(f"reserved character {c!r} outside quotes in {command!r}")
        else:
            current = (current or []) + [c]
    if quoted:
        sys.exit(f"unterminated quote in {command!r}")
    if current is not None:
        args.append("".join(current))
    return args


def expand_field_codes(arg):
    out, chars = [], iter(arg)
    for c in chars:
        if c == "%":
            c = next(chars, "")
            if c != "%":
                sys.exit(f"unexpected field code %{c} in {arg!r}")
        out.append(c)
    return "".join(out)


entry, program = sys.argv[1:3]
raw = exec_value(entry)
args = [expand_field_codes(a) for a in split_arguments(unescape_string(raw))]
if args != [program]:
    sys.exit(f"Exec={raw} reads as {args}, expected [{program!r}]")

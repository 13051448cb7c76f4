"""tests/windows/cp932_table.py -- the code page 932 probe's dump, made into the compact table the
unit tests pin our decoder to (tests/unit/platform/text/cp932_windows.txt)

usage: cp932_table.py RAW_DUMP > TABLE

RAW_DUMP is what cp932_probe.exe wrote: one line a one- or two-byte string, "81 40: 3000", as the
system reads it, then the same strings as the Windows build's own text calls read them, which
must be the same (else this fails, naming the strings). The
table keeps every fact about how bytes split into characters in the open, and the characters
themselves as one hash a first byte:
    byte 00-7f 0000+    the single bytes 00..7f give U+0000 onwards, one each
    byte 81-9f 30fb     the single bytes 81..9f each give U+30FB
    row 81 <hash>       FNV-1a 64 of what the 256 pairs 81 00 .. 81 ff give (below)
    pair 81 00 split    81 00 gives what 81 gives alone, then what 00 gives alone
    pair 81 20-3f 30fb  each of 81 20 .. 81 3f gives U+30FB (and nothing else)
A pair not named by a "pair" line gives one character, which is not U+30FB.
The row hash runs over the pairs in order, each as its UTF-16 units (two bytes each, low byte
first) and then the two bytes ff ff.
"""
import sys

DEFAULT = (0x30FB,)


def read_dump(path):
    """The system's reading of every string, and the game's of those without a NUL."""
    system, game = {}, {}
    part = system
    with open(path) as f:
        for line in f:
            if line.strip() == "game":
                part = game
                continue
            key, _, value = line.strip().partition(":")
            part[tuple(int(x, 16) for x in key.split())] = tuple(int(u, 16) for u in value.split() if u != "-")
    singles = {b[0]: units for b, units in system.items() if len(b) == 1}
    pairs = {b: units for b, units in system.items() if len(b) == 2}
    if len(singles) != 256 or len(pairs) != 65536 or len(game) != 255 + 255 * 255:
        sys.exit(f"cp932_table: {path} has {len(singles)} single bytes, {len(pairs)} pairs and {len(game)} strings"
                 " read by the game, not 256, 65536 and 65280")
    return singles, pairs, system, game


def check_game(system, game):
    """The game's own text calls (the Windows build) read every string as the system does."""
    differing = [(b, game[b], system[b]) for b in sorted(game) if game[b] != system[b]]
    for b, ours, theirs in differing[:20]:
        shown = lambda units: " ".join(f"U+{u:04X}" for u in units) or "nothing"
        print(f"cp932_table: {' '.join(f'{x:02x}' for x in b)}: the game's calls give {shown(ours)},"
              f" the system {shown(theirs)}", file=sys.stderr)
    if differing:
        sys.exit(f"cp932_table: the Windows build reads {len(differing)} strings otherwise than the system")


def row_hash(results):
    h = 0xCBF29CE484222325
    for units in results:
        for byte in [b for u in units for b in (u & 0xFF, u >> 8)] + [0xFF, 0xFF]:
            h = ((h ^ byte) * 0x100000001B3) & 0xFFFFFFFFFFFFFFFF
    return h


def runs(values):
    """(first, last, value) for each run of equal values, over the indexes 0..len-1."""
    start = 0
    for i in range(1, len(values) + 1):
        if i == len(values) or values[i] != values[start]:
            yield start, i - 1, values[start]
            start = i


def main():
    singles, pairs, system, game = read_dump(sys.argv[1])
    check_game(system, game)
    print("# tests/unit/platform/text/cp932_windows.txt -- how Windows reads code page 932, as")
    print("# MultiByteToWideChar(932) read every single byte and every pair of bytes under Wine;")
    print("# made by tests/windows/cp932_table.sh (cp932_table_matches_wine), never edited by hand.")
    print("# The format: tests/windows/cp932_table.py.")
    # Single bytes: runs of one character each, counting up ("+") or all the same.
    b = 0
    while b < 256:
        units = singles[b]
        end = b
        if len(units) == 1:
            while end + 1 < 256 and singles[end + 1] == (units[0] + end + 1 - b,):
                end += 1
        if end > b:
            print(f"byte {b:02x}-{end:02x} {units[0]:04x}+")
        else:
            while end + 1 < 256 and singles[end + 1] == units:
                end += 1
            shown = " ".join(f"{u:04x}" for u in units) or "-"
            print(f"byte {b:02x}-{end:02x} {shown}")
        b = end + 1
    for first in range(256):
        results = [pairs[(first, t)] for t in range(256)]
        print(f"row {first:02x} {row_hash(results):016x}")
        kinds = []
        for t, units in enumerate(results):
            if units == singles[first] + singles[t]:
                kinds.append("split")
            elif len(units) == 1 and units != DEFAULT:
                kinds.append(None)   # a character of its own: in the hash only
            else:
                kinds.append(" ".join(f"{u:04x}" for u in units) or "-")
        for lo, hi, kind in runs(kinds):
            if kind is not None:
                print(f"pair {first:02x} {lo:02x}-{hi:02x} {kind}")


main()

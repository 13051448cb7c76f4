#!/usr/bin/env python3
# tests/frames/compare_frames.py -- two builds' lists of frame hashes, compared line by line
#
# usage: compare_frames.py NAME_A LIST_A NAME_B LIST_B
# A list is what frame_replay prints: "<frame> <hash> mode=<m> stage=<s>" a frame, then
# "closed <frame>". Exit 0 and one line when the lists are identical; otherwise exit 1, a line on
# standard error saying where they part, and, when a frame both builds drew differs, that frame's
# number alone on standard output (for the caller to write it from both builds).
import re
import sys

FRAME = re.compile(r"(\d+) ([0-9a-f]{16}) mode=(-?\d+) stage=(-?\d+)$")
CLOSED = re.compile(r"closed (\d+)$")


def read_list(name, path):
    """The frame lines and the close frame of a list; exits with a message when it is not one."""
    try:
        with open(path, encoding="ascii") as f:
            lines = f.read().splitlines()
    except (OSError, UnicodeDecodeError) as error:
        sys.exit(f"FAIL: cannot read {name}'s list {path}: {error}")
    frames = []
    for number, line in enumerate(lines[:-1] if lines else [], start=1):
        match = FRAME.match(line)
        if not match or int(match.group(1)) != number:
            sys.exit(f"FAIL: {name}'s list {path}, line {number}: not frame {number}: {line!r}")
        frames.append(match.groups()[1:])
    closed = CLOSED.match(lines[-1]) if lines else None
    if not closed or int(closed.group(1)) != len(frames):
        sys.exit(f"FAIL: {name}'s list {path} does not end with the game's close after its last frame "
                 f"({len(frames)} frames, last line {lines[-1] if lines else 'none'!r})")
    return frames


def describe(frame):
    hash_, mode, stage = frame
    return f"{hash_} (mode {mode}, stage {stage})"


def main():
    name_a, path_a, name_b, path_b = sys.argv[1:5]
    a, b = read_list(name_a, path_a), read_list(name_b, path_b)
    for number, (frame_a, frame_b) in enumerate(zip(a, b), start=1):
        if frame_a != frame_b:
            print(f"FAIL: frame {number} of {len(a)} differs: {name_a} {describe(frame_a)}, "
                  f"{name_b} {describe(frame_b)}", file=sys.stderr)
            print(number)
            return 1
    if len(a) != len(b):
        print(f"FAIL: the first {min(len(a), len(b))} frames agree, but the game closed after frame {len(a)} "
              f"on {name_a} and after frame {len(b)} on {name_b}", file=sys.stderr)
        return 1
    print(f"{name_a} and {name_b}: all {len(a)} frames identical, closed after frame {len(a)} on both")
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit("usage: compare_frames.py NAME_A LIST_A NAME_B LIST_B")
    sys.exit(main())

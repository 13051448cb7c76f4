#!/usr/bin/python3
"""tests/web/compare_screens.py -- the page's screens against the Linux build's, pixel for pixel.

usage: compare_screens.py LINUX_DIR WEB_DIR DIFF_DIR

At the checkpoints of the Windows comparison every pixel must be equal, text included (the
page draws with the same FreeType and the same faces). The rising stage-clear text moves every
frame, so for that checkpoint the page's frames around the same moment (WEB_DIR/<name>/) are
tried and the closest is taken. A differing checkpoint is reported with the number of pixels
and their bounding box, and DIFF_DIR gets <name>-diff.png (ImageMagick's compare picture).
Exits 0 when all are equal, 1 otherwise.
"""
import pathlib
import subprocess
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from stage_table import stage_clicks  # noqa: E402

# The title with a lit button, the rules, each stage's first frame (as the playthrough names them)
# with stage 1's rising clear text after its own, and the final mark.
STAGES = len(stage_clicks())
CHECKPOINTS = (["02-title-hover", "03-rules"]
               + [name for stage in range(1, STAGES + 1)
                  for name in [f"{3 + 2 * stage:02d}-stage-{stage}"] + (["06-stage-1-clear-rising"] if stage == 1 else [])]
               + ["16-ending-end"])


def differing(a, b, diff=None):
    """(count, bounding box) of the pixels that differ between two pictures; box None when equal."""
    result = subprocess.run(["compare", "-alpha", "off", "-metric", "AE", str(a), str(b), str(diff or "null:")],
                            capture_output=True, text=True)
    if result.returncode not in (0, 1):
        raise RuntimeError(f"compare {a} {b}: {result.stderr.strip()}")
    count = int(float(result.stderr.split()[0]))
    if count == 0:
        return 0, None
    box = subprocess.run(["convert", str(a), str(b), "-alpha", "off", "-compose", "difference", "-composite",
                          "-threshold", "0", "-format", "%@", "info:"], capture_output=True, text=True,
                         check=True).stdout.strip()
    return count, box


def candidates(web_dir, name):
    frames = web_dir / name
    if frames.is_dir():
        return sorted(frames.glob("*.png"))
    return [web_dir / f"{name}.png"]


def main():
    linux_dir, web_dir, diff_dir = (pathlib.Path(p) for p in sys.argv[1:4])
    diff_dir.mkdir(parents=True, exist_ok=True)
    failed = 0
    for name in CHECKPOINTS:
        reference = linux_dir / f"{name}.png"
        shots = [s for s in candidates(web_dir, name) if s.exists()]
        if not reference.exists() or not shots:
            print(f"{name}: missing {'the Linux screenshot' if not reference.exists() else 'the page screenshot'}")
            failed += 1
            continue
        best = min(((differing(reference, s), s) for s in shots), key=lambda r: r[0][0])
        (count, box), shot = best
        if count == 0:
            print(f"{name}: identical ({shot.relative_to(web_dir)})")
            continue
        diff = diff_dir / f"{name}-diff.png"
        differing(reference, shot, diff)
        print(f"{name}: {count} pixels differ, within {box} ({shot.relative_to(web_dir)}; {diff})")
        failed += 1
    print(f"{len(CHECKPOINTS) - failed} of {len(CHECKPOINTS)} checkpoints identical")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

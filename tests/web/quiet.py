#!/usr/bin/python3
"""tests/web/quiet.py -- a still screen puts nothing on the canvas; the processor share as a figure.

usage: quiet.py SITE_DIR [SECONDS]

On the title with the pointer away, on stage 1 at rest and on the rules page the program keeps
painting every tick, but no row reaches the canvas; in the stage clear rows do. Prints the share
of one core all chromium processes take on a blank tab, the still title, stage 1 at rest and the
stage clear, each over SECONDS (default 5): figures, not pass marks.
"""
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import Chromium, served  # noqa: E402
from checks import check, verdict  # noqa: E402
from stage_table import button_point, stage_clicks  # noqa: E402


def puts_and_paints(b, seconds):
    before = b.evaluate("[Module.rowPuts || 0, Module.presentTimes.length]")
    time.sleep(seconds)
    after = b.evaluate("[Module.rowPuts || 0, Module.presentTimes.length]")
    return after[0] - before[0], after[1] - before[1]


def settle(b, quiet=0.5, timeout=30):
    """Waits until nothing has been put on the canvas for `quiet` seconds (a hover or a new
    screen drawn and done), at most `timeout`: a busy machine takes longer to get there."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if puts_and_paints(b, quiet)[0] == 0:
            return True
    return False


def main():
    site = pathlib.Path(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 5.0
    figures = []
    with served(site) as url, Chromium() as b:
        b.open("about:blank")
        time.sleep(1)
        figures.append(("blank tab", b.cpu_share(seconds)))
        b.open(url + "index.html")
        check(b.wait_for("window.firstFrameTime !== undefined", timeout=30) is not None, "no first frame")
        b.send("Input.dispatchMouseEvent", type="mouseMoved", x=2, y=2, button="none")
        for name, action in (("still title", None), ("stage 1 at rest", button_point("start"))):
            if action:
                b.press(*action)
                check(b.wait_for("(() => { const c = document.getElementById('canvas').getContext('2d');"
                                 " return c.getImageData(250, 30, 200, 30).data.some(v => v == 255); })()",
                                 timeout=30), f"{name}: stage 1 did not start")
            check(settle(b), f"{name}: the canvas never came to rest")
            puts, paints = puts_and_paints(b, 2)
            check(paints > 0, f"{name}: no paint in 2 s: the program stalled")
            check(puts == 0, f"{name}: {puts} puts on the canvas though nothing moved")
            figures.append((name, b.cpu_share(seconds)))
        for x, y in stage_clicks()[0]:
            b.press(x, y)
        start = time.monotonic()
        puts, _ = puts_and_paints(b, 1)
        check(puts > 0, "stage clear: nothing put on the canvas while it dims")
        figures.append(("stage clear", b.cpu_share(min(seconds, max(0.5, 5.5 - (time.monotonic() - start))))))
        check(not b.errors(), f"the page reported errors: {b.errors()}")
    load = open("/proc/loadavg").read().split()[:3]
    for name, share in figures:
        print(f"chromium, all processes, {name}: {share:.1f}% of one core")
    print(f"load average {' '.join(load)}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

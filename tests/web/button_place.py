#!/usr/bin/python3
"""tests/web/button_place.py -- the full-screen button never lies on the canvas, at any size.

usage: button_place.py SITE_DIR WORK_DIR

A table of viewports (CSS size, device pixel ratio, in a window or in full screen): 4:3 and 5:4
windows and monitors, where the canvas fills the whole width and has to leave a strip for the
button; wide screens and phones held either way, where a band beside or above the canvas holds
it. In each: the button and the canvas inside the viewport and apart, the button's label saying
what it does. Full screen is entered with `F`, as a player does, and left with it; a screenshot
of each is kept in WORK_DIR.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser import Chromium, served  # noqa: E402
from checks import check, verdict  # noqa: E402

# (width, height, ratio, full screen, what it stands for)
VIEWPORTS = [
    (1024, 768, 1, False, "a 4:3 window"),
    (1024, 768, 1, True, "full screen on a 4:3 monitor"),
    (1280, 1024, 1, False, "a 5:4 window"),
    (1280, 1024, 1, True, "full screen on a 5:4 monitor"),
    (1600, 1200, 1.25, True, "full screen on a 4:3 monitor at 125%"),
    (800, 600, 1.5, False, "a small 4:3 window at 150%"),
    (640, 480, 1, False, "the game's own size"),
    (500, 400, 1, False, "a small 5:4 window"),
    (1920, 1080, 1, True, "full screen on a 16:9 monitor"),
    (1366, 768, 1.25, False, "a laptop window"),
    (844, 390, 3, False, "a phone held sideways"),
    (390, 844, 3, False, "a phone held upright"),
    (1024, 1366, 2, False, "a tablet held upright"),
    (1366, 1024, 2, True, "full screen on a tablet held sideways"),
]

RECTS = """(() => {
  const box = id => { const r = document.getElementById(id).getBoundingClientRect();
                      return [r.left, r.top, r.right, r.bottom]; };
  const f = document.getElementById('fullscreen');
  return {button: box('fullscreen'), canvas: box('canvas'), label: f.textContent, hidden: f.hidden,
          full: document.fullscreenElement !== null, view: [innerWidth, innerHeight]};
})()"""


def apart(a, b):
    return a[2] <= b[0] or b[2] <= a[0] or a[3] <= b[1] or b[3] <= a[1]


def inside(a, view):
    return a[0] >= 0 and a[1] >= 0 and a[2] <= view[0] + 0.01 and a[3] <= view[1] + 0.01


def set_full_screen(b, want):
    if b.evaluate("document.fullscreenElement !== null") != want:
        b.key("KeyF", "f", 70)
    return b.wait_for(f"(document.fullscreenElement !== null) === {str(want).lower()}", timeout=5)


def main():
    site, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    with served(site) as url, Chromium() as b:
        b.open(url + "index.html")
        if not check(b.wait_for("window.firstFrameTime !== undefined", timeout=30), "no first frame"):
            return verdict()
        for width, height, ratio, full, what in VIEWPORTS:
            where = f"{what} ({width}x{height} at {ratio}{', full screen' if full else ''})"
            b.resize(width, height, ratio, mobile=width < height)
            if not check(set_full_screen(b, full), f"{where}: F did not {'enter' if full else 'leave'} full screen"):
                continue
            label = "全画面を終了" if full else "全画面"
            # The layout follows the new size (and the new label) within a frame or two: until the
            # canvas has the size laid out for this viewport.
            room = [round(width * ratio), round(height * ratio)]
            laid_out = b.wait_for(f"(g => g && g.room[0] == {room[0]} && g.room[1] == {room[1]}"
                                  f" && document.getElementById('fullscreen').textContent == '{label}')(window.gameLayout)",
                                  timeout=5)
            check(laid_out, f"{where}: the page was not laid out for {room} device pixels ({b.evaluate('window.gameLayout')})")
            r = b.evaluate(RECTS)
            check(not r["hidden"] and r["label"] == label, f"{where}: the button is {r}")
            check(inside(r["button"], r["view"]), f"{where}: the button {r['button']} is not inside {r['view']}")
            check(inside(r["canvas"], r["view"]), f"{where}: the canvas {r['canvas']} is not inside {r['view']}")
            check(apart(r["button"], r["canvas"]), f"{where}: the button {r['button']} lies on the canvas {r['canvas']}")
            share = max((r["canvas"][2] - r["canvas"][0]) / r["view"][0], (r["canvas"][3] - r["canvas"][1]) / r["view"][1])
            print(f"{where}: button {[round(v, 1) for v in r['button']]}, canvas {[round(v, 1) for v in r['canvas']]}"
                  f" ({100 * share:.1f}% of the limiting side)")
            (work / f"button-{width}x{height}-{ratio}{'-full' if full else ''}.png").write_bytes(b.screenshot())
        set_full_screen(b, False)
        check(not b.errors(), f"the page reported errors: {b.errors()}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""tests/web/touch.py -- stage 1 played by touch alone on an emulated phone held sideways.

usage: touch.py SITE_DIR

The phone: 844 x 390 CSS pixels at a ratio of 3, mobile viewport, touch events only
(Input.dispatchTouchEvent). Taps start the game and find stage 1's three differences; the stage
clear then dims the screen. The first find is tapped with the page pinch-zoomed to twice its
size (Emulation.setPageScaleFactor, the visual viewport at the page's corner, where that
difference is) and still lands on it. Chromium's emulation takes a touch point in the page's
own coordinates whatever the zoom (the event's clientX is the point given, not the zoomed
screen's place), so this shows that the page maps a tap right while zoomed, not that a real
finger's place on a zoomed screen comes through.
Two quick taps leave the page unzoomed (no double-tap zoom), and the canvas offers no callout,
selection or tap flash.
"""
import json
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import Chromium, mark_boxes, served  # noqa: E402
from checks import check, verdict  # noqa: E402
from stage_table import button_point, stage_clicks  # noqa: E402


MARKS = ("(() => { const c = document.getElementById('canvas'), n = c.width / 640, g = c.getContext('2d');"
         " return %s.map(([x, y]) => Array.from(g.getImageData(x * n, y * n, 30 * n, 30 * n).data).join()); })()")
STAGE_SHOWN = ("(() => { const c = document.getElementById('canvas'), n = c.width / 640, g = c.getContext('2d');"
               " const bright = (x, y, w, h) => g.getImageData(x * n, y * n, w * n, h * n).data.some(v => v == 255);"
               " return bright(250, 30, 200, 30) && bright(130, 400, 500, 30); })()")


def tap(b, x, y, hold=0.12):
    """A finger on the game's pixel (x, y), lifted after `hold` seconds."""
    left, top, width, height = b.canvas_box()
    px, py = left + (x + 0.5) * width / 640, top + (y + 0.5) * height / 480
    b.send("Input.dispatchTouchEvent", type="touchStart", touchPoints=[{"x": px, "y": py}])
    time.sleep(hold)
    b.send("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])
    time.sleep(0.15)


def main():
    site = pathlib.Path(sys.argv[1])
    stage_1 = stage_clicks()[0]
    marks = MARKS % json.dumps(mark_boxes(*stage_1[0]))
    with served(site) as url, Chromium() as b:
        b.resize(844, 390, 3, mobile=True)
        b.send("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
        b.open(url + "index.html")
        if not check(b.wait_for("window.firstFrameTime !== undefined", timeout=30) is not None, "no first frame"):
            return 1
        style = b.evaluate("(() => { const s = getComputedStyle(document.getElementById('canvas'));"
                           " return [s.touchAction, s.userSelect, s.webkitTouchCallout || '', s.webkitTapHighlightColor]; })()")
        check(style[0] == "manipulation", f"canvas touch-action is {style[0]}")
        check(style[1] == "none", f"canvas user-select is {style[1]}")
        check(style[3] in ("rgba(0, 0, 0, 0)", "transparent"), f"canvas tap highlight is {style[3]}")
        title = b.canvas_png()
        tap(b, *button_point("start"))   # スタート
        check(b.wait_for(STAGE_SHOWN, timeout=30) and b.canvas_png() != title, "a tap on スタート did not start stage 1")
        time.sleep(0.5)
        # Two taps in quick succession, off the differences: no zoom comes of them (a zoom that
        # must not come is given half a second).
        tap(b, 40, 440, hold=0.05)
        tap(b, 40, 440, hold=0.05)
        time.sleep(0.5)
        scale = b.evaluate("visualViewport.scale")
        check(scale == 1, f"a double tap zoomed the page to {scale}")
        # The first find with the page zoomed in on its corner.
        before = b.evaluate(marks)
        b.send("Emulation.setPageScaleFactor", pageScaleFactor=2)
        b.wait_for("visualViewport.scale == 2", timeout=30)
        zoom = b.evaluate("[visualViewport.scale, visualViewport.offsetLeft, visualViewport.offsetTop]")
        check(zoom == [2, 0, 0], f"the page is not zoomed on its corner: {zoom}")
        tap(b, *stage_1[0])
        b.wait_for(f"JSON.stringify({marks}.map((m, i) => m == {json.dumps(before)}[i]))"
                   f" == JSON.stringify({json.dumps([False] * len(before))})", timeout=30)
        after = b.evaluate(marks)
        check(all(p != q for p, q in zip(before, after)), "a tap on a zoomed page missed the first difference")
        b.send("Emulation.setPageScaleFactor", pageScaleFactor=1)
        b.wait_for("visualViewport.scale == 1", timeout=30)
        for x, y in stage_1[1:]:
            tap(b, x, y)
        dimmed = ("(() => { const c = document.getElementById('canvas'), n = c.width / 640;"
                  " const d = c.getContext('2d').getImageData(0, 0, 640 * n, 250 * n).data; let m = 0;"
                  " for (let i = 0; i < d.length; i += 4) m = Math.max(m, d[i], d[i + 1], d[i + 2]); return m; })()")
        b.wait_for(f"{dimmed} <= 105", timeout=30)
        dim = b.evaluate(dimmed)
        check(dim <= 105, f"after three taps on the differences the stage is not dimmed (brightest {dim})")
        check(not b.errors(), f"the page reported errors: {b.errors()}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""tests/web/layout.py -- the canvas at every window size and device pixel ratio, as the player sees it.

usage: layout.py SITE_DIR WORK_DIR

For each viewport and ratio: the canvas is the largest 4:3 rectangle that fits, in device
pixels, centred (up to a few device pixels towards the corner, where the browser's layout can
place it exactly), below a strip left for the full-screen button where no band beside the canvas
holds it; when a whole factor fills at least 95% of the limiting side, the screenshot
shows every game pixel as an exact N x N block of the game's own frame; elsewhere the
screenshot, averaged back to 640 x 480, stays within a small error of the frame (the smoothing
blurs edges a little, it never shifts or drops a pixel). Prints each size's canvas share and
factor; screenshots of failures are kept in WORK_DIR.
"""
import io
import math
import pathlib
import sys
import time

import numpy
from PIL import Image

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser import Chromium, served  # noqa: E402
from checks import check, verdict  # noqa: E402

VIEWPORTS = [(1920, 960), (1536, 730), (1366, 657), (800, 600), (500, 400), (390, 844)]
RATIOS = [1, 1.25, 1.5, 2, 3]
# Smoothed down, averaged back: the mean difference from the frame over all channels, and the
# share of game pixels off by more than a quarter of the range (edges of thin strokes).
MEAN_ERROR_MOST = 4.0
FAR_OFF_LEVEL = 64
FAR_OFF_SHARE_MOST = 0.02

SHIFT_MOST = 8   # device pixels the canvas may sit off centre, towards the corner


def whole_or_smoothed(device_w, device_h):
    """The largest 4:3 rectangle: (width, height, factor, exact)."""
    fit = min(device_w / 640, device_h / 480)
    whole = math.floor(fit)
    if whole >= 1 and whole >= 0.95 * fit:
        return 640 * whole, 480 * whole, whole, True
    unit = max(1, math.floor(min(device_w / 4, device_h / 3)))
    return 4 * unit, 3 * unit, max(1, math.ceil(fit)), False


def expected_rect(device_w, device_h, button):
    """The rule, worked out here on its own: (left, top, width, height, factor, exact, strip).
    `button` is the room the full-screen button takes from the top right corner in device pixels
    (None when hidden): beside the canvas if the band there is wide enough, else above it, in a
    strip of that height the canvas keeps clear of, made smaller where the band is too low."""
    width, height, factor, exact = whole_or_smoothed(device_w, device_h)
    left, top, strip = (device_w - width) // 2, (device_h - height) // 2, 0
    if button and device_w - (left + width) < button[0]:
        strip = button[1]
        if device_h - height < 2 * strip:
            if device_h - height < strip:
                width, height, factor, exact = whole_or_smoothed(device_w, device_h - strip)
            left, top = (device_w - width) // 2, strip + (device_h - strip - height) // 2
    return left, top, width, height, factor, exact, strip


def one(b, work, vw, vh, ratio, frame):
    where = f"{vw}x{vh} at {ratio}"
    b.resize(vw, vh, ratio, mobile=vw < vh)
    device_w, device_h = math.floor(vw * ratio + 0.5), math.floor(vh * ratio + 0.5)
    button = b.evaluate("(() => { const f = document.getElementById('fullscreen'); if (f.hidden) return null;"
                        " const r = f.getBoundingClientRect(); return [innerWidth - r.left, r.bottom]; })()")
    if button:
        button = [math.ceil((v + 2) * ratio) for v in button]   # with the gap of 2 CSS pixels
    left, top, width, height, factor, exact, strip = expected_rect(device_w, device_h, button)
    drawn = b.wait_for(f"document.getElementById('canvas').width == {640 * factor}"
                       f" && window.gameLayout.width == {width} && window.gameLayout.height == {height}", timeout=5)
    check(drawn, f"{where}: the canvas is not drawn at {factor} x {factor} for {width} x {height}")
    time.sleep(0.2)   # a paint at the new size
    box = b.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                     " return [r.left, r.top, r.width, r.height]; })()")
    got = [round(v * ratio, 2) for v in box]
    # Centred, or moved towards the corner by a few device pixels to a place the browser's layout
    # holds exactly; the size as the rule gives it.
    # Below the button's strip, moved either way there.
    placed = left - SHIFT_MOST - 0.5 <= got[0] <= left + 0.5 and (
        top - SHIFT_MOST - 0.5 <= got[1] <= top + 0.5 if not strip else
        max(strip, top - SHIFT_MOST) - 0.5 <= got[1] <= top + SHIFT_MOST + 0.5)
    sized = all(abs(g - e) <= 0.5 for g, e in zip(got[2:], (width, height)))
    check(placed and sized, f"{where}: canvas at {got} device pixels, expected {[left, top, width, height]}")
    left, top = round(got[0]), round(got[1])
    limiting = min(device_w / width, device_h / height)
    share = 1 / limiting
    check(share >= 0.95, f"{where}: the canvas fills {100 * share:.1f}% of the limiting side")
    shot = Image.open(io.BytesIO(b.screenshot())).convert("RGB")
    if shot.size != (device_w, device_h):
        check(False, f"{where}: screenshot is {shot.size}")
        return
    pixels = numpy.asarray(shot.crop((left, top, left + width, top + height)), dtype=numpy.int16)
    # (The full-screen button is never on the canvas: the whole canvas is compared.)
    mask = numpy.ones((height, width), dtype=bool)
    if exact:
        want = numpy.repeat(numpy.repeat(frame, factor, axis=0), factor, axis=1)
        wrong = numpy.any(pixels != want, axis=2) & mask
        count = int(wrong.sum())
        if not check(count == 0, f"{where}: {count} device pixels differ from exact {factor} x {factor} blocks"):
            shot.save(work / f"layout-{vw}x{vh}-{ratio}.png")
        how = f"exact {factor} x {factor}"
    else:
        averaged = numpy.asarray(Image.fromarray(pixels.astype(numpy.uint8)).resize((640, 480), Image.BOX),
                                 dtype=numpy.int16)
        keep = numpy.asarray(Image.fromarray(mask.astype(numpy.uint8) * 255).resize((640, 480), Image.BOX)) == 255
        diff = numpy.abs(averaged - frame)[keep]
        mean = float(diff.mean())
        far = float((diff.max(axis=1) > FAR_OFF_LEVEL).mean())
        ok = check(mean <= MEAN_ERROR_MOST and far <= FAR_OFF_SHARE_MOST,
                   f"{where}: averaged back, mean difference {mean:.2f}, {100 * far:.2f}% far off")
        if not ok:
            shot.save(work / f"layout-{vw}x{vh}-{ratio}.png")
        how = f"drawn {factor} x {factor}, smoothed to {width} x {height} (mean error {mean:.2f}, far off {100 * far:.2f}%)"
    print(f"{where}: canvas {width} x {height} device px at ({left}, {top}), {100 * share:.1f}% of the limiting side, {how}")


def main():
    site, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    with served(site) as url, Chromium() as b:
        b.open(url + "index.html")
        if not check(b.wait_for("window.firstFrameTime !== undefined", timeout=30), "no first frame"):
            return 1
        time.sleep(0.5)
        frame = numpy.asarray(Image.open(io.BytesIO(b.canvas_png())).convert("RGB"), dtype=numpy.int16)
        for vw, vh in VIEWPORTS:
            for ratio in RATIOS:
                one(b, work, vw, vh, ratio, frame)
        check(not b.errors(), f"the page reported errors: {b.errors()}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

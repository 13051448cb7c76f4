#!/usr/bin/python3
"""tests/web/turn_hint.py -- the "turn the phone" hint shows only on an upright screen that leaves the
picture small, and never in landscape, as the player sees the page

usage: turn_hint.py SITE_DIR WORK_DIR

The page plays in headless Chromium; the viewport is then set, one after another, to phones and
tablets held upright and turned, and to desktop windows, each change arriving as the browser's
resize does. After each, once the page has laid itself out again, the hint must be shown (in
the viewport, not hidden, with its text) exactly when the screen is upright and the picture is
less than 560 CSS pixels wide. A screenshot of each case is kept in WORK_DIR.
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser import Chromium, served  # noqa: E402
from checks import check, verdict  # noqa: E402

HINT = "横向きにすると、絵が大きくなります。"

# (what, CSS width, CSS height, device pixel ratio, a phone's touch screen, the hint shown)
CASES = [
    ("phone upright", 390, 844, 3, True, True),
    ("the same phone turned", 844, 390, 3, True, False),
    ("small phone upright", 360, 640, 2, True, True),
    ("small phone turned", 640, 360, 2, True, False),
    ("tablet upright, the picture large", 820, 1180, 2, True, False),
    ("tablet turned", 1180, 820, 2, True, False),
    ("small landscape window, the picture small", 500, 400, 1, False, False),
    ("narrow upright window", 400, 700, 1, False, True),
    ("square window", 500, 500, 1, False, False),
    ("desktop", 1366, 657, 1, False, False),
]

# Where the hint is and whether the player sees it.
SEEN = """(() => {
    const t = document.getElementById('turn'), r = t.getBoundingClientRect();
    const shown = !t.hidden && getComputedStyle(t).display !== 'none' && getComputedStyle(t).visibility !== 'hidden'
        && r.width > 0 && r.height > 0 && r.top >= 0 && r.bottom <= innerHeight;
    return {shown: shown, text: t.textContent.trim(), picture: window.gameLayout.width / devicePixelRatio};
})()"""


def main():
    site, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    work.mkdir(parents=True, exist_ok=True)
    with served(site) as url, Chromium() as b:
        b.open(url + "index.html")
        if not check(b.wait_for("window.firstFrameTime !== undefined", timeout=30), "no first frame"):
            return verdict()
        # Set after the page's own resize listener, so it runs after the page's layout.
        b.evaluate("window.addEventListener('resize', () => { window.laidOutFor = innerWidth + 'x' + innerHeight; })")
        for what, width, height, ratio, mobile, expected in CASES:
            b.resize(width, height, ratio, mobile=mobile)
            laid = b.wait_for(f"window.laidOutFor === '{width}x{height}'"
                              f" && Math.round(window.gameLayout.width / devicePixelRatio) <= {width}", timeout=10)
            if not check(laid, f"{what} ({width} x {height}): the page never laid itself out for it"):
                continue
            seen = b.evaluate(SEEN)
            (work / f"{width}x{height}.png").write_bytes(b.screenshot())
            shape = "upright" if height > width else "landscape" if width > height else "square"
            print(f"{what}: {width} x {height} at {ratio}, {shape}, picture {seen['picture']:.0f} px wide:"
                  f" hint {'shown' if seen['shown'] else 'hidden'}")
            check(seen["shown"] == expected,
                  f"{what} ({width} x {height}, {shape}, picture {seen['picture']:.0f} px): the hint is"
                  f" {'shown' if seen['shown'] else 'hidden'}, expected {'shown' if expected else 'hidden'}")
            if seen["shown"]:
                check(seen["text"] == HINT, f"{what}: the hint reads {seen['text']!r}")
        check(not b.errors(), f"errors on the page: {b.errors()}")
    return verdict()


sys.exit(main())

#!/usr/bin/python3
"""tests/web/playthrough.py -- the page played in headless chromium from the title to its own end.

usage: playthrough.py PAGE_DIR ARTIFACT_DIR [escape]

Serves PAGE_DIR on 127.0.0.1, opens it in Debian's chromium and plays as tests/e2e/playthrough.sh
plays the Linux build: the same presses, held as a person holds them, at the same moments, and
the canvas saved under the same names into ARTIFACT_DIR (its own pixels, as the program drew
them). The stage-clear frame the Linux run caught is a moment of a moving text, so every frame
shown around that moment is kept in 06-stage-1-clear-rising/ for the comparison to pick from.
Fails when a screen does not look as it should, when the page does not end by itself with
window.gameExitCode 0 about 35.8 s after the last find, or when the page reports an error.
With "escape", presses Escape on the title instead and checks the end of the page.
"""
import hashlib
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import Chromium, served  # noqa: E402
from stage_table import button_point, stage_clicks  # noqa: E402


class Failure(Exception):
    pass


class Play:
    def __init__(self, browser, artifacts):
        self.b = browser
        self.artifacts = artifacts

    def check(self, ok, what):
        if not ok:
            raise Failure(what)

    def region_max(self, x, y, w, h):
        """The largest colour channel in a region of the canvas."""
        return self.b.evaluate(
            f"(() => {{ const d = document.getElementById('canvas').getContext('2d')"
            f".getImageData({x}, {y}, {w}, {h}).data; let m = 0;"
            f" for (let i = 0; i < d.length; i += 4) m = Math.max(m, d[i], d[i + 1], d[i + 2]); return m; }})()")

    def pixel(self, x, y):
        return tuple(self.b.evaluate(
            f"Array.from(document.getElementById('canvas').getContext('2d').getImageData({x}, {y}, 1, 1).data)"
            f".slice(0, 3)"))

    def expect_pixel(self, x, y, rgb, what):
        got = self.pixel(x, y)
        self.check(got == rgb, f"{what}: pixel ({x}, {y}) is {got}, expected {rgb}")

    def expect_bright(self, x, y, w, h, least, what):
        got = self.region_max(x, y, w, h)
        self.check(got >= least, f"{what}: brightest in {w}x{h}+{x}+{y} is {got}, expected >= {least}")

    def expect_dark(self, x, y, w, h, most, what):
        got = self.region_max(x, y, w, h)
        self.check(got <= most, f"{what}: brightest in {w}x{h}+{x}+{y} is {got}, expected <= {most}")

    def shot(self, name):
        (self.artifacts / f"{name}.png").write_bytes(self.b.canvas_png())

    def sleep_until(self, start, seconds):
        time.sleep(max(0.0, start + seconds - time.monotonic()))

    def frames_between(self, start, first, last, folder):
        """Saves every distinct frame shown from `first` to `last` seconds after `start`."""
        folder.mkdir(parents=True, exist_ok=True)
        for old in folder.glob("*.png"):
            old.unlink()
        self.sleep_until(start, first)
        seen = set()
        while time.monotonic() < start + last:
            png = self.b.canvas_png()
            digest = hashlib.sha1(png).digest()
            if digest not in seen:
                seen.add(digest)
                (folder / f"{len(seen):03d}.png").write_bytes(png)
            time.sleep(0.01)
        return len(seen)

    def load(self, url):
        started = time.monotonic()
        self.b.open(url)
        loaded = self.b.wait_for("window.firstFrameTime !== undefined", timeout=30)
        self.check(loaded, f"no first frame {time.monotonic() - started:.1f} s after opening the page")
        print(f"first frame {self.b.evaluate('window.firstFrameTime - Module.loadStart'):.0f} ms after the page's script ran")
        time.sleep(0.5)
        title = self.b.evaluate("document.title")
        self.check(title == "ヌビラテオ", f"document.title is {title!r}")
        self.check(self.b.evaluate("document.activeElement && document.activeElement.id") == "canvas",
                   "the canvas does not have the keyboard focus")

    def title_checks(self):
        self.shot("01-title")
        self.expect_pixel(250, 280, (255, 255, 255), "start button frame")
        self.expect_pixel(255, 285, (0, 0, 0), "start button interior")
        self.expect_pixel(250, 350, (255, 255, 255), "rules button frame")
        self.expect_bright(140, 130, 400, 80, 255, "title")

    def ended(self):
        return self.b.wait_for("window.gameExitCode !== undefined", timeout=30) is not None

    def end_checks(self):
        code = self.b.evaluate("window.gameExitCode")
        self.check(code == 0, f"window.gameExitCode is {code!r}, expected 0")
        line = self.b.evaluate("document.getElementById('status').textContent")
        self.check("終了" in line, f"the page does not say the game has ended: {line!r}")
        again = self.b.evaluate("(() => { const a = document.getElementById('again');"
                                " return getComputedStyle(a).display != 'none' ? a.textContent : ''; })()")
        self.check(again == "もう一度遊ぶ", f"no play-again button after the end ({again!r})")
        (self.artifacts / "page-ended.png").write_bytes(self.b.screenshot())

    def whole_game(self, url):
        self.load(url)
        self.title_checks()
        self.b.move(*button_point("start"))
        time.sleep(0.2)
        self.shot("02-title-hover")
        self.expect_pixel(255, 285, (150, 150, 150), "lit start button")
        self.b.press(*button_point("rules"))
        time.sleep(0.3)
        self.shot("03-rules")
        self.expect_pixel(250, 280, (0, 0, 0), "no button on the rules page")
        self.expect_bright(250, 70, 200, 50, 255, "rules heading")
        self.expect_bright(50, 180, 560, 200, 255, "rules text")
        self.b.press(320, 240)
        time.sleep(0.3)
        self.shot("04-title-again")
        self.expect_pixel(250, 280, (255, 255, 255), "back on the title")

        # A point in one box of each difference, from the game's table, as the Linux playthrough clicks.
        clicks = stage_clicks()
        self.b.press(*button_point("start"))
        last_press = 0.0
        for stage in range(1, len(clicks) + 1):
            self.wait_for_stage(stage, f"{3 + 2 * stage:02d}-stage-{stage}")
            for x, y in clicks[stage - 1]:
                last_press = self.b.press(x, y)
            self.sleep_until(last_press, 1.5)
            self.shot(f"{4 + 2 * stage:02d}-stage-{stage}-clear")
            self.expect_dark(0, 0, 640, 250, 105, f"stage {stage} dimmed above the rising text")
            self.expect_bright(100, 0, 440, 480, 255, f"stage {stage} clear text")
            if stage == 1:
                count = self.frames_between(last_press, 2.75, 3.55, self.artifacts / "06-stage-1-clear-rising")
                print(f"kept {count} frames of the rising text")
            if stage < len(clicks):
                self.sleep_until(last_press, 7.3)

        self.sleep_until(last_press, 16)
        self.shot("15-ending")
        self.expect_bright(0, 0, 640, 480, 255, "ending roll")
        self.sleep_until(last_press, 34.8)
        self.shot("16-ending-end")
        self.expect_bright(290, 200, 60, 60, 255, "the final mark")
        self.expect_dark(0, 0, 640, 190, 0, "nothing above the final mark")
        self.check(self.ended(), "the page did not end by itself")
        elapsed = self.b.evaluate("performance.now()") and (time.monotonic() - last_press)
        print(f"ended with code {self.b.evaluate('window.gameExitCode')}, {elapsed:.2f} s after the last find"
              " (expected about 35.8 s)")
        self.check(35.3 <= elapsed <= 38.5, f"ended {elapsed:.2f} s after the last find, expected about 35.8 s")
        self.end_checks()

    def wait_for_stage(self, stage, name):
        for _ in range(25):
            if self.region_max(250, 30, 200, 30) == 255 and self.region_max(130, 400, 500, 30) == 255:
                self.shot(name)
                return
            time.sleep(0.2)
        raise Failure(f"stage {stage}: no play screen with its heading and remaining line")

    def escape(self, url):
        self.load(url)
        self.title_checks()
        # Escape reaches the game wherever the keyboard focus went on the page.
        self.b.evaluate("document.activeElement.blur()")
        self.b.key("Escape", "Escape", 27)
        self.check(self.ended(), "Escape did not end the game")
        self.end_checks()
        # Reached by keyboard, the play-again button shows where the focus is.
        ring = self.b.evaluate("(() => { const a = document.activeElement, s = getComputedStyle(a);"
                               " return [a.id, a.matches(':focus-visible'), s.outlineStyle, s.outlineWidth]; })()")
        self.check(ring[:3] == ["again", True, "solid"] and ring[3] != "0px",
                   f"no visible focus ring on もう一度遊ぶ after Escape: {ring}")
        # Playing again reloads the page and starts over at the title.
        self.b.evaluate("document.getElementById('again').click()")
        self.check(self.b.wait_for("window.firstFrameTime !== undefined && window.gameExitCode === undefined",
                                   timeout=30), "no new game after もう一度遊ぶ")
        time.sleep(0.3)
        self.title_checks()


def main():
    page, artifacts = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    mode = sys.argv[3] if len(sys.argv) > 3 else "play"
    artifacts.mkdir(parents=True, exist_ok=True)
    with served(page) as url, Chromium() as browser:
        play = Play(browser, artifacts)
        try:
            if mode == "escape":
                play.escape(url + "index.html")
            else:
                play.whole_game(url + "index.html")
        except Failure as failure:
            (artifacts / "failure.png").write_bytes(browser.screenshot())
            print(f"FAIL: {failure}", file=sys.stderr)
            return 1
        errors = browser.errors()
        if errors:
            print("FAIL: the page reported errors: " + "; ".join(errors), file=sys.stderr)
            return 1
    print("PASS")
    return 0


if __name__ == "__main__":
    sys.exit(main())

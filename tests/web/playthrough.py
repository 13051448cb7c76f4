#!/usr/bin/python3
"""tests/web/playthrough.py -- the page played in headless chromium from the title to its own end.

usage: playthrough.py PAGE_DIR ARTIFACT_DIR [escape]

Serves PAGE_DIR on 127.0.0.1, opens it in Debian's chromium and plays as tests/e2e/playthrough.sh
plays the Linux build: the same presses, held as a person holds them, each screen waited for on
the canvas (never for a fixed time) and saved under the same names into ARTIFACT_DIR (its own
pixels, as the program drew them). The stage-clear frame the Linux run caught is a moment of a
moving text, so the page keeps every frame it draws while that text passes between the marks,
in 06-stage-1-clear-rising/, for the comparison to pick from.
Fails when a screen does not look as it should, when the page does not end by itself with
window.gameExitCode 0 the 716 frames (35.8 s) after the last find that the stage clear and the
ending take, or when the page reports an error.
With "escape", presses Escape on the title instead and checks the end of the page.
"""
import base64
import pathlib
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import Chromium, served  # noqa: E402
from stage_table import button_point, stage_clicks  # noqa: E402


class Failure(Exception):
    pass


# JavaScript over the game's canvas (drawn at 1x in these tests): region(x, y, w, h), the largest
# colour channel in a region; pixel(x, y), "r,g,b"; shot(), the canvas as a PNG data URL.
CANVAS_HELPERS = """
    const canvas = document.getElementById('canvas'), g = canvas.getContext('2d');
    const region = (x, y, w, h) => { const d = g.getImageData(x, y, w, h).data; let m = 0;
      for (let i = 0; i < d.length; i += 4) m = Math.max(m, d[i], d[i + 1], d[i + 2]); return m; };
    const pixel = (x, y) => Array.from(g.getImageData(x, y, 1, 1).data).slice(0, 3).join(',');
    const shot = () => canvas.toDataURL('image/png');
"""
# The screens the playthrough waits for, as conditions over the canvas; the same as
# tests/e2e/playthrough.sh waits for in a real window.
TITLE = ("pixel(250, 280) == '255,255,255' && pixel(255, 285) == '0,0,0' && pixel(250, 350) == '255,255,255'"
         " && region(140, 130, 400, 80) == 255")
TITLE_HOVER = "pixel(255, 285) == '150,150,150'"
RULES = "pixel(250, 280) == '0,0,0' && region(250, 70, 200, 50) == 255 && region(50, 180, 560, 200) == 255"
TITLE_AGAIN = "pixel(250, 280) == '255,255,255'"
STAGE = "region(250, 30, 200, 30) == 255 && region(130, 400, 500, 30) == 255"
# The stage dimmed around the rising clear text, at any height it rises through: the text white,
# in one band of rows no taller than a line, every other row at most 105.
CLEAR = """(() => { const d = g.getImageData(0, 0, 640, 480).data; let first = -1, last = -1, white = false;
    for (let y = 0; y < 480; ++y) { let row = 0;
      for (let i = y * 2560; i < (y + 1) * 2560; i += 4) row = Math.max(row, d[i], d[i + 1], d[i + 2]);
      if (row > 105) { if (first < 0) first = y; last = y; }
      if (row == 255) white = true; }
    if (!white || last - first >= 64) return false;
    for (let y = first; y <= last; ++y) { let row = 0;
      for (let i = y * 2560; i < (y + 1) * 2560; i += 4) row = Math.max(row, d[i], d[i + 1], d[i + 2]);
      if (row <= 105 && y > first && y < last) return false; }
    return true; })()"""
# The clear text between the marks' rows: below the heading, above the remaining line.
CLEAR_RISING = "region(0, 0, 640, 200) <= 105 && region(0, 360, 640, 120) <= 105 && region(100, 200, 540, 160) == 255"
# The roll: the pictures gone (they reach both edges of the screen), its text on black.
ENDING = "region(0, 0, 20, 480) == 0 && region(620, 0, 20, 480) == 0 && region(0, 0, 640, 480) == 255"
# "完" at rest: its cell at y 200, its top row of ink at 204, nothing above it. While the roll
# still moves it stands lower.
# From the last find to the close: the stage clear's 141 frames, then the ending's 576 (the roll
# rises for 27.5 s, then "完" holds for 1.3 s), 35.8 s at 20 frames a second.
ENDING_FRAMES = 716
FINAL_MARK = "region(290, 204, 60, 1) == 255 && region(0, 0, 640, 203) == 0"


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

    def await_screen(self, name, condition, what, timeout=30):
        """Waits for the canvas to show a screen, `condition` a JavaScript expression over the
        canvas's regions (region(x, y, w, h), its largest channel; pixel(x, y)), then saves it as
        `name`: checked and saved in one step, so the saved frame is the checked one. Waits on
        the screen itself, never a time, so a loaded machine only makes it slower."""
        url = self.b.wait_for(f"(() => {{ {CANVAS_HELPERS} return ({condition}) ? shot() : null; }})()",
                              timeout=timeout)
        self.check(url is not None, f"{name}: {what} (not shown within {timeout} s)")
        (self.artifacts / f"{name}.png").write_bytes(base64.b64decode(url.split(",", 1)[1]))

    def keep_frames_while(self, condition, folder):
        """From now on the page itself saves every frame it puts on the canvas while `condition`
        holds of it, until the condition has held and then failed: a moving screen's frames, each
        one, however busy the machine (the test's own polls could miss frames). Returns a function
        that waits for that end and writes the frames into `folder`; returns their number."""
        self.b.evaluate(f"""(() => {{ {CANVAS_HELPERS}
            const ctx = Module.nubiContext, put = ctx.putImageData.bind(ctx);
            window.keptFrames = []; window.keepingDone = false;
            ctx.putImageData = (...args) => {{
              put(...args);
              if (window.keepingDone) return;
              if ({condition}) window.keptFrames.push(shot());
              else if (window.keptFrames.length) window.keepingDone = true;
            }}; }})()""")

        def finish():
            done = self.b.wait_for("window.keepingDone", timeout=30)
            self.check(done, "the frames to keep never came and went")
            folder.mkdir(parents=True, exist_ok=True)
            for old in folder.glob("*.png"):
                old.unlink()
            frames = self.b.evaluate("window.keptFrames")
            for number, url in enumerate(frames, 1):
                (folder / f"{number:03d}.png").write_bytes(base64.b64decode(url.split(",", 1)[1]))
            return len(frames)
        return finish

    def load(self, url):
        started = time.monotonic()
        self.b.open(url)
        loaded = self.b.wait_for("window.firstFrameTime !== undefined", timeout=30)
        self.check(loaded, f"no first frame {time.monotonic() - started:.1f} s after opening the page")
        print(f"first frame {self.b.evaluate('window.firstFrameTime - Module.loadStart'):.0f} ms after the page's script ran")
        # The page names itself "loading" until the game runs, then gives the canvas the focus.
        ready = self.b.wait_for("document.title == 'ヌビラテオ' && document.activeElement"
                                " && document.activeElement.id == 'canvas'", timeout=30)
        title = self.b.evaluate("document.title")
        self.check(title == "ヌビラテオ", f"document.title is {title!r}")
        self.check(ready, "the canvas does not have the keyboard focus")

    def title_checks(self):
        self.await_screen("01-title", TITLE, "no title screen")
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
        self.await_screen("02-title-hover", TITLE_HOVER, "the start button is not lit under the pointer")
        self.b.press(*button_point("rules"))
        self.await_screen("03-rules", RULES, "no rules page (its heading and text, no button)")
        self.b.press(320, 240)
        self.await_screen("04-title-again", TITLE_AGAIN, "not back on the title")

        # A point in one box of each difference, from the game's table, as the Linux playthrough clicks.
        clicks = stage_clicks()
        # How many frames the page had painted when each press reached it: the frame after takes it.
        self.b.evaluate("window.addEventListener('pointerdown', () => {"
                        " window.paintsAtPress = Module.presentTimes.length; }, true), true")
        self.b.press(*button_point("start"))
        last_press = 0.0
        for stage in range(1, len(clicks) + 1):
            self.wait_for_stage(stage, f"{3 + 2 * stage:02d}-stage-{stage}")
            if stage == 1:
                # Every frame of the text's way between the marks' rows, for the comparison to
                # pick the Linux run's frame from.
                rising = self.keep_frames_while(CLEAR_RISING, self.artifacts / "06-stage-1-clear-rising")
            for x, y in clicks[stage - 1]:
                last_press = self.b.press(x, y)
            self.await_screen(f"{4 + 2 * stage:02d}-stage-{stage}-clear", CLEAR,
                              f"stage {stage}: not dimmed above the rising clear text")
            if stage == 1:
                print(f"kept {rising()} frames of the rising text")

        self.await_screen("15-ending", ENDING, "no ending roll")
        # The roll lasts 27.5 s before the mark stands.
        self.await_screen("16-ending-end", FINAL_MARK, "the final mark never stood at rest with nothing above it",
                          timeout=60)
        self.check(self.ended(), "the page did not end by itself")
        elapsed = time.monotonic() - last_press
        # Counted in the game's frames (the layer logs every paint), not in seconds: a loaded
        # machine drops ticks, and the game then takes longer by the clock, never more frames.
        frames = self.b.evaluate("Module.presentTimes.length - window.paintsAtPress")
        print(f"ended with code {self.b.evaluate('window.gameExitCode')}, {frames} frames and {elapsed:.2f} s "
              f"after the last find (expected {ENDING_FRAMES} frames, {ENDING_FRAMES / 20:.1f} s)")
        self.check(abs(frames - ENDING_FRAMES) <= 2,
                   f"ended {frames} frames after the last find, expected {ENDING_FRAMES}")
        self.end_checks()

    def wait_for_stage(self, stage, name):
        self.await_screen(name, STAGE, f"stage {stage}: no play screen with its heading and remaining line")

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

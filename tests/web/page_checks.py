#!/usr/bin/python3
"""tests/web/page_checks.py -- the page around the game: its layout, its errors, its bad pictures.

usage: page_checks.py SITE_DIR BUILD_DIR LINUX_SHOTS_DIR WORK_DIR

- Pointing: at a size drawn in exact blocks and one smoothed down, the pointer still lands on
  the right client pixel; no scrollbars. (The sizes themselves: layout.py.)
- The page: lang="ja", keyboard focus on the canvas, no context menu over it, nothing asked of
  another origin; the canvas named for assistive technology (the game's name and a line in
  Japanese); the full-screen button, and F entering and leaving full screen; without JavaScript,
  a line saying so in place of the loading line.
- Errors: without WebAssembly, or with the program's script, its .wasm or its pack missing, the
  page says so in one line instead of staying blank.
- Bad pictures: a pack with 1-c.bmp missing and 1-l.bmp not a picture shows those two black and
  everything else of stage 1 exactly as the Linux build shows it.
- Fonts: no face in the pack goes by an IPA name (in its file name or a record naming it), as
  the IPA licence asks of a changed face, and the site holds their licence and the note on what
  changed, which names each face and where the originals are.
"""
import io
import json
import os
import pathlib
import re
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser import PICTURE_SIZE, PICTURE_X, PICTURE_Y, Chromium, served, site_file  # noqa: E402
from checks import check, verdict  # noqa: E402
from fontTools.ttLib import TTFont  # noqa: E402

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from stage_table import button_point  # noqa: E402

FILE_PACKAGER = "/usr/share/emscripten/tools/file_packager.py"
ROOT = pathlib.Path(__file__).resolve().parents[2]

# Viewports (CSS pixels, device pixel ratio) the pointer is checked at: exact 2 x 2 blocks, one
# smoothed down from 2 x 2 at a fractional ratio, and one shrunk below 640 x 480 (no pointing).
POINTING = [((1920, 960), 1), ((1366, 657), 1.25), ((480, 400), 1)]

# What is taken away from the page, what is done before it loads, and a word the error line has.
ERRORS = [
    ("no WebAssembly", None, "delete window.WebAssembly;", "WebAssembly"),
    ("program script missing", "nubirateo.js", None, "nubirateo.js"),
    ("program code missing", "nubirateo.wasm", None, "nubirateo.wasm"),
    ("pack missing", "nubirateo.data", None, "nubirateo.data"),
    ("pack loader missing", "nubirateo-data.js", None, "nubirateo-data.js"),
]


def first_frame(browser):
    return browser.wait_for("window.firstFrameTime !== undefined", timeout=30) is not None


def layout_and_page(page):
    with served(page) as url, Chromium(1024, 768) as b:
        b.open(url + "index.html")
        check(first_frame(b), "no first frame")
        check(b.evaluate("document.documentElement.lang") == "ja", "the page is not lang=ja")
        # The first paint is the window's, before the game's first frame names it: wait for the name.
        b.wait_for("document.title === 'ヌビラテオ'", timeout=10)
        title = b.evaluate("document.title")
        check(title == "ヌビラテオ", f"document.title is {title!r}, not the window's title")
        check(b.evaluate("document.activeElement.id") == "canvas", "the canvas does not have the focus")
        prevented = b.evaluate("(() => { const e = new MouseEvent('contextmenu', {bubbles: true, cancelable: true});"
                               " document.getElementById('canvas').dispatchEvent(e); return e.defaultPrevented; })()")
        check(prevented, "a context menu opens over the canvas")
        status = b.evaluate("document.getElementById('status').textContent")
        check(status == "", f"a status line stays under the running game: {status!r}")
        for (vw, vh), ratio in POINTING:
            b.resize(vw, vh, ratio)
            time.sleep(0.3)
            _, _, width, _ = b.canvas_box()
            where = f"viewport {vw}x{vh} at {ratio}"
            scroll = b.evaluate("[document.documentElement.scrollWidth, document.documentElement.scrollHeight,"
                                " innerWidth, innerHeight]")
            check(scroll[0] <= scroll[2] and scroll[1] <= scroll[3], f"{where}: the page scrolls ({scroll})")
            # The start button's interior lights up only when the pointer is inside it: just
            # inside and just outside its edge tell whether the scaled pointer lands exactly.
            # (Shrunk below 640 x 480, not every client pixel can be pointed at.)
            if width < 640:
                continue
            for x, lit in ((251, True), (250, False)):
                b.move(x, 300)
                # The button's state the pointer should give it, waited for (a busy machine draws
                # late); a pointer that lands wrong never gives it, and fails below.
                b.wait_for("(() => { const c = document.getElementById('canvas'), n = c.width / 640;"
                           " return c.getContext('2d').getImageData(255 * n, 285 * n, 1, 1).data[0]; })()"
                           f" {'==' if lit else '!='} 150", timeout=30)
                grey = b.game_pixel(255, 285)[0]
                check((grey == 150) == lit, f"{where}: pointer at client ({x}, 300) lit the button: {grey == 150}")
        names_and_full_screen(b)
        drag_off_the_canvas(b)
        foreign = [u for u in b.requests() if not u.startswith(url) and not u.startswith("data:")]
        check(not foreign, f"the page asked another origin for {foreign}")
        check(not b.errors(), f"the page reported errors: {b.errors()}")


def names_and_full_screen(b):
    b.send("DOM.enable")
    b.send("Accessibility.enable")
    root = b.send("DOM.getDocument")["root"]["nodeId"]
    node = b.send("DOM.querySelector", nodeId=root, selector="#canvas")["nodeId"]
    ax = b.send("Accessibility.getPartialAXTree", nodeId=node, fetchRelatives=False)["nodes"][0]
    name = ax.get("name", {}).get("value")
    description = ax.get("description", {}).get("value", "")
    check(name == "ヌビラテオ", f"the canvas's accessible name is {name!r}")
    check("三枚の絵" in description, f"the canvas's description is {description!r}")
    button = b.evaluate("(() => { const f = document.getElementById('fullscreen');"
                        " return f.hidden ? '' : f.textContent; })()")
    check(button == "全画面", f"the full-screen button says {button!r}")
    for want in (True, False):
        b.key("KeyF", "f", 70)
        got = b.wait_for(f"(document.fullscreenElement !== null) === {str(want).lower()}", timeout=5)
        check(got, f"F did not {'enter' if want else 'leave'} full screen")


def without_javascript(page):
    with served(page) as url, Chromium() as b:
        b.send("Emulation.setScriptExecutionDisabled", value=True)
        b.open(url + "index.html")
        time.sleep(1.5)
        shown = b.evaluate("(() => { const p = document.querySelector('noscript'); return ["
                           " getComputedStyle(document.getElementById('overlay')).display,"
                           " document.body.innerText]; })()")
        check(shown[0] == "none", f"without JavaScript the loading line still shows ({shown[0]})")
        check("JavaScript を有効に" in shown[1], f"without JavaScript the page says {shown[1]!r}")


def drag_off_the_canvas(b):
    """A press on the canvas released off it still ends that press: the next press is a click."""
    b.resize(660, 500)
    time.sleep(0.3)
    left, top, _, _ = b.canvas_box()
    b.move(100, 100)
    b.send("Input.dispatchMouseEvent", type="mousePressed", x=left + 100, y=top + 100, button="left",
           buttons=1, clickCount=1)
    time.sleep(0.15)
    b.send("Input.dispatchMouseEvent", type="mouseMoved", x=5, y=5, button="left", buttons=1)
    b.send("Input.dispatchMouseEvent", type="mouseReleased", x=5, y=5, button="left", buttons=0, clickCount=1)
    time.sleep(0.15)
    b.press(*button_point("rules"))
    b.wait_for("document.getElementById('canvas').getContext('2d').getImageData(250, 280, 1, 1).data[0] == 0",
               timeout=30)
    frame = b.evaluate("Array.from(document.getElementById('canvas').getContext('2d')"
                       ".getImageData(250, 280, 1, 1).data).slice(0, 3)")
    check(frame == [0, 0, 0], "after a release off the canvas the next press was not a click"
                              f" (pixel (250, 280) is {frame}, the title's button frame still there)")


def errors(page, work):
    for name, missing, before, word in ERRORS:
        folder = work / ("error-" + name.replace(" ", "-"))
        shutil.rmtree(folder, ignore_errors=True)
        shutil.copytree(page, folder)
        if missing:
            site_file(folder, missing).unlink()
        with served(folder) as url, Chromium() as b:
            b.open(url + "index.html", before_load=before)
            # (The page may not be there yet while the navigation starts.)
            shown = b.wait_for("(s => s && s.className == 'error' && s.textContent)"
                               "(document.getElementById('status'))", timeout=15)
            check(bool(shown) and word in shown, f"{name}: error line {shown!r}, expected one naming {word!r}")
            hidden = b.evaluate("document.getElementById('canvas').classList.contains('waiting')")
            check(hidden, f"{name}: the canvas is still shown")
            if shown:
                print(f"{name}: {shown}")


def bad_pictures(page, build, linux_shots, work):
    folder = work / "bad-pictures"
    stage = work / "bad-pictures-stage"
    for old in (folder, stage):
        shutil.rmtree(old, ignore_errors=True)
    stage.mkdir(parents=True)
    pictures = stage / "pictures"
    pictures.mkdir()
    assets = ROOT / "assets"
    for bmp in assets.glob("*.bmp"):
        if bmp.name != "1-c.bmp":
            shutil.copy(bmp, pictures / bmp.name)
    (pictures / "1-l.bmp").write_bytes(b"BM" + b"\xff" * 60)   # a header and nothing sensible
    args = [f"{p}@/{p.name}" for p in sorted(pictures.glob("*.bmp"))]
    args += [f"{p}@/fonts/{p.name}" for p in sorted((build / "fonts").glob("*.ttf"))]
    # The site put together again around that pack (the page checks every file against the
    # hash it was published with), the program as published.
    subprocess.run(["/usr/bin/python3", FILE_PACKAGER, "nubirateo.data", "--preload", *args,
                    "--js-output=nubirateo-data.js"], check=True, cwd=stage,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for name in ("nubirateo.js", "nubirateo.wasm"):
        shutil.copy(site_file(page, name), stage / name)
    icons = sorted(str(p) for p in page.iterdir() if p.name.startswith("icon") and p.suffix in (".png", ".svg"))
    subprocess.run(["/usr/bin/python3", str(ROOT / "cmake" / "assemble_site.py"), str(folder), str(stage), str(ROOT / "web"),
                    str(page / FONT_LICENCE), str(page / FONT_NOTE), *icons], check=True, stdout=subprocess.DEVNULL)
    expected = work / "bad-pictures-expected.png"
    shot = work / "bad-pictures-stage-1.png"
    # The Linux build's stage 1 with the left and centre pictures black.
    rectangles = [f"rectangle {x},{PICTURE_Y} {x + PICTURE_SIZE - 1},{PICTURE_Y + PICTURE_SIZE - 1}"
                  for x in PICTURE_X[:2]]
    subprocess.run(["convert", str(linux_shots / "05-stage-1.png"), "-alpha", "off", "-fill", "black",
                    *sum((["-draw", r] for r in rectangles), []), str(expected)], check=True)
    with served(folder) as url, Chromium() as b:
        b.open(url + "index.html")
        check(first_frame(b), "bad pictures: no first frame")
        time.sleep(0.3)
        b.press(*button_point("start"))
        time.sleep(0.5)
        shot.write_bytes(b.canvas_png())
    result = subprocess.run([os.environ.get("COMPARE_PICTURES", "compare_pictures"), str(expected), str(shot),
                             str(work / "bad-pictures-diff.png")], capture_output=True, text=True)
    check(result.returncode == 0, f"bad pictures: stage 1 is not the Linux build's with those pictures black: "
                                  f"{result.stdout.strip()} (diff in {work / 'bad-pictures-diff.png'})")


# IPA Font License, Article 3.1 (4): a changed face may not use or include the original's name as
# its program, font or file name. The records that name the face: family, subfamily, unique id,
# full, PostScript and the typographic and WWS names (the copyright and licence records rightly
# go on naming IPA, the holder).
NAMING_IDS = (1, 2, 3, 4, 6, 16, 17, 18, 21, 22)
FONT_LICENCE = "IPA_Font_License_Agreement_v1.0.txt"
FONT_NOTE = "README_fonts.txt"
FONT_MAGIC = (b"\x00\x01\x00\x00", b"OTTO", b"true", b"ttcf")


def packed_files(page):
    """The files in the site's pack by their paths, as its loader lists them."""
    loader = site_file(page, "nubirateo-data.js").read_text(encoding="utf-8")
    data = site_file(page, "nubirateo.data").read_bytes()
    listing = re.search(r'"files": *(\[.*?\])', loader, re.S)
    return {f["filename"]: data[f["start"]:f["end"]] for f in json.loads(listing.group(1))}


def shipped_fonts(page):
    faces = {path: data for path, data in packed_files(page).items() if data[:4] in FONT_MAGIC}
    check(len(faces) == 2, f"the pack holds {len(faces)} faces ({sorted(faces)}), expected a Mincho and a Gothic")
    for path, data in sorted(faces.items()):
        names = {r.toUnicode() for r in TTFont(io.BytesIO(data))["name"].names if r.nameID in NAMING_IDS}
        for name in sorted(names | {path}):
            check("ipa" not in name.lower(), f"{path}: a changed face goes by the IPA name {name!r}")
    texts = {}
    for name in (FONT_LICENCE, FONT_NOTE):
        if check((page / name).is_file(), f"the site has no {name} beside the pack of fonts"):
            texts[name] = (page / name).read_text(encoding="utf-8")
    licence, note = texts.get(FONT_LICENCE, ""), texts.get(FONT_NOTE, "")
    check("IPA Font License Agreement v1.0" in licence and "Derived Program" in licence,
          f"{FONT_LICENCE} is not the IPA Font License Agreement")
    for needed in sorted(faces) + ["https://moji.or.jp/ipafont/"]:
        check(needed in note, f"{FONT_NOTE} does not mention {needed}")


def main():
    page, build, linux_shots, work = (pathlib.Path(p).resolve() for p in sys.argv[1:5])
    work.mkdir(parents=True, exist_ok=True)
    shipped_fonts(page)
    layout_and_page(page)
    without_javascript(page)
    errors(page, work)
    bad_pictures(page, build, linux_shots, work)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

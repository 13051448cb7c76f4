#!/usr/bin/python3
"""tests/web/offline.py -- installable, offline after one visit, and a new build taken whole.

usage: offline.py SITE_DIR WORK_DIR

- A normal load: the manifest parses with its name and icons and the page is installable
  (nothing in Page.getInstallabilityErrors); no console error, no request answered with an error.
- Once its worker is in charge, the network goes away (the server drops every request, and the
  browser is told it is offline): a reload still shows the title, and a stage plays to its first
  mark.
- A second build (the same program, a page script that differs) is served in the first one's
  place: the next load takes the new page and only files of the new build, and the worker ends
  up keeping the new build's cache alone.
"""
import json
import os
import pathlib
import shutil
import subprocess
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import Chromium, mark_boxes, serving  # noqa: E402
from checks import check, verdict  # noqa: E402
from stage_table import button_point, stage_clicks  # noqa: E402

ROOT = pathlib.Path(__file__).resolve().parents[2]


def second_build(site, work):
    """The site once more, with page.js one comment longer: new hashes for what names it."""
    web = work / "web-b"
    shutil.rmtree(web, ignore_errors=True)
    shutil.copytree(ROOT / "web", web)
    with open(web / "page.js", "a", encoding="utf-8") as f:
        f.write("// a second build\n")
    stage = work / "stage-b"
    shutil.rmtree(stage, ignore_errors=True)
    stage.mkdir(parents=True)
    names = {"nubirateo.js": None, "nubirateo.wasm": None, "nubirateo.data": None, "nubirateo-data.js": None}
    for p in site.iterdir():
        for name in names:
            stem, ext = name.rsplit(".", 1)
            if p.name.startswith(stem + ".") and p.name.endswith("." + ext) and len(p.name) == len(name) + 13:
                shutil.copy(p, stage / name)
    icons = [str(site / f"icon-{n}.png") for n in (16, 32, 48, 64, 128, 256)] + [str(site / "icon.svg")]
    out = work / "site-b"
    shutil.rmtree(out, ignore_errors=True)
    subprocess.run(["/usr/bin/python3", str(ROOT / "cmake" / "assemble_site.py"), str(out), str(stage), str(web),
                    str(site / "IPA_Font_License_Agreement_v1.0.txt"), str(site / "README_fonts.txt"), *icons],
                   check=True, stdout=subprocess.DEVNULL)
    # Newer than the first build by whole seconds, as a later deploy is: the server's dates have a
    # resolution of a second, and a worker script dated the same second as the one the browser
    # holds would be answered "not modified".
    later = (site / "sw.js").stat().st_mtime + 5
    for p in out.iterdir():
        os.utime(p, (later, later))
    return out


def page_script(b):
    return b.evaluate("Array.from(document.scripts).map(s => s.getAttribute('src')).find(s => /^page\\./.test(s))")


def worker_ready(b):
    return b.wait_for("navigator.serviceWorker.controller !== null", timeout=30) is not None


def cache_names(b):
    return b.evaluate("caches.keys()")


def version_of(site):
    text = (site / "sw.js").read_text(encoding="utf-8")
    return text.split("var VERSION = '", 1)[1].split("'", 1)[0]


def installable(b, url):
    manifest = b.send("Page.getAppManifest")
    check(not manifest.get("errors"), f"manifest errors: {manifest.get('errors')}")
    data = json.loads(manifest.get("data") or "{}")
    check(data.get("name") == "ヌビラテオ", f"manifest name {data.get('name')!r}")
    sizes = sorted(i.get("sizes") for i in data.get("icons", []))
    check("256x256" in sizes and "any" in sizes, f"manifest icons {sizes}")
    check(data.get("orientation") == "landscape", "manifest orientation")
    errors = b.send("Page.getInstallabilityErrors").get("installabilityErrors")
    check(errors == [], f"not installable: {errors}")


def failed_responses(b):
    out = []
    for e in b.events:
        if e.get("method") == "Network.responseReceived" and e["params"]["response"]["status"] >= 400:
            out.append(f'{e["params"]["response"]["status"]} {e["params"]["response"]["url"]}')
        if e.get("method") == "Log.entryAdded" and e["params"]["entry"]["level"] == "error":
            out.append(e["params"]["entry"].get("text", ""))
    return out


def play_to_a_mark(b):
    """スタート, then one difference of stage 1: its box changes in all three pictures."""
    b.press(*button_point("start"))
    if not check(b.wait_for("(() => { const c = document.getElementById('canvas').getContext('2d');"
                            " return c.getImageData(250, 30, 200, 30).data.some(v => v == 255); })()", timeout=10),
                 "offline: stage 1 did not start"):
        return
    region = "(x, y) => Array.from(document.getElementById('canvas').getContext('2d').getImageData(x, y, 30, 30).data)"
    find = stage_clicks()[0][0]
    boxes = mark_boxes(*find)
    before = [b.evaluate(f"({region})({x}, {y})") for x, y in boxes]
    b.press(*find)
    # Waited for on the page (up to 30 s on a busy machine), then checked.
    b.wait_for(" && ".join(f"JSON.stringify(({region})({x}, {y})) != {json.dumps(json.dumps(p, separators=(',', ':')))}"
                           for (x, y), p in zip(boxes, before)), timeout=30)
    after = [b.evaluate(f"({region})({x}, {y})") for x, y in boxes]
    check(all(p != q for p, q in zip(before, after)), "offline: the find was not marked in all three pictures")


def main():
    site, work = (pathlib.Path(p).resolve() for p in sys.argv[1:3])
    work.mkdir(parents=True, exist_ok=True)
    site_b = second_build(site, work)
    with serving(site) as server, Chromium() as b:
        url = server.url + "index.html"
        b.open(url)
        check(b.wait_for("window.firstFrameTime !== undefined", timeout=30) is not None, "no first frame")
        check(worker_ready(b), "the offline worker never took charge of the page")
        time.sleep(0.5)
        installable(b, url)
        check(not b.errors(), f"console errors on a normal load: {b.errors()}")
        check(not failed_responses(b), f"failed requests or logged errors on a normal load: {failed_responses(b)}")
        check(cache_names(b) == [f"nubirateo-{version_of(site)}"], f"caches after one visit: {cache_names(b)}")

        # The network gone.
        server.down = True
        b.send("Network.emulateNetworkConditions", offline=True, latency=0, downloadThroughput=-1,
               uploadThroughput=-1)
        b.evaluate("window.firstFrameTime = undefined, 0")
        b.open(url)
        if check(b.wait_for("window.firstFrameTime !== undefined", timeout=30) is not None,
                 "offline: no title after a reload"):
            b.wait_for("document.getElementById('canvas').getContext('2d').getImageData(250, 280, 1, 1).data[0] == 255",
                       timeout=30)
            check(b.evaluate("document.getElementById('canvas').getContext('2d').getImageData(250, 280, 1, 1).data[0]")
                  == 255, "offline: the title's start button is not there")
            play_to_a_mark(b)

        # Back online, with the second build in the first one's place.
        b.send("Network.emulateNetworkConditions", offline=False, latency=0, downloadThroughput=-1,
               uploadThroughput=-1)
        server.down = False
        server.folder = str(site_b)
        b.open(url)
        check(b.wait_for("window.firstFrameTime !== undefined", timeout=30) is not None, "second build: no title")
        script = page_script(b)
        check(script is not None and (site_b / script).exists(), f"second build: the page runs {script}")
        loaded = b.evaluate("performance.getEntriesByType('resource').map(e => new URL(e.name).pathname.slice(1))")
        strays = [n for n in loaded if n and not (site_b / n).exists()]
        check(not strays, f"second build: files of the first build loaded: {strays}")
        want = [f"nubirateo-{version_of(site_b)}"]
        if not check(b.wait_for(f"caches.keys().then(k => JSON.stringify(k) == '{json.dumps(want)}')", timeout=30),
                     f"second build: caches are {cache_names(b)}, expected {want}"):
            print("the worker:", b.evaluate("navigator.serviceWorker.getRegistration().then(r => JSON.stringify("
                                            "[r.installing, r.waiting, r.active].map(w => w && [w.state])))"))
        check(not b.errors(), f"console errors: {b.errors()}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

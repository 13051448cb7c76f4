#!/usr/bin/python3
"""tests/web/faults.py -- a broken server, a broken cache, a page opened as a file: the page says
what went wrong in Japanese, offers the one thing that helps, and plays once the fault is gone.

usage: faults.py SITE_DIR WORK_DIR

Served by a server of the test's own (browser.Site) that cuts short, changes, slows down or drops
any file:
- Each hashed file broken for good (the program's .wasm and script, the pack and its loader,
  page.js): one line in Japanese naming the file and what happened, the 再読み込み button, no
  canvas, no full-screen button, and no broken copy in the worker's cache. The server is then
  put right and 再読み込み pressed once, or the browser's own reload used: the game plays (the
  hashed files sent as cacheable for a year, as deployed, so the browser's cache holds the
  broken copy).
- The worker alone meeting a broken file (installed while the page already runs): it gives the
  install up and keeps no copy of that file.
- A file broken on its first request only: the page fetches it again and plays, no error line.
- A broken build in the worker's cache (a .wasm cut short, a pack changed, put there as a worker
  of an earlier release would have): the first plain reload plays, and the cache holds the good
  copy again.
- Each file slowed down in turn: the page still starts.
- Memory that cannot be had (the browser's engine allowed less than the program asks for), and
  the page opened as a file: a line saying what to do.
Screenshots of every error screen are kept in WORK_DIR.
"""
import pathlib
import re
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
from browser import Chromium, serving, site_file  # noqa: E402
from checks import check, verdict  # noqa: E402

# What breaks, for good, and what the error line then says besides the file's name.
BROKEN = [
    ("nubirateo.wasm", ("short", 0.5), "途中までしか届きませんでした"),
    ("nubirateo.wasm", ("changed",), "壊れて届きました"),
    ("nubirateo.data", ("short", 0.3), "途中までしか届きませんでした"),
    ("nubirateo.data", ("changed",), "壊れて届きました"),
    ("nubirateo.wasm", ("drop",), "通信を確かめて"),
    ("nubirateo.data", ("status", 500), "サーバーの応答 500"),
    ("nubirateo.js", ("changed",), "壊れて届きました"),
    ("nubirateo-data.js", ("short", 0.5), "途中までしか届きませんでした"),
    ("nubirateo-data.js", ("drop",), "読み込めませんでした"),
    ("page.js", ("status", 404), "読み込めませんでした"),
    ("page.js", ("changed",), "読み込めませんでした"),
]

ERROR_LINE = "(s => s && s.className == 'error' && s.textContent)(document.getElementById('status'))"
SCREEN = """(() => {
  const shown = id => { const e = document.getElementById(id); return !!e && getComputedStyle(e).display != 'none'
                        && !e.hidden && e.getBoundingClientRect().width > 0; };
  return {line: document.getElementById('status').textContent, again: shown('again'),
          againText: document.getElementById('again').textContent, fullscreen: shown('fullscreen'),
          canvas: shown('canvas')};
})()"""
# Every cached copy of a hashed file: [name, bytes].
CACHED = """caches.keys().then(keys => Promise.all(keys.map(k => caches.open(k).then(c => c.keys().then(rs =>
  Promise.all(rs.map(r => c.match(r).then(m => m.arrayBuffer()).then(b => [new URL(r.url).pathname.slice(1), b.byteLength]))))))))
  .then(all => [].concat(...all))"""


def line_of(b):
    return b.evaluate("(s => s && s.textContent)(document.getElementById('status'))")


def started(b, timeout=40):
    return b.wait_for("window.firstFrameTime !== undefined", timeout=timeout) is not None


def japanese_only(line, name):
    """Japanese, with no English from the browser or the runtime (file names and the command to
    serve the page aside)."""
    rest = line.replace(name, "")
    rest = re.sub(r"python3 -m http\.server \d+|http://localhost:\d+/|[0-9]+", "", rest)
    return re.search(r"[\u3040-\u30ff]", line) and not re.search(r"[A-Za-z]{3,}", rest)


def error_screen(b, where, name, words, work, shot_name):
    line = b.wait_for(ERROR_LINE, timeout=40)
    if not check(bool(line), f"{where}: no error line (status {line_of(b)!r})"):
        return False
    screen = b.evaluate(SCREEN)
    print(f"{where}: {line}")
    check(name in line and words in line, f"{where}: the error line {line!r} does not name {name} and {words!r}")
    check(japanese_only(line, name), f"{where}: the error line is not Japanese alone: {line!r}")
    check(screen["again"] and screen["againText"] == "再読み込み", f"{where}: no 再読み込み button ({screen})")
    check(not screen["fullscreen"], f"{where}: the full-screen button shows on the error screen")
    check(not screen["canvas"], f"{where}: the canvas shows on the error screen")
    (work / f"{shot_name}.png").write_bytes(b.screenshot())
    return True


def no_broken_copy(b, site, where):
    # Once the worker's install is over (it may take longer than the page takes to give up).
    if b.evaluate("window.nubirateoPage.started && 'serviceWorker' in navigator"):
        settled = b.wait_for("navigator.serviceWorker.getRegistration().then(r => !r || !r.installing)", timeout=20)
        check(settled, f"{where}: the worker's install did not end")
    for path, size in b.evaluate(CACHED) or []:
        if re.search(r"\.[0-9a-f]{12}\.", path):
            good = (pathlib.Path(site.folder) / path).read_bytes()
            check(size == len(good), f"{where}: the worker keeps {path} at {size} bytes of {len(good)}")


def press_reload(b):
    """再読み込み as a player presses it; true once the new page's game runs."""
    b.evaluate("window.beforeReload = true, document.getElementById('again').click(), 0")
    return b.wait_for("window.beforeReload === undefined && window.firstFrameTime !== undefined", timeout=40)


def broken_for_good(site_dir, work):
    """Each broken file, then the server put right: 再読み込み pressed once plays; so does the
    browser's own reload, even with the broken copy in the browser's cache for a year."""
    for n, (name, fault, words) in enumerate(BROKEN):
        for how in ("再読み込み", "the browser's reload"):
            where = f"{name} {fault[0]}, then {how}"
            with serving(site_dir) as site, Chromium() as b:
                site.immutable = True
                site.faults[name] = fault
                b.open(site.url)
                if not error_screen(b, where, name, words, work, f"error-{n + 1}-{name}-{fault[0]}"):
                    continue
                no_broken_copy(b, site, where)
                site.faults.clear()
                if how == "再読み込み":
                    played = press_reload(b)
                else:
                    b.evaluate("window.beforeReload = true")
                    b.send("Page.reload")
                    played = b.wait_for("window.beforeReload === undefined && window.firstFrameTime !== undefined",
                                        timeout=40)
                check(played, f"{where}: the page did not play once the server was put right "
                              f"(line {line_of(b)!r})")
                check(line_of(b) == "", f"{where}: the line says {line_of(b)!r}")


def broken_once(site_dir):
    for name, fault in (("nubirateo.wasm", ("short", 0.5)), ("nubirateo.data", ("changed",)),
                        ("nubirateo.js", ("short", 0.5)), ("nubirateo-data.js", ("changed",)),
                        ("page.js", ("changed",)), ("page.js", ("status", 404))):
        where = f"{name} {fault[0]} once"
        with serving(site_dir) as site, Chromium() as b:
            site.immutable = True   # the broken copy kept by the browser, as deployed
            site.faults[name] = [fault, 1]
            b.open(site.url)
            check(started(b), f"{where}: the page did not play "
                              f"({line_of(b)!r})")
            check(site.asked.get(name, 0) >= 2, f"{where}: asked for {site.asked.get(name, 0)} times, not again")
            check(b.evaluate("document.getElementById('status').textContent") == "", f"{where}: a line stays")


def broken_cache(site_dir):
    """A build in the worker's cache that is broken: the first reload plays."""
    for name, cut in (("nubirateo.wasm", "b.slice(0, b.byteLength >> 1)"),
                      ("nubirateo.data", "(x => (x[x.length >> 1] ^= 0xff, x.buffer))(new Uint8Array(b))")):
        where = f"{name} broken in the cache"
        with serving(site_dir) as site, Chromium() as b:
            path = site_file(site_dir, name).name
            b.open(site.url)
            check(started(b), f"{where}: no first visit")
            # The worker in charge and its cache full.
            full = b.wait_for(f"navigator.serviceWorker.controller && ({CACHED}).then(c => "
                              f" c.some(([p]) => p == '{path}'))", timeout=30)
            if not check(full, f"{where}: the worker did not cache the build"):
                continue
            b.evaluate(f"""caches.keys().then(k => caches.open(k[0])).then(c => c.match('{path}').then(r => r.arrayBuffer())
                .then(b => c.put('{path}', new Response({cut}))))""")
            kept = dict(b.evaluate(CACHED))
            check(kept.get(path) is not None, f"{where}: the broken copy was not put in the cache")
            b.evaluate("window.beforeReload = true")
            b.open(site.url)
            playing = b.wait_for("window.beforeReload === undefined && window.firstFrameTime !== undefined", timeout=40)
            line = b.evaluate("document.getElementById('status').textContent")
            check(playing and line == "", f"{where}: the first reload did not play (line {line!r})")
            good = (pathlib.Path(site_dir) / path).stat().st_size
            again = b.wait_for(f"({CACHED}).then(c => c.some(([p, n]) => p == '{path}' && n == {good}))", timeout=30)
            check(again, f"{where}: the worker's cache did not get the good copy back: {b.evaluate(CACHED)}")


def worker_keeps_no_broken_copy(site_dir):
    """The worker alone meets the broken file (the page has its good copies and runs): its
    install ends without the build, and its cache holds no copy of that file."""
    for name, fault in (("nubirateo.wasm", ("short", 0.5)), ("nubirateo.data", ("changed",)),
                        ("nubirateo.js", ("changed",))):
        where = f"the worker meeting {name} {fault[0]}"
        with serving(site_dir) as site, Chromium() as b:
            site.faults["sw.js"] = ("status", 404)   # no worker while the page loads
            b.open(site.url)
            check(started(b), f"{where}: no first visit")
            # The page's own attempt to register over before the worker is let in.
            deadline = time.monotonic() + 10
            while site.asked.get("sw.js", 0) == 0 and time.monotonic() < deadline:
                time.sleep(0.05)
            time.sleep(0.3)
            check(b.evaluate("navigator.serviceWorker.getRegistration().then(r => !r)"), f"{where}: a worker came in")
            site.faults = {name: fault}
            state = b.evaluate("""navigator.serviceWorker.register('sw.js').then(r => new Promise(done => {
                const w = r.installing || r.waiting || r.active;
                const end = () => (w.state == 'redundant' || w.state == 'activated') && done(w.state);
                w.addEventListener('statechange', end); end(); }))""")
            check(state == "redundant", f"{where}: the worker's install ended {state!r}, not given up")
            path = site_file(site_dir, name).name
            kept = [p for p, _ in b.evaluate(CACHED) or [] if p == path]
            check(not kept, f"{where}: the worker cached {path}")


def slow(site_dir):
    for name in ("nubirateo.wasm", "nubirateo.data", "nubirateo.js", "nubirateo-data.js", "page.js"):
        with serving(site_dir) as site, Chromium() as b:
            site.faults[name] = ("slow", 1.5)
            b.open(site.url)
            loading = b.wait_for("(s => s && s.textContent.startsWith('読み込み中'))(document.getElementById('status'))",
                                 timeout=10)
            check(loading, f"{name} slow: no loading line while it comes")
            check(started(b), f"{name} slow: the page did not play "
                              f"({line_of(b)!r})")


# The program asks for 128 MB (2048 pages of 64 KiB) at the start; the engine told to give a
# program 1024 pages at most refuses it as a phone with no memory left does.
LITTLE_MEMORY = "--js-flags=--wasm-max-mem-pages=1024"


def memory(site_dir, work):
    with serving(site_dir) as site, Chromium(extra_args=[LITTLE_MEMORY]) as b:
        b.open(site.url)
        line = b.wait_for(ERROR_LINE, timeout=40)
        check(bool(line) and "メモリーが足りない" in line and japanese_only(line, ""), f"memory: error line {line!r}")
        screen = b.evaluate(SCREEN)
        check(screen["again"] and not screen["fullscreen"] and not screen["canvas"], f"memory: the screen {screen}")
        (work / "error-memory.png").write_bytes(b.screenshot())


def as_a_file(site_dir, work):
    with Chromium() as b:
        b.open((pathlib.Path(site_dir) / "index.html").as_uri())
        line = b.wait_for(ERROR_LINE, timeout=20)
        check(bool(line) and "ウェブサーバー" in line and "python3 -m http.server" in line
              and japanese_only(line, ""), f"file://: error line {line!r}")
        screen = b.evaluate(SCREEN)
        check(not screen["again"] and not screen["fullscreen"] and not screen["canvas"], f"file://: the screen {screen}")
        (work / "error-file.png").write_bytes(b.screenshot())


def main():
    site_dir, work = (pathlib.Path(p).resolve() for p in sys.argv[1:3])
    work.mkdir(parents=True, exist_ok=True)
    broken_for_good(site_dir, work)
    broken_once(site_dir)
    broken_cache(site_dir)
    worker_keeps_no_broken_copy(site_dir)
    slow(site_dir)
    memory(site_dir, work)
    as_a_file(site_dir, work)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

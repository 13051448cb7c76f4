#!/usr/bin/python3
"""tests/web/worker_fetch.py -- the offline worker asks the server for the page at every visit, even
when the browser's own cache holds a copy it could still use

usage: worker_fetch.py SITE_DIR WORK_DIR

A copy of the site is served with index.html marked fresh for ten minutes (Cache-Control:
max-age=600), as many static hosts send it. A first visit puts the page in the browser's cache
and installs the worker. Then the server's index.html changes (a new build is published), and
the player comes back (a navigation, as following a link or typing the address): the worker must
go to the server for the page (the server sees the request) and the new page must load. A
worker that let the browser's cache answer would show the old page, naming the old build's files.
"""
import os
import pathlib
import shutil
import sys
import threading
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import browser  # noqa: E402
from browser import Chromium  # noqa: E402
from checks import check, verdict  # noqa: E402

MARK = "<!-- published again -->"


def serve(folder, log):
    """folder on a free port of 127.0.0.1, index.html fresh for ten minutes; each request's path
    and whether it was conditional go to log. Returns (server, base URL)."""
    class Handler(browser._Handler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=str(folder), **kwargs)

        def end_headers(self):
            if self.path.split("?")[0] in ("/", "/index.html"):
                self.send_header("Cache-Control", "max-age=600")
            super().end_headers()

        def do_GET(self):
            log.append((self.path, bool(self.headers.get("If-Modified-Since") or self.headers.get("If-None-Match"))))
            super().do_GET()

    server = browser._Server(("127.0.0.1", 0), Handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server, f"http://127.0.0.1:{server.server_address[1]}/"


def main():
    site, work = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    copy = work / "site"
    shutil.rmtree(copy, ignore_errors=True)
    shutil.copytree(site, copy)
    # Published an hour ago, so that the new build's page is newer than the cached one by the
    # second that Last-Modified counts in.
    hour_ago = time.time() - 3600
    os.utime(copy / "index.html", (hour_ago, hour_ago))
    log = []
    server, url = serve(copy, log)
    try:
        with Chromium() as b:
            b.open(url + "index.html")
            check(b.wait_for("window.firstFrameTime !== undefined", timeout=30), "no first frame on the first visit")
            controlled = b.wait_for("navigator.serviceWorker.controller !== null"
                                    " && navigator.serviceWorker.controller.state === 'activated'", timeout=30)
            if not check(controlled, "the worker never took charge of the page"):
                return verdict()
            # A new build is published: the same page, one comment longer.
            index = copy / "index.html"
            index.write_text(index.read_text(encoding="utf-8").replace("</body>", MARK + "\n</body>"), encoding="utf-8")
            before = len(log)
            b.evaluate("window.firstVisit = true")
            b.send("Page.navigate", url=url + "index.html")
            # The next document's first frame (asked while that document may not exist yet), then
            # which page it is.
            check(b.wait_for("(() => { try { return !window.firstVisit && window.firstFrameTime !== undefined; }"
                             " catch (e) { return false; } })()", timeout=30), "no first frame on the second visit")
            loaded = b.evaluate(f"document.body.innerHTML.includes({MARK!r})")
            asked = [(path, conditional) for path, conditional in log[before:] if path.split("?")[0] in ("/", "/index.html")]
            print(f"the second visit asked the server for the page {len(asked)} time(s): {asked}")
            check(b.evaluate("navigator.serviceWorker.controller !== null"), "the second visit was not the worker's")
            check(asked, "the second visit did not ask the server for the page: the browser's cache answered")
            check(loaded, "the second visit shows the old page, not the one published since")
            check(not b.errors(), f"errors on the page: {b.errors()}")
    finally:
        server.shutdown()
        server.server_close()
    return verdict()


sys.exit(main())

"""tests/web/browser.py -- the page served from 127.0.0.1 and Debian's chromium driven over DevTools.

Used by the web tests. `served(folder)` serves a folder on a free port of 127.0.0.1 only (`serving(folder)` gives the
server itself, whose folder can be swapped for another build's and which can be stopped);
A served site can also be made to misbehave per file (`Site.faults`: cut short, changed,
slowed down, dropped, or answered with an error status), as a broken server or network would.
`Chromium` starts a headless browser with a private profile and talks to one tab through the
DevTools protocol (a websocket from python3-websocket), with the input calls a player makes.
"""
import base64
import contextlib
import http.server
import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import threading
import time

import websocket

CHROMIUM = "/usr/bin/chromium"


class _Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript", ".data": "application/octet-stream",
                      ".webmanifest": "application/manifest+json", ".svg": "image/svg+xml"}

    def log_message(self, *args):
        pass


class _Server(http.server.ThreadingHTTPServer):
    def handle_error(self, request, client_address):
        pass   # a browser that drops a request half-way (a reload, a closed tab) is no fault here


def logical_name(path):
    """The name a published file stands for: nubirateo.wasm for /nubirateo.0123456789ab.wasm."""
    name = path.split("?", 1)[0].rsplit("/", 1)[-1]
    return re.sub(r"\.[0-9a-f]{12}\.", ".", name)


class Site:
    """A folder served on a free port of 127.0.0.1; `folder` may be changed between requests.

    `faults` maps a file's logical name (page.js, nubirateo.wasm, ...) to what goes wrong with it:
    ("short", share) sends only that share of it, with status 200, as a server cut off half-way;
    ("changed",) flips bytes in its middle, same length; ("slow", seconds) waits that long first;
    ("drop",) closes the connection without an answer; ("status", code) answers with that error.
    A fault given as [fault, count] holds for the next `count` requests of the file only.
    `asked` counts the requests of each logical name. With `immutable` set, files with a hash
    in their names are sent as web/nginx.conf sends them, to be cached for a year unasked."""

    def __init__(self, folder):
        self.folder = str(folder)
        self.faults = {}
        self.asked = {}
        self.immutable = False
        self.lock = threading.Lock()
        site = self

        class Handler(_Handler):
            def __init__(self, *args, **kwargs):
                super().__init__(*args, directory=site.folder, **kwargs)

            def handle(self):
                if not site.down:
                    super().handle()

            def send_response(self, code, message=None):
                super().send_response(code, message)
                # Successes only: an error is never kept (as nginx adds the header without "always").
                if site.immutable and code == 200 and re.search(r"\.[0-9a-f]{12}\.[a-z]+$", self.path.split("?", 1)[0]):
                    self.send_header("Cache-Control", "public, max-age=31536000, immutable")

            def do_GET(self):
                fault = site._fault(logical_name(self.path))
                if fault is None:
                    return super().do_GET()
                if fault[0] == "slow":
                    time.sleep(fault[1])
                    return super().do_GET()
                if fault[0] == "drop":
                    self.close_connection = True
                    return None
                if fault[0] == "status":
                    self.send_error(fault[1])
                    return None
                path = pathlib.Path(self.translate_path(self.path))
                data = path.read_bytes()
                if fault[0] == "short":
                    data = data[:int(len(data) * fault[1])]
                elif fault[0] == "changed":
                    middle = len(data) // 2
                    data = data[:middle] + bytes(b ^ 0x5a for b in data[middle:middle + 64]) + data[middle + 64:]
                self.send_response(200)
                self.send_header("Content-Type", self.guess_type(str(path)))
                self.send_header("Content-Length", str(len(data)))
                self.end_headers()
                self.wfile.write(data)
                return None

        self.server = _Server(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)
        self.thread.start()
        self.running = True
        self.down = False   # set: every request is dropped unanswered, as with the network gone

    def _fault(self, name):
        with self.lock:
            self.asked[name] = self.asked.get(name, 0) + 1
            fault = self.faults.get(name)
            if isinstance(fault, list):
                fault, left = fault
                if left <= 1:
                    del self.faults[name]
                else:
                    self.faults[name] = [fault, left - 1]
            return fault

    def stop(self):
        """The network gone: nothing answers on the port any more."""
        if self.running:
            self.server.shutdown()
            self.server.server_close()
            self.running = False


@contextlib.contextmanager
def serving(folder):
    site = Site(folder)
    try:
        yield site
    finally:
        site.stop()


@contextlib.contextmanager
def served(folder):
    """Yields the page's base URL while `folder` is served on 127.0.0.1."""
    with serving(folder) as site:
        yield site.url


# Where the three pictures of a stage lie on the screen (client coordinates): left edges, top, size.
PICTURE_X = [15, 225, 435]   # left, centre, right
PICTURE_Y = 130
PICTURE_SIZE = 190


def mark_boxes(x, y, half=15):
    """The same spot as client point (x, y) in each of the three pictures, as (left, top) of a box
    2 * half wide around it: where a find there is marked in all three."""
    inside = next(left for left in PICTURE_X if left <= x < left + PICTURE_SIZE)
    return [(left + x - inside - half, y - half) for left in PICTURE_X]


def site_file(folder, name):
    """The file a logical name (nubirateo.wasm) was published under in a site folder."""
    stem, ext = name.rsplit(".", 1)
    pattern = re.compile(re.escape(stem) + r"\.[0-9a-f]{12}\." + re.escape(ext))
    found = [p for p in pathlib.Path(folder).iterdir() if pattern.fullmatch(p.name)]
    if len(found) != 1:
        raise RuntimeError(f"{folder}: {len(found)} files published for {name}")
    return found[0]


def end_process(process, grace=0):
    """Ends a browser: `grace` seconds to quit by itself, then terminate, then kill."""
    if process.poll() is not None:
        return
    with contextlib.suppress(subprocess.TimeoutExpired):
        process.wait(grace)
        return
    process.terminate()
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


class Chromium:
    """One headless chromium with one tab; events of the tab are kept for `console` and errors."""

    # A viewport in which the canvas is shown at 640 x 480 exactly, one canvas pixel a game pixel,
    # so that tests can read the game's pixels off the canvas.
    def __init__(self, width=660, height=500, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix="nubirateo-chromium-")
        args = [CHROMIUM, "--headless=new", "--no-sandbox", "--disable-gpu", "--no-first-run",
                "--no-default-browser-check", "--disable-extensions", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--mute-audio",
                # Timers of a page that is not in front are not slowed down in a test.
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
                f"--window-size={width},{height}", f"--user-data-dir={self.profile}",
                "--remote-debugging-address=127.0.0.1", "--remote-debugging-port=0", *extra_args, "about:blank"]
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.ws = None
        try:
            self._connect(width, height)
        except Exception:
            self.close()   # never leave a browser behind
            raise

    def _connect(self, width, height):
        port_file = pathlib.Path(self.profile) / "DevToolsActivePort"
        deadline = time.monotonic() + 30
        while not port_file.exists() or len(port_file.read_text().split()) < 2:
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("chromium did not start")
            time.sleep(0.05)
        port, path = port_file.read_text().split()[:2]
        self.ws = websocket.create_connection(f"ws://127.0.0.1:{port}{path}", timeout=60,
                                              suppress_origin=True)
        self.next_id = 0
        self.events = []
        target = self.call("Target.createTarget", url="about:blank")["targetId"]
        self.session = self.call("Target.attachToTarget", targetId=target, flatten=True)["sessionId"]
        for domain in ("Page", "Runtime", "Log", "Network"):
            self.send(f"{domain}.enable")
        self.resize(width, height)

    # ---- protocol ----------------------------------------------------------------------------
    def call(self, method, session=None, **params):
        self.next_id += 1
        message = {"id": self.next_id, "method": method, "params": params}
        if session:
            message["sessionId"] = session
        self.ws.send(json.dumps(message))
        while True:
            reply = json.loads(self.ws.recv())
            if reply.get("id") == self.next_id:
                if "error" in reply:
                    raise RuntimeError(f"{method}: {reply['error']}")
                return reply.get("result", {})
            self.events.append(reply)

    def send(self, method, **params):
        return self.call(method, session=self.session, **params)

    def evaluate(self, expression):
        result = self.send("Runtime.evaluate", expression=expression, returnByValue=True, awaitPromise=True)
        if "exceptionDetails" in result:
            raise RuntimeError(f"{expression}: {result['exceptionDetails']}")
        return result["result"].get("value")

    def errors(self):
        """Console errors and uncaught exceptions seen so far."""
        out = []
        for e in self.events:
            if e.get("method") == "Runtime.exceptionThrown":
                out.append(e["params"]["exceptionDetails"].get("text", "exception"))
            elif e.get("method") == "Runtime.consoleAPICalled" and e["params"]["type"] == "error":
                out.append(" ".join(str(a.get("value", "")) for a in e["params"]["args"]))
        return out

    def requests(self):
        """The URLs the tab has asked for so far."""
        return [e["params"]["request"]["url"] for e in self.events if e.get("method") == "Network.requestWillBeSent"]

    def resize(self, width, height, ratio=1, mobile=False):
        self.send("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=ratio,
                  mobile=mobile)

    # ---- the page ------------------------------------------------------------------------------
    def open(self, url, before_load=None):
        if before_load:
            self.send("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.send("Page.navigate", url=url)

    def wait_for(self, expression, timeout=20.0, interval=0.02):
        """Polls a JavaScript expression until it is truthy; returns its value or None."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.evaluate(expression)
            if value:
                return value
            time.sleep(interval)
        return None

    def canvas_box(self):
        return self.evaluate("(() => { const r = document.getElementById('canvas').getBoundingClientRect();"
                             " return [r.left, r.top, r.width, r.height]; })()")

    def _page_point(self, x, y):
        left, top, width, height = self.canvas_box()
        scale = width / 640.0
        # The middle of the client pixel, so that any whole scale lands on it.
        return left + (x + 0.5) * scale, top + (y + 0.5) * height / 480.0

    def move(self, x, y):
        px, py = self._page_point(x, y)
        self.send("Input.dispatchMouseEvent", type="mouseMoved", x=px, y=py, button="none")

    def press(self, x, y, hold=0.15, after=0.1):
        """One left press held as a person holds it, at client (x, y); returns the press time."""
        self.move(x, y)
        px, py = self._page_point(x, y)
        at = time.monotonic()
        self.send("Input.dispatchMouseEvent", type="mousePressed", x=px, y=py, button="left", buttons=1,
                  clickCount=1)
        time.sleep(hold)
        self.send("Input.dispatchMouseEvent", type="mouseReleased", x=px, y=py, button="left", buttons=0,
                  clickCount=1)
        time.sleep(after)
        return at

    def key(self, code, key, vk, hold=0.1):
        for kind in ("keyDown", "keyUp"):
            self.send("Input.dispatchKeyEvent", type=kind, code=code, key=key, windowsVirtualKeyCode=vk,
                      nativeVirtualKeyCode=vk)
            if kind == "keyDown":
                time.sleep(hold)

    def canvas_png(self):
        """The game's 640 x 480 frame, exactly as the program put it on the canvas, as PNG bytes: one
        canvas pixel of each block when the canvas is drawn at a larger whole factor."""
        url = self.evaluate("""(() => {
            const c = document.getElementById('canvas'), n = c.width / 640;
            if (n == 1) return c.toDataURL('image/png');
            const all = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            const out = document.createElement('canvas'); out.width = 640; out.height = 480;
            const frame = out.getContext('2d').createImageData(640, 480);
            for (let y = 0; y < 480; ++y) for (let x = 0; x < 640; ++x)
              for (let k = 0; k < 4; ++k) frame.data[(y * 640 + x) * 4 + k] = all[(y * n * c.width + x * n) * 4 + k];
            out.getContext('2d').putImageData(frame, 0, 0);
            return out.toDataURL('image/png'); })()""")
        return base64.b64decode(url.split(",", 1)[1])

    def game_pixel(self, x, y):
        """The game's pixel (x, y) as the canvas holds it, whatever factor it is drawn at."""
        return tuple(self.evaluate(
            f"(() => {{ const c = document.getElementById('canvas'), n = c.width / 640;"
            f" return Array.from(c.getContext('2d').getImageData({x} * n, {y} * n, 1, 1).data).slice(0, 3); }})()"))

    def screenshot(self):
        """What the tab shows, as PNG bytes."""
        return base64.b64decode(self.send("Page.captureScreenshot", format="png")["data"])

    def cpu_seconds(self):
        """Processor time used so far by the browser and all its processes (user + system)."""
        ticks = os.sysconf("SC_CLK_TCK")
        children, cpu = {}, {}
        for entry in pathlib.Path("/proc").iterdir():
            if not entry.name.isdigit():
                continue
            try:
                stat = (entry / "stat").read_text()
            except OSError:
                continue
            fields = stat[stat.rindex(")") + 2:].split()
            children.setdefault(int(fields[1]), []).append(int(entry.name))
            cpu[int(entry.name)] = (int(fields[11]) + int(fields[12])) / ticks
        total, todo = 0.0, [self.process.pid]
        while todo:
            pid = todo.pop()
            total += cpu.get(pid, 0.0)
            todo.extend(children.get(pid, []))
        return total

    def cpu_share(self, seconds):
        """The browser's share of one core over the next `seconds`, in percent."""
        c0, t0 = self.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        return 100 * (self.cpu_seconds() - c0) / (time.monotonic() - t0)

    def close(self):
        if self.ws is not None:
            with contextlib.suppress(Exception):
                self.ws.close()
        end_process(self.process)
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

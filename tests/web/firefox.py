#!/usr/bin/python3
"""tests/web/firefox.py -- the page in Debian's firefox-esr, headless, over its Marionette protocol.

usage: firefox.py SITE_DIR WORK_DIR

A small Marionette client of our own (length-prefixed JSON over a TCP socket on 127.0.0.1): the
title shows, スタート starts stage 1, a find marks its box in all three pictures, Escape ends
the page with window.gameExitCode 0. The profile is private and points every Mozilla service at
nothing, so the browser sends no traffic off this machine.
"""
import contextlib
import json
import pathlib
import shutil
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import end_process, mark_boxes, served  # noqa: E402
from checks import check, verdict  # noqa: E402
from stage_table import button_point, stage_clicks  # noqa: E402

FIREFOX = "/usr/bin/firefox-esr"
PREFS = {
    "marionette.port": 0,
    "browser.shell.checkDefaultBrowser": False,
    "browser.startup.homepage_override.mstone": "ignore",
    "browser.startup.page": 0,
    "app.update.disabledForTesting": True,
    "app.normandy.enabled": False,
    "datareporting.policy.dataSubmissionEnabled": False,
    "datareporting.healthreport.uploadEnabled": False,
    "toolkit.telemetry.enabled": False,
    "network.captive-portal-service.enabled": False,
    "network.connectivity-service.enabled": False,
    "network.dns.disablePrefetch": True,
    "network.prefetch-next": False,
    "browser.safebrowsing.malware.enabled": False,
    "browser.safebrowsing.phishing.enabled": False,
    "browser.safebrowsing.downloads.enabled": False,
    "extensions.update.enabled": False,
    "extensions.getAddons.cache.enabled": False,
    "services.settings.server": "http://127.0.0.1:9/",
    "browser.region.network.url": "",
    "media.gmp-manager.url": "",
    "network.proxy.type": 0,
}


class Marionette:
    def __init__(self):
        self.profile = pathlib.Path(tempfile.mkdtemp(prefix="nubirateo-firefox-"))
        with open(self.profile / "user.js", "w") as f:
            for key, value in PREFS.items():
                f.write(f"user_pref({json.dumps(key)}, {json.dumps(value)});\n")
        self.process = subprocess.Popen([FIREFOX, "--headless", "--marionette", "--no-remote", "--new-instance",
                                         "--profile", str(self.profile), "about:blank"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.sock = None
        self.next_id = 0
        try:
            self._connect()
        except Exception:
            self.close()
            raise

    def _connect(self):
        port_file = self.profile / "MarionetteActivePort"
        deadline = time.monotonic() + 60
        while not port_file.exists() or not port_file.read_text().strip():
            if time.monotonic() > deadline or self.process.poll() is not None:
                raise RuntimeError("firefox did not start Marionette")
            time.sleep(0.1)
        port = int(port_file.read_text().strip())
        self.sock = socket.create_connection(("127.0.0.1", port), timeout=60)
        self.buffer = b""
        hello = self._receive()
        if hello.get("marionetteProtocol") != 3:
            raise RuntimeError(f"unexpected Marionette greeting {hello}")
        self.call("WebDriver:NewSession", capabilities={"alwaysMatch": {"pageLoadStrategy": "normal"}})

    def _receive(self):
        while b":" not in self.buffer:
            self.buffer += self._read()
        length, rest = self.buffer.split(b":", 1)
        while len(rest) < int(length):
            rest += self._read()
        message, self.buffer = rest[:int(length)], rest[int(length):]
        return json.loads(message)

    def _read(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise RuntimeError("Marionette closed the connection")
        return chunk

    def call(self, command, **params):
        self.next_id += 1
        data = json.dumps([0, self.next_id, command, params]).encode()
        self.sock.sendall(str(len(data)).encode() + b":" + data)
        while True:
            reply = self._receive()
            if reply[0] == 1 and reply[1] == self.next_id:
                if reply[2]:
                    raise RuntimeError(f"{command}: {reply[2]}")
                return reply[3]

    def script(self, body):
        return self.call("WebDriver:ExecuteScript", script=body, args=[]).get("value")

    def wait_for(self, expression, timeout=20.0):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            value = self.script(f"return {expression};")
            if value:
                return value
            time.sleep(0.05)
        return None

    def page_point(self, x, y):
        box = self.script("const r = document.getElementById('canvas').getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height];")
        return round(box[0] + (x + 0.5) * box[2] / 640), round(box[1] + (y + 0.5) * box[3] / 480)

    def click(self, x, y, hold_ms=150):
        px, py = self.page_point(x, y)
        self.call("WebDriver:PerformActions", actions=[{
            "type": "pointer", "id": "mouse", "parameters": {"pointerType": "mouse"},
            "actions": [{"type": "pointerMove", "x": px, "y": py, "origin": "viewport", "duration": 0},
                        {"type": "pointerDown", "button": 0}, {"type": "pause", "duration": hold_ms},
                        {"type": "pointerUp", "button": 0}]}])
        self.call("WebDriver:ReleaseActions")
        time.sleep(0.1)

    def key(self, value, hold_ms=100):
        self.call("WebDriver:PerformActions", actions=[{
            "type": "key", "id": "keyboard",
            "actions": [{"type": "keyDown", "value": value}, {"type": "pause", "duration": hold_ms},
                        {"type": "keyUp", "value": value}]}])
        self.call("WebDriver:ReleaseActions")

    def close(self):
        if self.sock is not None:
            with contextlib.suppress(Exception):
                self.call("Marionette:Quit", flags=["eForceQuit"])
            with contextlib.suppress(Exception):
                self.sock.close()
        end_process(self.process, grace=15)   # after Quit it goes by itself
        shutil.rmtree(self.profile, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


PIXEL = ("const c = document.getElementById('canvas'), n = c.width / 640;"
         " return Array.from(c.getContext('2d').getImageData({x} * n, {y} * n, 1, 1).data).slice(0, 3);")
REGION = ("const c = document.getElementById('canvas'), n = c.width / 640;"
          " return Array.from(c.getContext('2d').getImageData({x} * n, {y} * n, 30 * n, 30 * n).data).join();")


def main():
    site, work = (pathlib.Path(p).resolve() for p in sys.argv[1:3])
    work.mkdir(parents=True, exist_ok=True)
    with served(site) as url, Marionette() as ff:
        ff.call("WebDriver:SetWindowRect", width=1024, height=768)
        ff.call("WebDriver:Navigate", url=url + "index.html")
        if not check(ff.wait_for("window.firstFrameTime !== undefined", timeout=60), "no first frame"):
            return 1
        time.sleep(0.5)
        check(ff.script("return document.title;") == "ヌビラテオ", "the tab's title is not the window's")
        check(ff.script(PIXEL.format(x=250, y=280)) == [255, 255, 255], "title: no start button frame")
        ff.click(*button_point("start"))
        started = ff.wait_for("(() => { const c = document.getElementById('canvas'), n = c.width / 640;"
                              " return c.getContext('2d').getImageData(250 * n, 30 * n, 200 * n, 30 * n).data"
                              ".some(v => v == 255); })()", timeout=10)
        check(started, "スタート did not start stage 1")
        time.sleep(0.5)
        # Stage 1's first difference: its 済 appears in all three pictures.
        find = stage_clicks()[0][0]
        boxes = mark_boxes(*find)
        before = [ff.script(REGION.format(x=x, y=y)) for x, y in boxes]
        ff.click(*find)
        time.sleep(0.5)
        after = [ff.script(REGION.format(x=x, y=y)) for x, y in boxes]
        check(all(p != q for p, q in zip(before, after)), "the find was not marked in all three pictures")
        ff.key("\ue00c")   # Escape
        code = ff.wait_for("window.gameExitCode !== undefined && String(window.gameExitCode)", timeout=20)
        check(code == "0", f"after Escape window.gameExitCode is {code!r}, expected 0")
        line = ff.script("return document.getElementById('status').textContent;")
        check("終了" in (line or ""), f"the page does not say the game has ended: {line!r}")
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""tests/web/nginx_site.py -- the site deployed with web/nginx.conf on Debian's nginx, and played.

usage: nginx_site.py SITE_DIR

nginx runs as an unprivileged process of the test's own on 127.0.0.1 (tests/web/nginx_server.py),
with the server block changed in its `listen` and `root` lines only. Then:
- every file of the site: its type, its bytes, the .gz copy sent when asked for (and only where
  there is one), `Vary: Accept-Encoding` with it; hashed names cached for a year as immutable, the
  page, the worker and the rest revalidated (no-cache), and a revalidation answered 304;
- on every answer, errors included: the page's own content security policy with frame-ancestors,
  X-Content-Type-Options, Referrer-Policy, Cross-Origin-Opener-Policy;
- in Chromium: the game plays to a find, the worker takes charge, the manifest parses and the
  page is installable, and nothing is refused or fails on the way.
"""
import difflib
import gzip
import pathlib
import re
import sys
import urllib.error
import urllib.request

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent / "lib"))
from browser import Chromium  # noqa: E402
from checks import check, verdict  # noqa: E402
from nginx_server import SERVER_BLOCK, deployed_block, nginx_serving  # noqa: E402
from offline import failed_responses, installable, play_to_a_mark  # noqa: E402

TYPES = {".html": "text/html; charset=utf-8", ".js": "application/javascript; charset=utf-8",
         ".wasm": "application/wasm", ".data": "application/octet-stream",
         ".webmanifest": "application/manifest+json; charset=utf-8", ".png": "image/png",
         ".svg": "image/svg+xml; charset=utf-8", ".txt": "text/plain; charset=utf-8"}
HASHED = re.compile(r".*\.[0-9a-f]{12}\.(js|wasm|data)$")
IMMUTABLE = "public, max-age=31536000, immutable"
SECURITY = {"X-Content-Type-Options": "nosniff", "Referrer-Policy": "no-referrer",
            "Cross-Origin-Opener-Policy": "same-origin"}


def get(url, headers=None):
    request = urllib.request.Request(url, headers=headers or {})
    try:
        with urllib.request.urlopen(request, timeout=10) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


def policy(text):
    """A content security policy as {directive: value}."""
    return {part.split()[0]: " ".join(part.split()[1:]) for part in text.split(";") if part.strip()}


def secured(headers, where, page_policy):
    for name, value in SECURITY.items():
        check(headers.get(name) == value, f"{where}: {name} is {headers.get(name)!r}, not {value!r}")
    sent = policy(headers.get("Content-Security-Policy", ""))
    check(sent.get("frame-ancestors") == "'none'", f"{where}: the policy sent has frame-ancestors {sent.get('frame-ancestors')!r}")
    # The header carries the page's own policy, to the letter, and only adds to it.
    differ = {k: (v, sent.get(k)) for k, v in page_policy.items() if sent.get(k) != v}
    check(not differ, f"{where}: the policy sent differs from the page's: {differ}")


def only_root_and_listen_changed():
    original = SERVER_BLOCK.read_text(encoding="utf-8").splitlines()
    deployed = deployed_block(8080, "/somewhere/else").splitlines()
    changed = [line for line in difflib.unified_diff(original, deployed, lineterm="", n=0)
               if line[:1] in "+-" and not line.startswith(("+++", "---"))]
    check(len(changed) == 4 and all(re.match(r"[+-]\s*(listen|root) ", line) for line in changed),
          f"deploying changes more than the listen and root lines: {changed}")


def headers_of_every_file(site, url):
    index = (site / "index.html").read_text(encoding="utf-8")
    meta = re.search(r'http-equiv="Content-Security-Policy" content="([^"]*)"', index)
    page_policy = policy(meta.group(1)) if meta else {}
    check(bool(page_policy), "the page has no content security policy of its own")
    names = sorted(p.name for p in site.iterdir() if p.suffix != ".gz")
    for name in names + [""]:
        where = name or "/"
        plain = (site / (name or "index.html")).read_bytes()
        has_gz = (site / ((name or "index.html") + ".gz")).exists()
        status, headers, body = get(url + name, {"Accept-Encoding": "gzip"})
        if not check(status == 200, f"{where}: status {status}"):
            continue
        want_type = TYPES[pathlib.Path(name or "index.html").suffix]
        check(headers.get("Content-Type") == want_type, f"{where}: Content-Type {headers.get('Content-Type')!r}, not {want_type!r}")
        encoding = headers.get("Content-Encoding")
        check((encoding == "gzip") == has_gz, f"{where}: Content-Encoding {encoding!r} with{'' if has_gz else 'out'} a .gz")
        check((gzip.decompress(body) if encoding == "gzip" else body) == plain, f"{where}: the bytes sent differ from the file")
        if has_gz:
            check("Accept-Encoding" in (headers.get("Vary") or ""), f"{where}: no Vary: Accept-Encoding")
        _, _, unasked = get(url + name)
        check(unasked == plain, f"{where}: sent without gzip, the bytes differ from the file")
        want_cache = IMMUTABLE if HASHED.match(name) else "no-cache"
        check(headers.get("Cache-Control") == want_cache, f"{where}: Cache-Control {headers.get('Cache-Control')!r}, not {want_cache!r}")
        secured(headers, where, page_policy)
        etag = headers.get("ETag")
        if check(bool(etag), f"{where}: no ETag to revalidate with"):
            again, headers304, _ = get(url + name, {"Accept-Encoding": "gzip", "If-None-Match": etag})
            check(again == 304, f"{where}: revalidation answered {again}")
            check(headers304.get("Cache-Control") == want_cache, f"{where}: the 304 says Cache-Control {headers304.get('Cache-Control')!r}")
            secured(headers304, f"{where} (304)", page_policy)
    status, headers, _ = get(url + "no-such-file.js")
    check(status == 404, f"a missing file: status {status}")
    secured(headers, "a missing file", page_policy)
    # A hashed name not there (yet: a deploy half done) is not kept for a year.
    status, headers, _ = get(url + "page.0123456789ab.js")
    check(status == 404 and "immutable" not in (headers.get("Cache-Control") or ""),
          f"a missing hashed file: status {status}, Cache-Control {headers.get('Cache-Control')!r}")
    secured(headers, "a missing hashed file", page_policy)
    print(f"nginx: {len(names)} files and / checked, {sum(1 for n in names if (site / (n + '.gz')).exists())} with a .gz")


def played(url):
    with Chromium() as b:
        b.open(url)
        if not check(b.wait_for("window.firstFrameTime !== undefined", timeout=40) is not None, "nginx: no first frame"):
            print("status:", b.evaluate("document.getElementById('status').textContent"))
            return
        check(b.wait_for("navigator.serviceWorker.controller !== null", timeout=30) is not None,
              "nginx: the offline worker never took charge")
        installable(b, url)
        play_to_a_mark(b)
        check(not b.errors(), f"nginx: console errors: {b.errors()}")
        check(not failed_responses(b), f"nginx: failed or refused: {failed_responses(b)}")


def main():
    site = pathlib.Path(sys.argv[1]).resolve()
    only_root_and_listen_changed()
    with nginx_serving(site) as url:
        headers_of_every_file(site, url)
        played(url)
    return verdict()


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""cmake/assemble_site.py -- puts the web site together: what the page loads, and nothing else.

usage: assemble_site.py SITE_DIR STAGE_DIR WEB_DIR LICENCE ICON...

Takes the program (nubirateo.js, nubirateo.wasm) and the pack (nubirateo.data, nubirateo-data.js)
from STAGE_DIR, and index.html, watch.js, page.js, sw.js and manifest.webmanifest from WEB_DIR.
The program, data and script files get their content's hash in their names, so that a browser
can never meet one build's script with another's program; page.js learns those names with each
file's SHA-256 and size (it checks what it loads), index.html names page.js with its SHA-256
(integrity), the offline worker sw.js gets
the list of files, the digests it checks before it caches and a version made of them, the
manifest its icons. Every file gets a `gzip -9n` copy beside it for static hosts that serve
them, where that copy is smaller.
The output depends on the inputs only (no dates, no names of folders, no random numbers), so two
builds compare equal.
"""
import base64
import hashlib
import json
import pathlib
import re
import shutil
import subprocess
import sys

# Files whose names carry their content's hash, in the order they can be named: the pack's
# loader and the program are named by page.js, so page.js is hashed last.
HASHED_FROM_STAGE = ["nubirateo.wasm", "nubirateo.data", "nubirateo-data.js", "nubirateo.js"]


def digest(data):
    return hashlib.sha256(data).hexdigest()


def integrity(data):
    """SHA-256 as base64, as a script's integrity attribute and crypto.subtle's digest give it."""
    return base64.b64encode(hashlib.sha256(data).digest()).decode("ascii")


def hashed_name(name, data):
    stem, ext = name.rsplit(".", 1)
    return f"{stem}.{digest(data)[:12]}.{ext}"


def substitute(text, old, new, where):
    if text.count(old) != 1:
        sys.exit(f"assemble_site: {where} does not hold {old!r} exactly once")
    return text.replace(old, new)


def icon_entry(path):
    match = re.fullmatch(r"icon-(\d+)\.png", path.name)
    if match:
        size = match.group(1)
        return {"src": path.name, "sizes": f"{size}x{size}", "type": "image/png", "purpose": "any"}
    if path.suffix == ".svg":
        return {"src": path.name, "sizes": "any", "type": "image/svg+xml", "purpose": "any"}
    sys.exit(f"assemble_site: {path.name} is not an icon-N.png or an .svg")


def pack_loader(data, stage, pack):
    """The pack's loader without what would differ between two builds of the same pack: the
    packager writes the folder it was run in and a random UUID (which names the pack only in a
    browser-side cache this page does not use) into it. The folder goes; the UUID becomes one
    made from the pack's own digest."""
    text = data.decode("utf-8")
    text = text.replace(str(stage.resolve()) + "/", "")
    h = digest(pack)
    made = f"{h[0:8]}-{h[8:12]}-{h[12:16]}-{h[16:20]}-{h[20:32]}"
    text, count = re.subn(r'"package_uuid": *"[0-9a-f-]+"', f'"package_uuid": "{made}"', text)
    if count != 1:
        sys.exit("assemble_site: the pack's loader does not name one package_uuid")
    return text.encode("utf-8")


def empty_site(site):
    """Clears the site folder of an earlier build; refuses a folder with folders in it, which
    would be some other folder than the site."""
    site.mkdir(parents=True, exist_ok=True)
    entries = list(site.iterdir())
    folders = [e for e in entries if e.is_dir() and not e.is_symlink()]
    if folders:
        sys.exit(f"assemble_site: {site} holds folders ({folders[0].name}): not a site folder")
    for e in entries:
        e.unlink()


def main():
    site, stage, web, licence = (pathlib.Path(p) for p in sys.argv[1:5])
    icons = sorted((pathlib.Path(p) for p in sys.argv[5:]), key=lambda p: p.name)
    files = {}   # name in the site -> bytes
    names = {}   # logical name -> name in the site
    for name in HASHED_FROM_STAGE:
        data = (stage / name).read_bytes()
        if name == "nubirateo-data.js":
            data = pack_loader(data, stage, (stage / "nubirateo.data").read_bytes())
        names[name] = hashed_name(name, data)
        files[names[name]] = data

    checked = {name: [names[name], integrity(files[names[name]]), len(files[names[name]])] for name in names}
    page = (web / "page.js").read_text(encoding="utf-8")
    page = substitute(page, "var FILES = {};", "var FILES = " + json.dumps(checked, sort_keys=True) + ";", "page.js")
    page_bytes = page.encode("utf-8")
    names["page.js"] = hashed_name("page.js", page_bytes)
    files[names["page.js"]] = page_bytes

    index = (web / "index.html").read_text(encoding="utf-8")
    index = substitute(index, '<script src="page.js"',
                       f'<script src="{names["page.js"]}" integrity="sha256-{integrity(page_bytes)}"', "index.html")
    files["index.html"] = index.encode("utf-8")
    # The watch keeps its name, as the page does, and is asked for afresh with it: it must run
    # where nothing else can, a page opened as a file included (which no integrity check passes).
    files["watch.js"] = (web / "watch.js").read_bytes()

    manifest = json.loads((web / "manifest.webmanifest").read_text(encoding="utf-8"))
    manifest["icons"] = [icon_entry(p) for p in icons]
    files["manifest.webmanifest"] = (json.dumps(manifest, ensure_ascii=False, indent=2) + "\n").encode("utf-8")
    for icon in icons:
        files[icon.name] = icon.read_bytes()
    # Not loaded by the page, but the fonts inside the pack may only go out with it.
    files[licence.name] = licence.read_bytes()

    cached = sorted(files)
    version = digest("".join(f"{n}:{digest(files[n])}\n" for n in cached).encode())[:16]
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = substitute(worker, "var VERSION = 'unassembled';", f"var VERSION = '{version}';", "sw.js")
    worker = substitute(worker, "var FILES = [];", "var FILES = " + json.dumps(cached) + ";", "sw.js")
    digests = {names[name]: integrity(files[names[name]]) for name in sorted(names)}
    worker = substitute(worker, "var DIGESTS = {};", "var DIGESTS = " + json.dumps(digests, sort_keys=True) + ";",
                        "sw.js")
    files["sw.js"] = worker.encode("utf-8")

    empty_site(site)
    squeezed = 0
    for name, data in sorted(files.items()):
        (site / name).write_bytes(data)
        # A copy a static host may send instead: only where it saves bytes (PNGs are compressed
        # already, and their gzip copies came out larger).
        packed = subprocess.run(["gzip", "-9nc", str(site / name)], check=True, capture_output=True).stdout
        if len(packed) < len(data):
            (site / (name + ".gz")).write_bytes(packed)
            squeezed += 1
    print(f"assemble_site: {len(files)} files ({squeezed} with a .gz), version {version}, in {site}")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""cmake/assemble_site.py -- puts the web site together: what the page loads, and nothing else.

usage: assemble_site.py SITE_DIR STAGE_DIR WEB_DIR LICENCE NOTE ICON...

Takes the program (nubirateo.js, nubirateo.wasm) and the pack (nubirateo.data, nubirateo-data.js)
from STAGE_DIR, and index.html, page.js, sw.js and manifest.webmanifest from WEB_DIR. The
program, data and script files get their content's hash in their names, so that a browser can
never meet one build's script with another's program; page.js learns those names, index.html
names page.js, the offline worker sw.js gets the list of files and a version made of them, the
manifest its icons. The fonts' LICENCE and the NOTE on how they differ from the originals go in
as they are. Every file gets a `gzip -9n` copy beside it for static hosts that serve them.
The output depends on the inputs only (no dates, no names of folders, no random numbers), so two
builds compare equal.
"""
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
    site, stage, web, licence, note = (pathlib.Path(p) for p in sys.argv[1:6])
    icons = sorted((pathlib.Path(p) for p in sys.argv[6:]), key=lambda p: p.name)
    files = {}   # name in the site -> bytes
    names = {}   # logical name -> name in the site
    for name in HASHED_FROM_STAGE:
        data = (stage / name).read_bytes()
        if name == "nubirateo-data.js":
            data = pack_loader(data, stage, (stage / "nubirateo.data").read_bytes())
        names[name] = hashed_name(name, data)
        files[names[name]] = data

    page = (web / "page.js").read_text(encoding="utf-8")
    page = substitute(page, "var FILES = {};", "var FILES = " + json.dumps(names, sort_keys=True) + ";", "page.js")
    page_bytes = page.encode("utf-8")
    names["page.js"] = hashed_name("page.js", page_bytes)
    files[names["page.js"]] = page_bytes

    index = (web / "index.html").read_text(encoding="utf-8")
    index = substitute(index, '<script src="page.js">', f'<script src="{names["page.js"]}">', "index.html")
    files["index.html"] = index.encode("utf-8")

    manifest = json.loads((web / "manifest.webmanifest").read_text(encoding="utf-8"))
    manifest["icons"] = [icon_entry(p) for p in icons]
    files["manifest.webmanifest"] = (json.dumps(manifest, ensure_ascii=False, indent=2) + "\n").encode("utf-8")
    for icon in icons:
        files[icon.name] = icon.read_bytes()
    # Not loaded by the page, but the fonts inside the pack may only go out with their licence
    # and the note on how they differ from the originals.
    for text in (licence, note):
        files[text.name] = text.read_bytes()

    cached = sorted(files)
    version = digest("".join(f"{n}:{digest(files[n])}\n" for n in cached).encode())[:16]
    worker = (web / "sw.js").read_text(encoding="utf-8")
    worker = substitute(worker, "var VERSION = 'unassembled';", f"var VERSION = '{version}';", "sw.js")
    worker = substitute(worker, "var FILES = [];", "var FILES = " + json.dumps(cached) + ";", "sw.js")
    files["sw.js"] = worker.encode("utf-8")

    empty_site(site)
    for name, data in sorted(files.items()):
        (site / name).write_bytes(data)
        subprocess.run(["gzip", "-9nkf", str(site / name)], check=True)
    print(f"assemble_site: {len(files)} files, version {version}, in {site}")


if __name__ == "__main__":
    main()

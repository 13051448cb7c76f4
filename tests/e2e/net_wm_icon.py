#!/usr/bin/env python3
# tests/e2e/net_wm_icon.py -- checks a window's _NET_WM_ICON, as xprop prints it, against the icon's PNGs
#
# usage: xprop -id WINDOW -f _NET_WM_ICON 32c _NET_WM_ICON | net_wm_icon.py ASSETS_DIR SIZE...
# The property must hold exactly one image of each SIZE (assets/icon-SIZE.png), in any order, each
# pixel 0xAARRGGBB with the PNG's straight alpha. Exit 0 when it does, 1 naming what differs.
import re
import sys

from PIL import Image

assets, sizes = sys.argv[1], [int(s) for s in sys.argv[2:]]
text = sys.stdin.read()
if "=" not in text or "not found" in text or "no such atom" in text:
    sys.exit(f"the window has no _NET_WM_ICON: {text.strip()}")
values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])]
images = {}
i = 0
while i + 2 <= len(values):
    width, height = values[i], values[i + 1]
    pixels = values[i + 2:i + 2 + width * height]
    if width <= 0 or height <= 0 or len(pixels) != width * height:
        sys.exit(f"_NET_WM_ICON is cut short at value {i}: a {width} x {height} image with {len(pixels)} pixels")
    if (width, height) in images:
        sys.exit(f"_NET_WM_ICON holds two {width} x {height} images")
    images[(width, height)] = pixels
    i += 2 + width * height
wanted = sorted((s, s) for s in sizes)
if sorted(images) != wanted:
    sys.exit(f"_NET_WM_ICON holds the sizes {sorted(images)}, expected {wanted}")
problems = []
for size in sizes:
    png = Image.open(f"{assets}/icon-{size}.png").convert("RGBA")
    expected = [a << 24 | r << 16 | g << 8 | b for r, g, b, a in png.getdata()]
    got = images[(size, size)]
    differ = sum(1 for e, g in zip(expected, got) if e != g)
    if differ:
        first = next(n for n, (e, g) in enumerate(zip(expected, got)) if e != g)
        problems.append(f"{size} x {size}: {differ} pixels differ from icon-{size}.png, the first at "
                        f"({first % size}, {first // size}): 0x{got[first]:08x}, expected 0x{expected[first]:08x}")
if problems:
    sys.exit("\n".join(problems))
print(f"_NET_WM_ICON: {', '.join(f'{s} x {s}' for s in sizes)}, each the PNG pixel for pixel")

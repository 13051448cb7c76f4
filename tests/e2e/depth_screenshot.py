#!/usr/bin/env python3
# tests/e2e/depth_screenshot.py -- a screenshot of a display of fewer bits against a golden frame, both taken to the display's bits
#
# usage: depth_screenshot.py GOLDEN SHOT SCALE RED_BITS GREEN_BITS BLUE_BITS [DIFF.png]
# SHOT is the window at SCALE (each golden pixel an N x N block), its channels in the top bits of
# each byte (tests/e2e/window_pixels.cpp). Each channel of both pictures keeps its top bits, as
# many as the display has: the conversion a display of that depth makes, so that the two agree
# exactly when the program put every pixel up right. Exit 0 when they do;
# 1 with the count and the first differing pixel otherwise (and DIFF.png, the differing pixels white).
import sys

import numpy as np
from PIL import Image

golden_path, shot_path, scale = sys.argv[1], sys.argv[2], int(sys.argv[3])
bits = [int(b) for b in sys.argv[4:7]]
diff_path = sys.argv[7] if len(sys.argv) > 7 else None
golden = np.asarray(Image.open(golden_path).convert("RGB"), dtype=np.uint8)
golden = golden.repeat(scale, axis=0).repeat(scale, axis=1)
shot = np.asarray(Image.open(shot_path).convert("RGB"), dtype=np.uint8)
if shot.shape != golden.shape:
    sys.exit(f"the screenshot is {shot.shape[1]} x {shot.shape[0]}, the golden frame at scale {scale} "
             f"{golden.shape[1]} x {golden.shape[0]}")
drop = np.array([8 - b for b in bits], dtype=np.uint8)
differ = np.any((golden >> drop) != (shot >> drop), axis=2)
count = int(differ.sum())
if count:
    y, x = (int(v) for v in np.argwhere(differ)[0])
    if diff_path:
        Image.fromarray((differ * 255).astype(np.uint8)).save(diff_path)
    print(f"{count} pixels differ at {bits} bits; the first at ({x}, {y}): {tuple(shot[y, x])}, "
          f"golden {tuple(golden[y, x])}")
    sys.exit(1)
print(f"the same at {bits[0]}-{bits[1]}-{bits[2]} bits")

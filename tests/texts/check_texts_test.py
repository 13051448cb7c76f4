"""tests/texts/check_texts_test.py -- check_texts.py on copies of the texts with one fault planted in
each: every planted fault must fail the check, and the copies as they are must pass it

usage: check_texts_test.py SOURCE_DIR WORK_DIR PROGRAM PROGRAM_FACTS STAGE_POINTS
"""
import os
import shutil
import sys

import check_texts

SOURCE, WORK = sys.argv[1:3]
FILES = ["man/nubirateo.6.in", "man/nubirateo.ja.6.in", "platform/ports/windows/readme.txt.in", "README.ja.md",
         "docs/playing.md"]

# (file, text as it is, the fault planted in its place)
FAULTS = [
    ("man/nubirateo.6.in", "from 1 to 4: each pixel", "from 1 to 5: each pixel"),
    ("man/nubirateo.6.in", "each of its five stages", "each of its six stages"),
    ("man/nubirateo.6.in", "Each stage hides three differences", "Each stage hides four differences"),
    ("man/nubirateo.6.in", "the pointer and the left button", "the pointer and the right button"),
    ("man/nubirateo.6.in", "Escape or the window's close box", "Escape, Enter or the window's close box"),
    ("man/nubirateo.6.in", ".TP\n.B 2\n", ".TP\n.B 3\n"),
    ("man/nubirateo.6.in", "runs at 20 frames a second", "runs at 30 frames a second"),
    ("man/nubirateo.6.in", "(192 dots per inch", "(144 dots per inch"),
    ("man/nubirateo.ja.6.in", "違いが\\:三つ\\:あります", "違いが\\:四つ\\:あります"),
    ("man/nubirateo.ja.6.in", "は\\:1\\:から\\:4）", "は\\:1\\:から\\:3）"),
    ("man/nubirateo.ja.6.in", "五つの\\:ステージ", "六つの\\:ステージ"),
    ("man/nubirateo.ja.6.in", "640\\(mu480\\:ピクセル", "800\\(mu600\\:ピクセル"),
    ("platform/ports/windows/readme.txt.in", "1ステージに間違いは3つです", "1ステージに間違いは4つです"),
    ("platform/ports/windows/readme.txt.in", "・Esc キー、または", "・Enter キー、または"),
    ("platform/ports/windows/readme.txt.in", "同じフォルダーにある@NUBIRATEO_PICTURE_COUNT@枚の絵", "同じフォルダーにある16枚の絵"),
    ("platform/ports/windows/readme.txt.in", "ダブルクリックします。", "ダブルクリックします（--scale 2 で2倍）。"),
    ("README.ja.md", "1ステージに間違いは3つ。", "1ステージに間違いは2つ。"),
    ("README.ja.md", "1秒に20フレーム", "1秒に25フレーム"),
    ("README.ja.md", "（1～4）", "（1～5）"),
    ("docs/playing.md", "20 frames a second", "25 frames a second"),
    ("docs/playing.md", "`--scale 9`", "`--scale 3`"),
    ("docs/playing.md", "`NUBIRATEO_SCALE=5`", "`NUBIRATEO_SCALE=4`"),
    ("docs/playing.md", "bash scripts/play.sh --scale 2", "bash scripts/play.sh --scale 5"),
    ("docs/playing.md", "1280 × 960 at 2", "1280 × 1024 at 2"),
    ("docs/playing.md", "how many of the fifteen", "how many of the sixteen"),
    ("docs/playing.md", "2 for a bad option", "3 for a bad option"),
    ("docs/playing.md", "`1-c.bmp` … `5-r.bmp`", "`1-c.bmp` … `6-r.bmp`"),
]


def copy(to):
    for name in FILES:
        os.makedirs(os.path.dirname(os.path.join(to, name)), exist_ok=True)
        shutil.copy(os.path.join(SOURCE, name), os.path.join(to, name))


def main():
    shutil.rmtree(WORK, ignore_errors=True)
    check_texts.learn_program(*sys.argv[3:6])
    print(check_texts.summary())
    failures = 0
    plain = os.path.join(WORK, "as-is")
    copy(plain)
    faults = check_texts.check(plain)
    if faults:
        print("FAIL: the texts as they are do not pass:\n" + "\n".join(faults))
        return 1
    for i, (name, before, after) in enumerate(FAULTS):
        root = os.path.join(WORK, f"fault-{i}")
        copy(root)
        path = os.path.join(root, name)
        with open(path, encoding="utf-8") as f:
            text = f.read()
        if before not in text:
            print(f"FAIL: {name} no longer holds {before!r}: update this table")
            failures += 1
            continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text.replace(before, after, 1))
        caught = check_texts.check(root)
        if not caught:
            print(f"FAIL: {name}: {before!r} -> {after!r} passed the check")
            failures += 1
        else:
            print(f"caught {name}: {after!r}: {caught[0]}")
        shutil.rmtree(root)
    if failures:
        return 1
    print(f"PASS: {len(FAULTS)} planted faults caught")
    return 0


sys.exit(main())

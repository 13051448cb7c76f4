# tests/windows/bmp_crosscheck.py -- compares what Wine's picture loader and ours made of each file
#
#     bmp_crosscheck.py FILES WINE_RESULTS WINE_PPM_DIR OUR_RESULTS OUR_PPM_DIR EXPECTED_TSV
#
# FILES lists the files in order, one a line. A results file holds "<file>\t<outcome>" lines, the
# outcome "refused", "crashed" or "<width>x<height>" (then <PPM_DIR>/<name>.ppm holds the picture).
# Prints a table of every file on which the two differ, then checks that table against
# EXPECTED_TSV (file, Wine, ours, why; '#' lines are comments): exits 0 when they are the same
# differences, 1 naming each difference that is new, changed or gone.
import os
import sys

from ppm import read_ppm


def read_results(path):
    results = {}
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if len(fields) == 2:
                results[fields[0]] = fields[1]
    return results


def describe_pixels(wine_ppm, our_ppm):
    """None when the pictures are the same; else how Wine's differs from ours."""
    width, height, wine = read_ppm(wine_ppm)
    _, _, ours = read_ppm(our_ppm)
    if wine == ours:
        return None
    if not any(wine):
        return f"{width}x{height}, all black"
    differing, largest = 0, 0
    for i in range(0, len(wine), 3):
        a, b = wine[i:i + 3], ours[i:i + 3]
        if a != b:
            differing += 1
            largest = max(largest, max(abs(x - y) for x, y in zip(a, b)))
    return f"{width}x{height}, {differing} pixels off by up to {largest}"


def main(argv):
    if len(argv) != 7:
        print("usage: bmp_crosscheck.py FILES WINE_RESULTS WINE_PPM_DIR OUR_RESULTS OUR_PPM_DIR EXPECTED_TSV",
              file=sys.stderr)
        return 2
    files_path, wine_path, wine_dir, ours_path, our_dir, expected_path = argv[1:]
    with open(files_path, encoding="utf-8") as lines:
        files = [line.rstrip("\n") for line in lines if line.strip()]
    wine_results, our_results = read_results(wine_path), read_results(ours_path)

    failures = []
    found = {}      # file -> (wine, ours)
    for file in files:
        wine = wine_results.get(file, "no result")
        ours = our_results.get(file, "no result")
        if ours in ("crashed", "no result"):
            failures.append(f"{file}: our loader {ours} (it must refuse or load every file)")
        if wine != ours:
            found[file] = (wine, ours)
            continue
        if wine in ("refused", "crashed", "no result"):
            continue
        name = os.path.basename(file) + ".ppm"
        try:
            wine_pixels = describe_pixels(os.path.join(wine_dir, name), os.path.join(our_dir, name))
        except (OSError, ValueError) as error:
            failures.append(f"{file}: cannot compare the pictures: {error}")
            continue
        if wine_pixels:
            found[file] = (wine_pixels, ours)

    expected = {}
    with open(expected_path, encoding="utf-8") as lines:
        for number, line in enumerate(lines, 1):
            if line.startswith("#") or not line.strip():
                continue
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "file":
                continue        # column names
            if len(fields) != 4:
                failures.append(f"{expected_path}:{number}: not four tab-separated fields")
                continue
            expected[fields[0]] = (fields[1], fields[2])

    rows = [("file", "Wine", "ours", "")]
    for file in files:
        if file in found:
            listed = expected.get(file) == found[file]
            rows.append((file, found[file][0], found[file][1], "listed" if listed else "NOT LISTED"))
    widths = [max(len(row[i]) for row in rows) for i in range(3)]
    print(f"Wine and our loader differ on {len(rows) - 1} of {len(files)} files:")
    for row in rows:
        print("  " + "  ".join(row[i].ljust(widths[i]) for i in range(3)) + "  " + row[3])

    for file in files:
        if file in found and file not in expected:
            failures.append(f"new difference on {file}: Wine {found[file][0]}, ours {found[file][1]}")
        elif file in found and expected[file] != found[file]:
            failures.append(f"changed difference on {file}: expected Wine {expected[file][0]}, ours "
                            f"{expected[file][1]}; got Wine {found[file][0]}, ours {found[file][1]}")
        elif file in expected and file not in found:
            failures.append(f"vanished difference on {file}: Wine and ours now agree (expected Wine "
                            f"{expected[file][0]}, ours {expected[file][1]})")
    for file in expected:
        if file not in files:
            failures.append(f"{expected_path} lists {file}, which is not in the suite's index")
    for failure in failures:
        print("FAIL: " + failure)
    if not failures:
        print(f"OK: the differences are exactly the {len(expected)} listed in {os.path.basename(expected_path)}")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

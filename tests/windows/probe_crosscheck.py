# tests/windows/probe_crosscheck.py -- compares a probe's pictures from Wine and from our layer
#
#     probe_crosscheck.py WINE_PPM_DIR OUR_PPM_DIR EXPECTED_TSV
#
# Each folder holds <case>.ppm for every case. Prints every case whose pictures differ with the
# number of differing pixels, then checks that against EXPECTED_TSV (case, pixels, why; '#' lines
# are comments): exits 0 when they are the same differences, 1 naming each one that is new,
# changed or gone, and each case that only one side drew.
import os
import sys

from ppm import read_ppm


def differing_pixels(wine_ppm, our_ppm):
    wine, ours = read_ppm(wine_ppm), read_ppm(our_ppm)
    if wine[:2] != ours[:2]:
        return -1
    a, b = wine[2], ours[2]
    return sum(1 for i in range(0, len(a), 3) if a[i:i + 3] != b[i:i + 3])


def main(argv):
    if len(argv) != 4:
        print("usage: probe_crosscheck.py WINE_PPM_DIR OUR_PPM_DIR EXPECTED_TSV", file=sys.stderr)
        return 2
    wine_dir, our_dir, expected_path = argv[1:]
    names = lambda d: {n[:-4] for n in os.listdir(d) if n.endswith(".ppm")}
    wine_cases, our_cases = names(wine_dir), names(our_dir)
    failures = [f"{case}: drawn only by {'Wine' if case in wine_cases else 'ours'}"
                for case in sorted(wine_cases ^ our_cases)]
    found = {}
    for case in sorted(wine_cases & our_cases):
        count = differing_pixels(f"{wine_dir}/{case}.ppm", f"{our_dir}/{case}.ppm")
        if count:
            found[case] = count
            print(f"{case}\t{count if count > 0 else 'another size'}")
    expected = {}
    with open(expected_path, encoding="utf-8") as lines:
        for line in lines:
            fields = line.rstrip("\n").split("\t")
            if not line.strip() or line.startswith("#") or fields[0] == "case":
                continue
            expected[fields[0]] = int(fields[1])
    for case in sorted(set(found) | set(expected)):
        if case not in expected:
            failures.append(f"{case}: {found[case]} pixels differ, not listed")
        elif case not in found:
            failures.append(f"{case}: listed with {expected[case]} pixels, now identical")
        elif found[case] != expected[case]:
            failures.append(f"{case}: {found[case]} pixels differ, listed with {expected[case]}")
    for failure in failures:
        print(f"FAIL: {failure}")
    print(f"{len(wine_cases & our_cases)} cases, {len(found)} differing, {len(failures)} unexpected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""bench/web_page.py -- the page in headless chromium: load time, weight, frame rhythm, CPU.

usage: web_page.py SITE_DIR [SECONDS]

- Load: from navigation to the first title frame on the canvas, median of 10 fresh loads.
- Weight: every file of the site as sent plain and as its .gz (what a static host that serves
  them sends).
- Rhythm: the intervals between the frames the layer put on the canvas (its performance.now()
  log) over SECONDS (default 60) on the title screen: median, 99th percentile of the deviation
  from 50 ms, and the ticks lost (an interval of 75 ms or more) or doubled (25 ms or less).
- CPU: the processor time of all chromium processes over the same span, as a share of one core
  (with the program's idle sleeps a second: its wake-ups from timers), taken at rest: 30 s after
  the load, once the worker controls the page,
  and then over as long on the floor, left as long to settle (bench/floor_page.html: a 20 fps page that sleeps to each
  deadline and compares one 640 x 480 frame a tick) in the same browser, and the ratio of the two.
"""
import pathlib
import statistics
import sys
import time

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parents[1] / "tests" / "web"))
from browser import Chromium, served  # noqa: E402


# How long a page is left to settle before its processor share is taken.
SETTLE_SECONDS = 30


def main():
    page = pathlib.Path(sys.argv[1])
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 60.0
    files = sorted(p for p in page.iterdir() if p.suffix != ".gz")
    raw = sum(p.stat().st_size for p in files)
    # A file with no .gz beside it (one gzip would not make smaller) is sent plain.
    packed = {p.name: (q if (q := page / (p.name + ".gz")).exists() else p).stat().st_size for p in files}
    print(f"site weight: {raw / 1e6:.2f} MB plain, {sum(packed.values()) / 1e6:.2f} MB as sent "
          f"({', '.join(f'{f} {n / 1e3:.0f} kB' for f, n in packed.items())})")
    with served(page) as url, Chromium() as b:
        loads = []
        for _ in range(10):
            b.open(url + "index.html?" + str(time.monotonic()))
            b.wait_for("window.firstFrameTime !== undefined", timeout=30)
            loads.append(b.evaluate("window.firstFrameTime"))
        print(f"load to the first title frame: median {statistics.median(loads):.0f} ms "
              f"(min {min(loads):.0f}, max {max(loads):.0f}, 10 loads)")
        b.open(url + "index.html")
        b.wait_for("window.firstFrameTime !== undefined", timeout=30)
        # At rest: once the worker controls the page (its install fetches and checks the whole
        # site) and the browser has done optimising the program's code, both of which take the
        # processor for several seconds after a load, and neither of which a still screen costs.
        b.wait_for("navigator.serviceWorker.controller !== null", timeout=30)
        time.sleep(SETTLE_SECONDS)
        start_count = b.evaluate("Module.presentTimes.length")
        sleeps0 = b.evaluate("Module.idleSleeps || 0")
        cpu0, t0 = b.cpu_seconds(), time.monotonic()
        time.sleep(seconds)
        cpu1, t1 = b.cpu_seconds(), time.monotonic()
        sleeps1 = b.evaluate("Module.idleSleeps || 0")
        times = b.evaluate("Module.presentTimes")[start_count:]
        with served(pathlib.Path(__file__).resolve().parent) as floor_url:
            b.open(floor_url + "floor_page.html")
            b.wait_for("window.floorTicks > 0", timeout=30)
            time.sleep(SETTLE_SECONDS)
            floor_cpu0, floor_t0 = b.cpu_seconds(), time.monotonic()
            time.sleep(seconds)
            floor_cpu1, floor_t1 = b.cpu_seconds(), time.monotonic()
    intervals = [b - a for a, b in zip(times, times[1:])]
    deviations = sorted(abs(i - 50.0) for i in intervals)
    p99 = deviations[int(0.99 * (len(deviations) - 1))]
    lost = sum(1 for i in intervals if i >= 75.0)
    doubled = sum(1 for i in intervals if i <= 25.0)
    span = (times[-1] - times[0]) / 1000.0
    print(f"frames over {span:.1f} s: {len(times)} (expected {span * 20 + 1:.0f}); interval median "
          f"{statistics.median(intervals):.2f} ms, 99th percentile deviation {p99:.2f} ms, "
          f"max {max(intervals):.2f} ms; lost {lost}, doubled {doubled}")
    title_share = 100 * (cpu1 - cpu0) / (t1 - t0)
    floor_share = 100 * (floor_cpu1 - floor_cpu0) / (floor_t1 - floor_t0)
    print(f"chromium CPU while the title runs: {title_share:.1f}% of one core; the program's idle "
          f"sleeps (timer wake-ups): {(sleeps1 - sleeps0) / (t1 - t0):.0f} a second")
    print(f"chromium CPU on the floor page: {floor_share:.1f}% of one core; title / floor "
          f"{title_share / floor_share:.2f}x")


if __name__ == "__main__":
    main()

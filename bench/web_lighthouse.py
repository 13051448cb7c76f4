#!/usr/bin/python3
"""bench/web_lighthouse.py -- the page's mobile Lighthouse performance, served by nginx as deployed.

usage: web_lighthouse.py SITE_DIR [RUNS [OUT_DIR]]   (default 3 runs)

Serves the site through Debian's nginx with web/nginx.conf (tests/web/nginx_server.py), runs
Lighthouse's performance category RUNS times with its default mobile settings (a mid-range phone,
simulated slow 4G, the processor slowed 4x) in Debian's chromium, and prints each run's score and
timings and their median. Lighthouse comes from the npm registry into a folder of its own,
${NUBIRATEO_CACHE:-~/.cache/nubirateo}/lighthouse-VERSION, made on the first run; it is not
part of the project.
"""
import json
import os
import pathlib
import statistics
import subprocess
import sys
import tempfile

ROOT = pathlib.Path(__file__).resolve().parents[1]
sys.path.insert(0, str(ROOT / "tests" / "web"))
from nginx_server import nginx_serving  # noqa: E402

LIGHTHOUSE_VERSION = "12.8.2"
CHROMIUM = "/usr/bin/chromium"
METRICS = [("first-contentful-paint", "FCP"), ("largest-contentful-paint", "LCP"),
           ("total-blocking-time", "TBT"), ("speed-index", "SI"), ("cumulative-layout-shift", "CLS")]


def lighthouse():
    """The Lighthouse command line, installed on first use."""
    cache = pathlib.Path(os.environ.get("NUBIRATEO_CACHE", pathlib.Path.home() / ".cache" / "nubirateo"))
    folder = cache / f"lighthouse-{LIGHTHOUSE_VERSION}"
    cli = folder / "node_modules" / "lighthouse" / "cli" / "index.js"
    if not cli.exists():
        subprocess.run(["bash", str(ROOT / "scripts" / "install-deps.sh"), "npm"], check=True)
        folder.mkdir(parents=True, exist_ok=True)
        subprocess.run(["npm", "install", "--no-audit", "--no-fund", "--prefix", str(folder),
                        f"lighthouse@{LIGHTHOUSE_VERSION}"], check=True, stdout=subprocess.DEVNULL)
    return ["node", str(cli)]


def run_once(command, url, out):
    env = dict(os.environ, CHROME_PATH=CHROMIUM)
    subprocess.run([*command, url, "--only-categories=performance", "--output=json", f"--output-path={out}",
                    "--quiet", "--chrome-flags=--headless=new --no-sandbox --disable-gpu"],
                   check=True, env=env)
    report = json.loads(out.read_text(encoding="utf-8"))
    audits = report["audits"]
    figures = {"score": round(100 * report["categories"]["performance"]["score"])}
    for key, short in METRICS:
        figures[short] = audits[key]["numericValue"]
    lcp = audits.get("largest-contentful-paint-element", {}).get("details", {})
    items = lcp.get("items") or [{}]
    node = (items[0].get("items") or [{}])[0].get("node", {}) if "items" in items[0] else items[0].get("node", {})
    figures["LCP element"] = node.get("snippet", "?")
    long_tasks = audits.get("long-tasks", {}).get("details", {}).get("items", [])
    figures["long tasks"] = [round(t["duration"]) for t in long_tasks]
    return figures


def show(figures):
    timings = "  ".join(f"{short} {figures[short]:.0f} ms" if short != "CLS" else f"CLS {figures[short]:.3f}"
                        for _, short in METRICS)
    return f"score {figures['score']:3d}  {timings}  long tasks {figures['long tasks']}  LCP {figures['LCP element']}"


def main():
    site = pathlib.Path(sys.argv[1]).resolve()
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    out_dir = pathlib.Path(sys.argv[3]) if len(sys.argv) > 3 else pathlib.Path(tempfile.mkdtemp(prefix="lighthouse-"))
    out_dir.mkdir(parents=True, exist_ok=True)
    command = lighthouse()
    results = []
    with nginx_serving(site) as url:
        for n in range(runs):
            figures = run_once(command, url, out_dir / f"run-{n + 1}.json")
            results.append(figures)
            print(f"run {n + 1}: {show(figures)}", flush=True)
    median = {short: statistics.median(r[short] for r in results) for _, short in METRICS}
    median["score"] = statistics.median(r["score"] for r in results)
    print(f"median of {runs}: score {median['score']:.0f}  " +
          "  ".join(f"{s} {median[s]:.0f} ms" if s != "CLS" else f"CLS {median[s]:.3f}" for _, s in METRICS))
    print(f"reports in {out_dir}")


if __name__ == "__main__":
    main()

"""tests/web/checks.py -- the page tests' tally: each failed check prints what failed, and the
run ends with PASS (exit 0) or exit 1 once everything has been looked at."""

failures = []


def check(ok, what):
    """Notes `what` as a failure unless `ok`; returns `ok`, so a caller can skip what depends on it."""
    if not ok:
        failures.append(what)
        print(f"FAIL: {what}")
    return ok


def verdict():
    """The exit code of the whole run: 1 after any failure, else 0 after printing PASS."""
    if failures:
        return 1
    print("PASS")
    return 0

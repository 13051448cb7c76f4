"""tests/lib/stage_table.py -- the game's stage table for Python drivers.

Read from the stage_points tool whose path the test gets as STAGE_POINTS (tests/lib/CMakeLists.txt).
"""
import os
import subprocess


def _stage_points(what):
    tool = os.environ.get("STAGE_POINTS", "")
    if not tool or not os.access(tool, os.X_OK):
        raise RuntimeError(f"STAGE_POINTS does not name the stage_points tool ({tool!r})")
    return subprocess.run([tool, what], check=True, capture_output=True, text=True).stdout


def stage_clicks():
    """Per stage, the (x, y) click point of each difference, in client coordinates."""
    stages = []
    for line in _stage_points("clicks").splitlines():
        numbers = [int(n) for n in line.split()]
        stages.append(list(zip(numbers[0::2], numbers[1::2])))
    return stages


def picture_files():
    """The picture files in slot order."""
    return _stage_points("pictures").split()


def button_point(name):
    """Where to click the title's button `name` ("start", "rules"), as (x, y)."""
    for line in _stage_points("buttons").splitlines():
        button, x, y = line.split()
        if button == name:
            return int(x), int(y)
    raise KeyError(f"the title has no button {name!r}")

#!/usr/bin/python3
"""bench/window_frames.py -- the rhythm of a window's frames, seen from outside through X damage.

usage: window_frames.py WINDOW SECONDS

Listens to the DAMAGE extension's reports on the X window WINDOW (an id, as xdotool prints it)
for SECONDS and takes each burst of reports (drawing that follows another by under 10 ms) as
one frame, at the time its first report arrived. Prints the number of frames, the median
interval and the deviation of the intervals from 50 ms at p50, p90 and p99. A program whose
frames paint nothing new (our Linux layer presents only changed rows) shows no frames.

libX11 and libXdamage through ctypes, as their documented C interface declares them.
"""
import ctypes
import ctypes.util
import select
import sys
import time

FRAME_MS = 50.0
BURST_MS = 10.0
DAMAGE_REPORT_RAW_RECTANGLES = 0
DAMAGE_NOTIFY = 0


def percentile(values, p):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(round(p / 100 * (len(ordered) - 1))))]


def main():
    window, seconds = int(sys.argv[1], 0), float(sys.argv[2])
    x11 = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    damage = ctypes.CDLL(ctypes.util.find_library("Xdamage") or "libXdamage.so.1")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XConnectionNumber.argtypes = [ctypes.c_void_p]
    x11.XPending.argtypes = [ctypes.c_void_p]
    x11.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    damage.XDamageQueryExtension.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
    damage.XDamageCreate.restype = ctypes.c_ulong
    damage.XDamageCreate.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int]

    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("window_frames: cannot open the display")
    event_base, error_base = ctypes.c_int(), ctypes.c_int()
    if not damage.XDamageQueryExtension(display, ctypes.byref(event_base), ctypes.byref(error_base)):
        sys.exit("window_frames: the display has no DAMAGE extension")
    damage.XDamageCreate(display, window, DAMAGE_REPORT_RAW_RECTANGLES)
    x11.XFlush(display)
    fd = x11.XConnectionNumber(display)
    event = ctypes.create_string_buffer(192)   # an XEvent: 24 longs
    frames = []
    last = None
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        if not x11.XPending(display):
            select.select([fd], [], [], max(0.0, end - time.monotonic()))
            continue
        x11.XNextEvent(display, event)
        now = time.monotonic() * 1000
        kind = ctypes.c_int.from_buffer(event).value
        if kind != event_base.value + DAMAGE_NOTIFY:
            continue
        if last is None or now - last > BURST_MS:
            frames.append(now)
        last = now
    intervals = [b - a for a, b in zip(frames, frames[1:])]
    if len(intervals) < 3:
        print(f"frames: {len(frames)} in {seconds:g} s (too few to time)")
        return
    deviations = [abs(i - FRAME_MS) for i in intervals]
    print(f"frames: {len(frames)} in {seconds:g} s; interval median {percentile(intervals, 50):.2f} ms; "
          f"deviation from {FRAME_MS:g} ms p50 {percentile(deviations, 50):.2f}, "
          f"p90 {percentile(deviations, 90):.2f}, p99 {percentile(deviations, 99):.2f} ms")


if __name__ == "__main__":
    main()

# Usage: python3 root-colours.py SECONDS COLOUR...
#
# Fills the root window with each COLOUR (0xRRGGBB) in turn, as `xsetroot -solid` does, and
# holds each for SECONDS, timed from when the first was drawn: it returns once the last has had
# its time.
import sys
import time

from xlib import x

display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
root = x.XDefaultRootWindow(display)
hold = float(sys.argv[1])
start = None
for index, colour in enumerate(sys.argv[2:]):
    if start is not None:
        time.sleep(max(0.0, start + index * hold - time.monotonic()))
    x.XSetWindowBackground(display, root, int(colour, 16))
    x.XClearWindow(display, root)
    x.XSync(display, 0)
    if start is None:
        start = time.monotonic()
time.sleep(max(0.0, start + (len(sys.argv) - 2) * hold - time.monotonic()))
x.XCloseDisplay(display)

# Usage: python3 late-window.py X Y WIDTH HEIGHT COLOUR DELAY
#
# A window of another program, WIDTH by HEIGHT, that draws itself late, as a busy program does:
# it has no background of its own (the server leaves what was on the screen where it is
# uncovered), and it fills itself with COLOUR (0xRRGGBB) DELAY seconds after each exposure.
# Titled "late"; it prints "ready" once it is mapped and runs until it is ended. The window
# manager places it; X and Y are asked for.
import sys

from xlib import EXPOSURE_MASK, paint_on_exposure, show, x

left, top, width, height = (int(value) for value in sys.argv[1:5])
colour, delay = int(sys.argv[5], 16), float(sys.argv[6])
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), left, top, width, height,
                               0, 0, colour)
NONE = 0
x.XSetWindowBackgroundPixmap(display, window, NONE)
x.XStoreName(display, window, b"late")
show(display, window, EXPOSURE_MASK)
gc = x.XDefaultGC(display, 0)

def paint():
    x.XSetForeground(display, gc, colour)
    x.XFillRectangle(display, window, gc, 0, 0, width, height)

paint_on_exposure(display, paint, delay)

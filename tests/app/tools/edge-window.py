# Usage: python3 edge-window.py X Y WIDTH HEIGHT TITLE
#
# A window of another program at (X, Y), WIDTH by HEIGHT, that asks the window manager for no
# frame decorations, so its frame is the window itself: grey, with its last row red and its last
# column blue, the edges a recording of it must keep. It prints "ready" once it is mapped and
# runs until it is ended.
import ctypes
import sys

from xlib import EXPOSURE_MASK, paint_on_exposure, show, x

left, top, width, height = (int(value) for value in sys.argv[1:5])
title = sys.argv[5]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), left, top, width, height,
                               0, 0, 0x808080)
x.XStoreName(display, window, title.encode())
# _MOTIF_WM_HINTS: flags = decorations given (2), decorations = none.
hints = (ctypes.c_long * 5)(2, 0, 0, 0, 0)
motif = x.XInternAtom(display, b"_MOTIF_WM_HINTS", 0)
x.XChangeProperty(display, window, motif, motif, 32, 0, hints, 5)
show(display, window, EXPOSURE_MASK)
gc = x.XDefaultGC(display, 0)

def paint():
    for colour, rectangle in ((0x808080, (0, 0, width, height)), (0xff0000, (0, height - 1, width, 1)),
                              (0x0000ff, (width - 1, 0, 1, height - 1))):
        x.XSetForeground(display, gc, colour)
        x.XFillRectangle(display, window, gc, *rectangle)

paint_on_exposure(display, paint)

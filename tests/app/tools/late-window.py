# Usage: python3 late-window.py X Y WIDTH HEIGHT COLOUR DELAY
#
# A window of another program, WIDTH by HEIGHT, that draws itself late, as a busy program does:
# it has no background of its own (the server leaves what was on the screen where it is
# uncovered), and it fills itself with COLOUR (0xRRGGBB) DELAY seconds after each exposure.
# Titled "late"; it prints "ready" once it is mapped and runs until it is ended. The window
# manager places it; X and Y are asked for.
import sys
import time

from xlib import event_type, new_event, x

left, top, width, height = (int(value) for value in sys.argv[1:5])
colour, delay = int(sys.argv[5], 16), float(sys.argv[6])
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), left, top, width, height,
                               0, 0, colour)
NONE, EXPOSE, EXPOSURE_MASK = 0, 12, 1 << 15
x.XSetWindowBackgroundPixmap(display, window, NONE)
x.XStoreName(display, window, b"late")
x.XSelectInput(display, window, EXPOSURE_MASK)
x.XMapWindow(display, window)
x.XSync(display, 0)
print("ready", flush=True)
gc = x.XDefaultGC(display, 0)
event = new_event()
while True:
    x.XNextEvent(display, event)
    if event_type(event) != EXPOSE:
        continue
    time.sleep(delay)
    # The exposures that came meanwhile are answered by the one fill.
    while x.XPending(display):
        x.XNextEvent(display, event)
    x.XSetForeground(display, gc, colour)
    x.XFillRectangle(display, window, gc, 0, 0, width, height)
    x.XSync(display, 0)

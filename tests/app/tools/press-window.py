# Usage: python3 press-window.py X Y WIDTH HEIGHT COLOUR TITLE PRESSES
#
# A window of another program at (X, Y), WIDTH by HEIGHT, filled with COLOUR (0xRRGGBB) and
# titled TITLE, that takes presses as nearly every window does: the server holds the pointer for
# it from a press to the release. It prints "ready" once it is mapped and adds a line "press" to
# the file PRESSES at each press it gets; it runs until it is ended.
import sys

from xlib import event_type, new_event, show, x

left, top, width, height = (int(value) for value in sys.argv[1:5])
colour, title, presses = int(sys.argv[5], 16), sys.argv[6], sys.argv[7]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
window = x.XCreateSimpleWindow(display, x.XDefaultRootWindow(display), left, top, width, height,
                               0, 0, colour)
x.XStoreName(display, window, title.encode())
BUTTON_PRESS = 4
BUTTON_PRESS_MASK, BUTTON_RELEASE_MASK = 1 << 2, 1 << 3
show(display, window, BUTTON_PRESS_MASK | BUTTON_RELEASE_MASK)
event = new_event()
with open(presses, "a") as log:
    while True:
        x.XNextEvent(display, event)
        if event_type(event) == BUTTON_PRESS:
            log.write("press\n")
            log.flush()

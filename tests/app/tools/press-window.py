# Usage: python3 press-window.py X Y WIDTH HEIGHT COLOUR TITLE PRESSES
#
# A window of another program at (X, Y), WIDTH by HEIGHT, filled with COLOUR (0xRRGGBB) and
# titled TITLE, that takes presses as nearly every window does: the server holds the pointer for
# it from a press to the release. It prints "ready" once it is mapped and adds a line "press" to
# the file PRESSES at each press it gets; it runs until it is ended.
import ctypes
import sys

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong,
                                  ctypes.c_ulong]
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]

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
x.XSelectInput(display, window, BUTTON_PRESS_MASK | BUTTON_RELEASE_MASK)
x.XMapWindow(display, window)
x.XSync(display, 0)
print("ready", flush=True)
event = (ctypes.c_long * 24)()
with open(presses, "a") as log:
    while True:
        x.XNextEvent(display, event)
        if ctypes.cast(event, ctypes.POINTER(ctypes.c_int))[0] == BUTTON_PRESS:
            log.write("press\n")
            log.flush()

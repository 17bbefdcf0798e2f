# Usage: python3 late-window.py X Y WIDTH HEIGHT COLOUR DELAY
#
# A window of another program, WIDTH by HEIGHT, that draws itself late, as a busy program does:
# it has no background of its own (the server leaves what was on the screen where it is
# uncovered), and it fills itself with COLOUR (0xRRGGBB) DELAY seconds after each exposure.
# Titled "late"; it prints "ready" once it is mapped and runs until it is ended. The window
# manager places it; X and Y are asked for.
import ctypes
import sys
import time

x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XCreateSimpleWindow.restype = ctypes.c_ulong
x.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_ulong]
x.XSetWindowBackgroundPixmap.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
x.XStoreName.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p]
x.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
x.XMapWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
x.XDefaultGC.restype = ctypes.c_void_p
x.XDefaultGC.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XSetForeground.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.c_ulong]
x.XFillRectangle.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint]
x.XPending.argtypes = [ctypes.c_void_p]
left, top, width, height = (int(v) for v in sys.argv[1:5]); colour = int(sys.argv[5], 16); delay = float(sys.argv[6])
d = x.XOpenDisplay(None)
w = x.XCreateSimpleWindow(d, x.XDefaultRootWindow(d), left, top, width, height, 0, 0, colour)
x.XSetWindowBackgroundPixmap(d, w, 0)  # None
x.XStoreName(d, w, b"late")
x.XSelectInput(d, w, 1 << 15)  # ExposureMask
x.XMapWindow(d, w); x.XSync(d, 0)
print("ready", flush=True)
gc = x.XDefaultGC(d, 0)
ev = (ctypes.c_long * 24)()
while True:
    x.XNextEvent(d, ev)
    if ctypes.cast(ev, ctypes.POINTER(ctypes.c_int))[0] == 12:  # Expose
        time.sleep(delay)
        while x.XPending(d):
            x.XNextEvent(d, ev)
        x.XSetForeground(d, gc, colour); x.XFillRectangle(d, w, gc, 0, 0, width, height); x.XSync(d, 0)

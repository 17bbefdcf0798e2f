# Usage: keycode.py of KEYSYM      prints the X keycode of the key that types the keysym named
#                                  KEYSYM in the layout set now (fails when no key does)
#        keycode.py press KEYCODE  presses and releases the key with that X keycode, as the
#                                  keyboard sends it
import ctypes
import sys

from xlib import x

display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
if sys.argv[1] == "of":
    code = x.XKeysymToKeycode(display, x.XStringToKeysym(sys.argv[2].encode()))
    x.XCloseDisplay(display)
    print(code)
    sys.exit(0 if code else 1)
xtst = ctypes.cdll.LoadLibrary("libXtst.so.6")
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
keycode = int(sys.argv[2])
xtst.XTestFakeKeyEvent(display, keycode, 1, 0)
xtst.XTestFakeKeyEvent(display, keycode, 0, 0)
x.XFlush(display)
x.XCloseDisplay(display)

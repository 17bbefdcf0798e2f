# Shared by the tests of the real program; sourced, not run.

# Polls (every 0.1 s, up to $1 tenths) until the command in the remaining arguments succeeds.
poll() {
    local tenths=$1
    shift
    local i
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

# True while some client holds the keyboard grab (the capture overlay takes it once its panels
# are exposed; input sent before then goes to the window below): another grab is refused.
keyboard_taken() {
    python3 - <<'PYTHON'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                            ctypes.c_int, ctypes.c_ulong]
x.XUngrabKeyboard.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
GRAB_MODE_ASYNC, GRAB_SUCCESS = 1, 0
status = x.XGrabKeyboard(display, x.XDefaultRootWindow(display), 0, GRAB_MODE_ASYNC,
                         GRAB_MODE_ASYNC, 0)
if status == GRAB_SUCCESS:
    x.XUngrabKeyboard(display, 0)
x.XCloseDisplay(display)
sys.exit(0 if status != GRAB_SUCCESS else 1)
PYTHON
}

# True once process $1 has ended.
gone() {
    ! kill -0 "$1" 2>/dev/null
}

# True once process $1 has a handler for signal number $2 (bit n-1 of SigCgt in its status).
catches() {
    local mask
    mask=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null) || return 1
    [[ -n "$mask" ]] && (((16#$mask >> ($2 - 1)) & 1))
}

# Prints PASS or FAIL for case $1 ($2: the problem, empty when it passed; $3: the program's
# standard error, shown on a failure) and counts it in $passed or $failed.
report() {
    local name=$1 problem=$2 stderr=${3:-}
    if [[ -z "$problem" ]]; then
        echo "PASS $name"
        passed=$((passed + 1))
    else
        echo "FAIL $name: $problem"
        if [[ -n "$stderr" ]]; then
            echo "--- standard error ---"
            cat "$stderr" 2>/dev/null
            echo "----------------------"
        fi
        failed=$((failed + 1))
    fi
}

# Keeps a picture of the screen as $KC_SHOTS/$1.png when KC_SHOTS names a folder.
shoot() {
    if [[ -n "${KC_SHOTS:-}" ]]; then import -window root "$KC_SHOTS/$1.png"; fi
}

# Shared by the tests of the real program; sourced, not run.

# `kill` sends only to processes of this test desktop. The scripts end their helpers by process
# number, often after a helper has ended by itself; its number is free by then and may already
# be another test's process (tests run side by side on one machine). Every process a test
# desktop starts has its temporary folder under the desktop's (tests/support/test-desktop.sh sets
# KC_DESKTOP_TMPDIR), so one whose temporary folder lies elsewhere is left alone. Outside a test
# desktop, and for anything but process numbers, this is the shell's own kill.
kill() {
    local arguments=() argument environment targets=0 left_alone=0
    [[ -n "${KC_DESKTOP_TMPDIR:-}" ]] || { builtin kill "$@"; return; }
    for argument in "$@"; do
        if [[ "$argument" =~ ^[0-9]+$ ]]; then
            # An environment that can't be read (a process just forked, or ended) says nothing.
            environment=$(tr '\0' '\n' <"/proc/$argument/environ" 2>/dev/null)
            if [[ -n "$environment" ]] && ! grep -q "^TMPDIR=$KC_DESKTOP_TMPDIR" <<<"$environment"; then
                left_alone=$((left_alone + 1))
                continue
            fi
            targets=$((targets + 1))
        fi
        arguments+=("$argument")
    done
    # Nothing of ours left to signal: as for a process that has gone.
    if ((targets == 0 && left_alone > 0)); then return 1; fi
    builtin kill "${arguments[@]}"
}

# Ends the test with its one result: PASS when $problem is empty, else FAIL with the problem and
# the program's standard error (kept in $root/stderr). $1 names what the test checks ($2, when
# given, is its shorter name in a failure).
report_and_exit() {
    if [[ -z "$problem" ]]; then
        echo "PASS $1"
        echo "1 passed, 0 failed"
        exit 0
    fi
    echo "FAIL ${2:-$1}: $problem"
    if [[ -f "$root/stderr" ]]; then
        echo "--- standard error ---"
        cat "$root/stderr"
        echo "----------------------"
    fi
    echo "0 passed, 1 failed"
    exit 1
}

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

# A screen still moving after an input (an animation, a render that lands later) is waited for
# with `poll N steady_for MILLISECONDS COMMAND...`: true once COMMAND has printed the same thing
# for at least that long, which is then in $steady_output. `steady_reset` starts each wait.
steady_reset() {
    steady_output=""
    steady_since=""
}
steady_reset

steady_for() {
    local millis=$1
    shift
    local current now
    current=$("$@") || return 1
    now=$(date +%s%3N)
    if [[ -z "$steady_since" || "$current" != "$steady_output" ]]; then
        steady_output=$current
        steady_since=$now
        return 1
    fi
    ((now - steady_since >= millis))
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

# True once another client owns the X selection named $1 (a tray host owns
# _NET_SYSTEM_TRAY_S0 once its tray takes icons).
selection_owned() {
    python3 - "$1" <<'PYTHON'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XGetSelectionOwner.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
owner = x.XGetSelectionOwner(display, x.XInternAtom(display, sys.argv[1].encode(), 0))
x.XCloseDisplay(display)
sys.exit(0 if owner else 1)
PYTHON
}

# True once some client has grabbed the key $2 (a key name such as "1") with exactly the
# modifier mask $1 (8: Alt) on the root window, as a global shortcut does: the same grab is
# then refused to anyone else.
key_grabbed() {
    python3 - "$1" "$2" <<'PYTHON'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XStringToKeysym.restype = ctypes.c_ulong
x.XStringToKeysym.argtypes = [ctypes.c_char_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong,
                       ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XUngrabKey.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_uint, ctypes.c_ulong]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]

class ErrorEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("display", ctypes.c_void_p),
                ("resourceid", ctypes.c_ulong), ("serial", ctypes.c_ulong),
                ("error_code", ctypes.c_ubyte), ("request_code", ctypes.c_ubyte),
                ("minor_code", ctypes.c_ubyte)]

BAD_ACCESS, GRAB_MODE_ASYNC = 10, 1
refused = []
handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.POINTER(ErrorEvent))
handler = handler_type(lambda display, event: refused.append(event.contents.error_code) or 0)
x.XSetErrorHandler.argtypes = [handler_type]
x.XSetErrorHandler(handler)
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
root = x.XDefaultRootWindow(display)
keycode = x.XKeysymToKeycode(display, x.XStringToKeysym(sys.argv[2].encode()))
modifiers = int(sys.argv[1])
x.XGrabKey(display, keycode, modifiers, root, 0, GRAB_MODE_ASYNC, GRAB_MODE_ASYNC)
x.XSync(display, 0)
if not refused:
    x.XUngrabKey(display, keycode, modifiers, root)
    x.XSync(display, 0)
x.XCloseDisplay(display)
sys.exit(0 if BAD_ACCESS in refused else 1)
PYTHON
}

# True once the running program takes a later start's arguments: a start of the program with
# --background hands them over and ends with status 0. The running program takes them on its
# main thread after everything queued there before (the launch's last step, earlier hand-overs
# and what they set off), and ignores --background, so this is a barrier that changes nothing.
# $1: the runtime folder (XDG_RUNTIME_DIR) the program was given; the rest: the command that
# starts it, environment included. The probe runs only once the program's socket exists, so it
# never becomes the first instance itself.
answers() {
    local socket=$1/com.quorvian.kestrelcapture/instance
    shift
    [[ -S "$socket" ]] || return 1
    timeout 10 "$@" --background >/dev/null 2>&1
}

# `xdotool search` with these arguments, printing the ids found; nonzero when there are none.
# A window that goes away while xdotool walks the windows (a question just answered, destroyed
# a moment after it was unmapped) makes it die of the X error with only some of them printed:
# it looks again then, so a window closing elsewhere never hides one that stays.
search_windows() {
    local found attempt error="${root:-${TMPDIR:-/tmp}}/search.$BASHPID.err"
    for ((attempt = 0; attempt < 20; attempt++)); do
        found=$(xdotool search "$@" 2>"$error")
        grep -q 'X Error' "$error" || break
    done
    rm -f "$error"
    [[ -n "$found" ]] && echo "$found"
}

# Sets X, Y, WIDTH and HEIGHT to window $1's geometry; nonzero, changing none of them, once the
# window has gone.
window_geometry() {
    local geometry
    geometry=$(xdotool getwindowgeometry --shell "$1" 2>/dev/null) || return 1
    eval "$geometry"
}

# Our mapped windows, one "id x y width height" line each.
our_windows() {
    local id
    for id in $(search_windows --onlyvisible --classname '^kestrelcapture$'); do
        window_geometry "$id" || continue
        echo "$id $X $Y $WIDTH $HEIGHT"
    done
}

# The tray item: our one mapped window no larger than 64 by 64.
tray_item() { our_windows | awk '$4 <= 64 && $5 <= 64 { print; exit }' | grep .; }
# An open menu: a mapped window of ours taller than 100 and narrower than 600.
open_menu() { our_windows | awk '$5 > 100 && $4 < 600 { print; exit }' | grep .; }

# The notch's open sheet: our "Notch" window, wide, at the top of the screen; prints its
# "id x y width height". Other windows of ours may span the top too (a capture's preview sits
# in a clear window over the whole work area), so the sheet is told apart by its title as well.
notch_sheet() {
    local id x y w h
    while read -r id x y w h; do
        ((w >= 600 && y <= 40)) || continue
        [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == "Notch" ]] || continue
        echo "$id $x $y $w $h"
        return 0
    done < <(our_windows)
    return 1
}
no_notch_sheet() { ! notch_sheet >/dev/null; }
# Waits until the open sheet has kept one size for 0.3 s; its "id x y width height" is then in
# $sheet.
settled_sheet() {
    steady_reset
    poll 50 steady_for 300 notch_sheet || return 1
    sheet=$steady_output
}
# The desktop of the notch's scripts: a private session bus (ended at exit), the editor desktop
# with icewm's tray up, and the Library and settings set to open in the notch (the settings file
# in $settings). Nonzero with $problem set.
notch_desktop() {
    start_session_bus
    helpers+=("$DBUS_SESSION_BUS_PID")
    editor_desktop || return 1
    poll 100 selection_owned _NET_SYSTEM_TRAY_S0 || { problem="icewm's tray never took the tray selection"; return 1; }
    settings="$root/config/kestrelcapture/settings.json"
    mkdir -p "$root/data/Zephyrsnap" "$(dirname "$settings")"
    echo '{"surfacePlacement": "notch"}' >"$settings"
}
# The tray click that opens the notch home; waits until the home sheet stands still at the top
# (its "id x y width height" in $sheet), then moves the pointer away from it, so no hover look
# changes what is read from the sheet.
open_home() {
    local item x y w h
    item=$(tray_item) || return 1
    read -r _ x y w h <<<"$item"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    settled_sheet || return 1
    xdotool mousemove 960 900
}
# The settings in the notch, reached from the tray item: the notch home, its All Captures tab,
# then that sheet's Settings tab (the tabs found by where the bar lays them out: 116 points into
# the home's 760-wide bar, 188 into the Library sheet's 900). Nonzero with $problem set at the
# step that closes the notch.
open_notch_settings() {
    local x y w h
    read -r _ x y w h <<<"$(tray_item)"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    settled_sheet || { problem="a tray click opened no notch home"; return 1; }
    xdotool mousemove $((960 - 760 / 2 + 116)) 19 click 1
    settled_sheet || { problem="the All Captures tab closed the notch"; return 1; }
    xdotool mousemove $((960 - 900 / 2 + 188)) 19 click 1
    settled_sheet || { problem="the Settings tab closed the notch"; return 1; }
}

# Ends the program in $pid with SIGTERM; sets $problem unless it ended within 10 s.
stop_program() {
    kill -s TERM "$pid"
    poll 100 gone "$pid" || problem="still running 10 s after SIGTERM"
    wait "$pid" 2>/dev/null
    pid=""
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

# Keeps a picture of the screen as $KC_SHOTS/$1.png when KC_SHOTS names a folder. The pictures
# are for people to look at, and no check depends on them: a window just mapped may still be
# painting, so the picture is kept once two grabs in a row are the same (at most 20 grabs).
# Without KC_SHOTS nothing waits.
shoot() {
    [[ -n "${KC_SHOTS:-}" ]] || return 0
    local previous="" current i
    for ((i = 0; i < 20; i++)); do
        current=$(import -window root png:- | md5sum)
        [[ "$current" == "$previous" ]] && break
        previous=$current
    done
    import -window root "$KC_SHOTS/$1.png"
}

# The movie's length in seconds, or nothing.
movie_seconds() {
    ffprobe -v error -show_entries format=duration -of default=noprint_wrappers=1:nokey=1 "$1" 2>/dev/null
}
# True once movie $1 reads as longer than $2 seconds.
movie_longer_than() {
    local seconds
    seconds=$(movie_seconds "$1")
    awk -v seconds="${seconds:-0}" -v least="$2" 'BEGIN { exit !(seconds + 0 > least) }'
}

# Runs the script again in a mount namespace of its own (a user namespace too without root),
# so what it mounts is seen by it and what it starts alone: `own_mount_namespace "$0" "$@"`
# before anything else. Returns in the new namespace.
own_mount_namespace() {
    [[ -n "${KC_OWN_MOUNTS:-}" ]] && return 0
    local own=(-m --propagation private)
    ((EUID == 0)) || own=(-r "${own[@]}")
    exec env KC_OWN_MOUNTS=1 unshare "${own[@]}" bash "$@"
}

# An X server of the script's own, 1280x720, for a test that ends the server under the
# program; $1 is a folder for its pipe and log. Sets DISPLAY to it and $own_server to its
# process; nonzero when it does not start. Its display number is taken as the test desktops
# take theirs (tests/support/test-desktop.sh): the lowest free one from 100 whose lock this
# script holds, so a server giving that number up never unlinks the new one's socket. The lock
# is held until the next call, which must come after the earlier server has gone.
own_x_server() {
    local locks=/tmp/kc-test-displays n number=""
    [[ -n "${own_server_lock:-}" ]] && exec {own_server_lock}>&-
    own_server_lock=""
    own_server=""
    mkdir -p "$locks" && chmod 1777 "$locks" 2>/dev/null
    for ((n = 100; n < 1000; n++)); do
        exec {own_server_lock}>>"$locks/$n" || continue
        if flock -n "$own_server_lock" && [[ ! -e "/tmp/.X11-unix/X$n" ]]; then
            number=$n
            break
        fi
        exec {own_server_lock}>&-
    done
    [[ -n "$number" ]] || { own_server_lock=""; return 1; }
    rm -f "$1/displayfd"
    mkfifo "$1/displayfd" || return 1
    # -noreset, as the test desktops: a client connecting while the server starts over is refused.
    Xvfb ":$number" -displayfd 3 -noreset -screen 0 1280x720x24 -nolisten tcp 3>"$1/displayfd" >"$1/xvfb.log" 2>&1 &
    own_server=$!
    local ready=""
    read -r -t 30 ready <"$1/displayfd"
    [[ -n "$(tr -dc '0-9' <<<"$ready")" ]] || return 1
    export DISPLAY=":$number"
}

# The frame of a script that runs the program on X servers of its own (own_x_server), with a
# private session bus and sound server (no microphone): `own_servers_script_start TOOL...` makes
# $root, a fresh folder removed at exit, and ends the script through its own finish() (define
# it first) unless every tool named is there and the sound server comes up. At exit the program
# in $pid is ended outright; the window manager in $wm, the server in $server, the sound server
# and the bus politely.
own_servers_script_start() {
    root=$(mktemp -d)
    pid="" server="" wm="" problem=""
    helpers=()
    trap own_servers_cleanup EXIT
    local tool
    for tool in Xvfb gdbus dbus-launch pulseaudio pactl "$@"; do
        command -v "$tool" >/dev/null || { problem="$tool is missing"; finish; }
    done
    start_session_bus
    private_sound_server no-microphone || finish
}

own_servers_cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "$wm" ]] && kill "$wm" 2>/dev/null
    [[ -n "$server" ]] && kill "$server" 2>/dev/null
    [[ -n "${pulse_pid:-}" ]] && kill "$pulse_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}

# After a logout: waits (15 s at most) for the program in $pid to end by itself, then adds to
# $problem unless it ended with status 0 and the recording in the session folder $1 is saved,
# with its "capture.json" and its row in the history of the data folder $2.
ended_with_recording_saved() {
    local status
    poll 150 gone "$pid" || { problem="$problem; still running 15 s after its display went away"; return; }
    wait "$pid"
    status=$?
    pid=""
    ((status == 0)) || problem="$problem; ended with status $status"
    [[ -f "$1/capture.json" ]] || problem="$problem; no capture.json"
    grep -q "$(basename "$1")" "$2/Zephyrsnap/history.json" 2>/dev/null || problem="$problem; no history row"
}

# --- the frame of a desktop test script -------------------------------------------------------
# `desktop_script_start TOOL...` makes $root, a fresh folder removed at exit, and ends the script
# through its own finish() (define it first) unless it runs on an X display with every tool named.
# What the script starts is ended at exit: the program in $pid outright, anything added to
# `helpers` (window manager, backdrop, page windows) politely.
# What is wrong with the session folder $1's "capture.json" and "input.json" for a recording of
# $2 x $3 pixels lasting at least $4 seconds, one problem a clause; nothing when all is well:
# keys sorted, version 1, the size, a synthesized pointer, system sound, a press recorded.
manifest_problems() {
    python3 - "$@" <<'PYTHON'
import json, sys
folder, width, height, shortest = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4])
manifest = json.load(open(folder + "/capture.json"))
problems = []
if list(manifest) != sorted(manifest): problems.append("keys not sorted")
if manifest.get("version") != 1: problems.append("version %r" % manifest.get("version"))
if (manifest.get("pixelWidth"), manifest.get("pixelHeight")) != (width, height):
    problems.append("size %r x %r" % (manifest.get("pixelWidth"), manifest.get("pixelHeight")))
if manifest.get("pointerSynthesized") is not True: problems.append("pointerSynthesized")
if manifest.get("includesSystemAudio") is not True: problems.append("includesSystemAudio")
if manifest.get("duration", 0) < shortest: problems.append("duration %r" % manifest.get("duration"))
presses = json.load(open(folder + "/input.json")).get("presses", [])
if not presses: problems.append("no press in input.json")
print("; ".join(problems))
PYTHON
}

# A private session bus from here on (its address and process in DBUS_SESSION_BUS_ADDRESS and
# DBUS_SESSION_BUS_PID), ended by the caller with the rest of its helpers. It starts no service
# on demand (tests/support/session-bus.conf): what a test needs on it, it starts itself.
start_session_bus() {
    local config=${KC_SESSION_BUS_CONFIG:-$(cd "$(dirname "${BASH_SOURCE[0]}")/../support" && pwd)/session-bus.conf}
    eval "$(dbus-launch --sh-syntax --config-file="$config")"
}

desktop_script_start() {
    root=$(mktemp -d)
    pid=""
    helpers=()
    problem=""
    trap desktop_script_cleanup EXIT
    [[ -n "${DISPLAY:-}" ]] || { problem="no DISPLAY; run under xvfb-run"; finish; }
    # ImageMagick's own convert, never another program of that name earlier on the PATH.
    if [ -x /usr/bin/convert ]; then convert() { /usr/bin/convert "$@"; }; fi
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { problem="$tool is missing"; finish; }
    done
}

desktop_script_cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    local helper
    for helper in "${helpers[@]}"; do kill "$helper" 2>/dev/null; done
    rm -rf "$root"
}

# A private sound server in $root/pulse, ended at exit (its process in $pulse_pid and `helpers`):
# a null sink "speakers" as the default output, and a microphone "testmic" (named "Test Mic")
# that hears what the speakers play, left out when $1 is "no-microphone". PULSE_SERVER points
# at it from then on. Nonzero with $problem set when it does not come up.
private_sound_server() {
    local microphone=(
        --load="module-remap-source master=speakers.monitor source_name=testmic source_properties='device.description=\"Test Mic\"'")
    [[ "${1:-}" == no-microphone ]] && microphone=()
    mkdir -p "$root/pulse"
    export PULSE_SERVER="unix:$root/pulse/native"
    HOME="$root" XDG_RUNTIME_DIR="$root/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 \
        --use-pid-file=false --log-level=error --disable-shm=true \
        --load="module-native-protocol-unix socket=$root/pulse/native" \
        --load="module-null-sink sink_name=speakers rate=48000" \
        "${microphone[@]}" \
        --load="module-always-sink" >"$root/pulse.log" 2>&1 &
    pulse_pid=$!
    helpers+=("$pulse_pid")
    poll 100 pactl info >/dev/null 2>&1 || { problem="the sound server never answered"; return 1; }
    if ((${#microphone[@]} > 0)); then
        pactl list sources short 2>/dev/null | grep -q testmic || { problem="the test microphone is missing"; return 1; }
    fi
    pactl set-default-sink speakers >/dev/null 2>&1
}

# The latency the private sound server's sink is configured to, in microseconds.
sink_latency() {
    pactl list sinks | awk '/configured/ { for (i = 1; i <= NF; i++) if ($i == "configured") print $(i + 1) }'
}

# How many of the 16-bit samples on standard input are not silence.
sounding() { od -An -v -t d2 -w2 | awk '$1 > 300 || $1 < -300 { n++ } END { print n + 0 }'; }
# Adds to $heard the sounding samples recorded into the raw file $1 since the last look ($checked
# bytes were looked at; set both to 0 before a recording), and is true once $heard reaches $2.
# The recording grows all the while: reading it whole each time would take longer and longer.
heard_at_least() {
    local size
    size=$(stat -c %s "$1" 2>/dev/null) || return 1
    size=$((size / 2 * 2))
    if ((size > checked)); then
        heard=$((heard + $(tail -c +$((checked + 1)) "$1" | head -c $((size - checked)) | sounding)))
        checked=$size
    fi
    ((heard >= $2))
}

# A recording session made with ffmpeg in the folder $1, its wallpaper in $root (see
# tools/studio-session.sh); nonzero with $problem set when it could not be made.
studio_session() {
    bash "$(dirname "${BASH_SOURCE[0]}")/tools/studio-session.sh" "$1" "$root/wallpaper.jpg" ||
        { problem="the session fixture could not be made"; return 1; }
}

# Prints "x y", the screen point at the middle of the first word $1 that OCR reads on the
# screen between the heights $2 and $3 (the whole screen without them), across its whole width;
# "3*" is any word that starts with 3 (OCR may join "3 seconds" into one). Light text on the
# program's dark bars reads best negated and enlarged; one thread reads a band in half a second
# where a thread per core on a busy machine takes most of a minute. $4 enlarges more than the
# usual two times (small text).
word_at() {
    local word=$1 top=${2:-0} bottom=${3:-1080} scale=${4:-2}
    import -window root "$root/ocr.png" 2>/dev/null || return 1
    # As the screen is, then with its greys pulled apart: a bar's words over a busy window (a
    # terminal, the Studio's timeline) beside their symbols read better so.
    local contrast
    for contrast in "" "30%,70%"; do
        convert "$root/ocr.png" -crop "0x$((bottom - top))+0+$top" +repage -colorspace gray \
            -negate ${contrast:+-level "$contrast"} -resize "$((scale * 100))%" "$root/ocr-band.png" 2>/dev/null || return 1
        # Read whole before it is searched: awk leaves at the first match, and a reader still
        # writing then would die of the closed pipe and fail the pipeline under pipefail.
        local words
        words=$(OMP_THREAD_LIMIT=1 tesseract "$root/ocr-band.png" - --psm 11 tsv 2>/dev/null) || return 1
        awk -F'\t' -v w="$word" -v top="$top" -v k="$scale" '
            NR > 1 && ($12 == w || (w ~ /\*$/ && index($12, substr(w, 1, length(w) - 1)) == 1)) { printf "%d %d\n", ($7 + $9 / 2) / k, top + ($8 + $10 / 2) / k; found = 1; exit }
            END { exit !found }' <<<"$words" && return 0
    done
    return 1
}

# The notch's notice, read at the top of a 1920-wide screen: its whole line of words. Only
# the notch's band is read, so a notice shown for a few seconds is read again and again meanwhile.
notice_text() {
    import -window root -crop 1000x140+460+0 +repage "$root/notice.png" 2>/dev/null || return 1
    convert "$root/notice.png" -colorspace gray -negate -resize 200% "$root/notice-big.png" &&
        OMP_THREAD_LIMIT=1 tesseract "$root/notice-big.png" - --psm 6 2>/dev/null | tr '\n' ' '
}

# Alt+1, Screen, then Record in the capture bar: the bar's set-up step of a whole-screen
# recording is open. Record is looked for between the heights $1 and $2 (the whole screen by
# default; a band holding only the bar reads better over a plain gradient). Sets record_x and
# record_y (where Record was clicked) and, on a failure, `problem`; returns non-zero then.
open_screen_record_step() {
    xdotool key alt+1
    poll 100 overlay_shown && poll 100 keyboard_taken || { problem="Alt+1 didn't open the capture overlay"; return 1; }
    poll 50 word_at Screen 0 120 >/dev/null || { problem="no Screen in the pick bar"; return 1; }
    click_word Screen 0 120
    # The bar slides in: its Record is clicked where it rests.
    steady_reset
    poll 100 steady_for 400 word_at Record "${1:-0}" "${2:-1080}" || { problem="no capture bar after Screen"; return 1; }
    local at=$steady_output
    record_x=${at% *} record_y=${at#* }
    xdotool mousemove "$record_x" "$record_y" click 1
    poll 50 word_at Camera $((record_y - 60)) $((record_y + 60)) >/dev/null ||
        { problem="Record showed no set-up step"; return 1; }
}

# Clicks the first word $1 that OCR finds between the heights $2 and $3.
click_word() {
    local at
    at=$(word_at "$@") || return 1
    xdotool mousemove ${at% *} ${at#* } click 1
}

# The capture overlay: shown once a window of ours is mapped; gone once nobody holds the
# keyboard. `dismiss_overlay` presses Escape until the overlay has let the keyboard go.
overlay_shown() { search_windows --onlyvisible --classname '^kestrelcapture$' >/dev/null; }
overlay_gone() { ! keyboard_taken; }
dismiss_overlay() {
    local i
    for i in 1 2 3; do
        keyboard_taken || return 0
        xdotool key Escape
        poll 20 overlay_gone && return 0
    done
    return 1
}

# Splits the screen (one RandR output) into monitors side by side, the full height of the
# screen, as a split wide monitor or a remote desktop shows it: `split_screen LEFT:0:1920
# RIGHT:1920:1280` (name:x:width each). The first holds the output and is the primary one;
# monitors made before are taken away first, so a later call changes the arrangement while the
# program runs, as a user's `xrandr --setmonitor` does. Nonzero when the server won't have it.
split_screen() {
    python3 - "$@" <<'PYTHON'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
rr = ctypes.cdll.LoadLibrary("libXrandr.so.2")
class Resources(ctypes.Structure):
    _fields_ = [("timestamp", ctypes.c_ulong), ("configTimestamp", ctypes.c_ulong),
                ("ncrtc", ctypes.c_int), ("crtcs", ctypes.POINTER(ctypes.c_ulong)),
                ("noutput", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]
class Monitor(ctypes.Structure):
    _fields_ = [("name", ctypes.c_ulong), ("primary", ctypes.c_int), ("automatic", ctypes.c_int),
                ("noutput", ctypes.c_int), ("x", ctypes.c_int), ("y", ctypes.c_int),
                ("width", ctypes.c_int), ("height", ctypes.c_int), ("mwidth", ctypes.c_int),
                ("mheight", ctypes.c_int), ("outputs", ctypes.POINTER(ctypes.c_ulong))]
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XDefaultScreen.argtypes = [ctypes.c_void_p]
x.XDisplayHeight.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
rr.XRRGetScreenResourcesCurrent.restype = ctypes.POINTER(Resources)
rr.XRRGetScreenResourcesCurrent.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
rr.XRRGetMonitors.restype = ctypes.POINTER(Monitor)
rr.XRRGetMonitors.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
rr.XRRDeleteMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong]
rr.XRRAllocateMonitor.restype = ctypes.POINTER(Monitor)
rr.XRRAllocateMonitor.argtypes = [ctypes.c_void_p, ctypes.c_int]
rr.XRRSetMonitor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Monitor)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
root = x.XDefaultRootWindow(display)
height = x.XDisplayHeight(display, x.XDefaultScreen(display))
resources = rr.XRRGetScreenResourcesCurrent(display, root)
if not resources or resources.contents.noutput != 1:
    sys.exit(1)
count = ctypes.c_int(0)
made = rr.XRRGetMonitors(display, root, 0, ctypes.byref(count))
for i in range(count.value):
    if not made[i].automatic:
        rr.XRRDeleteMonitor(display, root, made[i].name)
for index, spec in enumerate(sys.argv[1:]):
    name, left, width = spec.split(":")
    output = index == 0
    monitor = rr.XRRAllocateMonitor(display, 1 if output else 0)
    m = monitor.contents
    m.name = x.XInternAtom(display, name.encode(), 0)
    m.primary = 1 if output else 0
    m.x, m.y, m.width, m.height = int(left), 0, int(width), height
    m.mwidth, m.mheight = int(width) * 254 // 960, height * 286 // 1080
    if output:
        m.outputs[0] = resources.contents.outputs[0]
    rr.XRRSetMonitor(display, root, monitor)
x.XSync(display, 0)
PYTHON
}

# --- the screenshot editor's road, shared by its scripts ---------------------------------------
# They start with desktop_script_start and set $binary. Each step returns nonzero with $problem
# set.

# icewm, waited for until it manages windows: a window mapped before then is taken over (and
# unmapped for a moment) while the script already works with it.
start_icewm() {
    icewm >/dev/null 2>&1 &
    helpers+=("$!")
    wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    poll 600 wm_up || { problem="icewm never came up"; return 1; }
}

# A picture that differs along both axes, $root/backdrop.png, shown as a borderless window over
# the whole 1920x1080 screen (ended at exit): whatever the program draws over it, or leaves out
# of a capture, shows up as a difference from it. Nonzero with $problem set when it won't show.
gradient_backdrop() {
    convert -size 1920x1080 gradient:red-blue \
        \( -size 1080x1920 gradient:black-lime -rotate 90 \) -compose plus -composite -depth 8 \
        "$root/backdrop.png" || { problem="couldn't make the backdrop picture"; return 1; }
    display -geometry +0+0 -borderwidth 0 "$root/backdrop.png" &
    helpers+=($!)
    backdrop_shown() { search_windows --onlyvisible --name 'backdrop\.png' >/dev/null; }
    poll 100 backdrop_shown || { problem="the backdrop window never showed"; return 1; }
}

# icewm with a red-to-blue picture on the root window, so captures and cards show something;
# the folders of a private home in $root.
editor_desktop() {
    home="$root/home"
    mkdir -p "$home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
    chmod 0700 "$root/runtime"
    history_folder="$root/data/Zephyrsnap/History"
    start_icewm || return 1
    convert -size 1920x1080 gradient:red-blue -depth 8 "$root/backdrop.png" || { problem="no backdrop"; return 1; }
    icewmbg --image="$root/backdrop.png" >/dev/null 2>&1 &
    helpers+=("$!")
    painted() {
        import -window root "$root/bg.png" 2>/dev/null &&
            convert "$root/bg.png" -crop 1x1+960+100 txt:- 2>/dev/null | tail -1 | grep -qv '#000000'
    }
    poll 100 painted || { problem="icewmbg never painted the backdrop"; return 1; }
}

# The window at ${ww}x${wh}+${wx}+${wy} (set by the script) into $root/$1.png. One process,
# light compression: a grab is the step the editor scripts repeat most. The file carries no time
# of writing, so two grabs of the same pixels have the same checksum.
grab() {
    import -window root -crop "${ww}x${wh}+${wx}+${wy}" +repage -define png:compression-level=1 \
        -define png:exclude-chunk=date,time "$root/$1.png" 2>/dev/null
}

# Starts $binary with every location in the folders editor_desktop makes in $root: the leading
# NAME=VALUE arguments join its environment, the others are its own
# (`start_program_in_root KC_MOTION_TIMING=1 --background`). Its output is added to
# $root/stdout and $root/stderr. Sets $pid; nonzero with $problem set unless the program comes to
# catch SIGTERM, its sign that it is up.
start_program_in_root() {
    local environment=()
    while (($# > 0)) && [[ "$1" == *=* ]]; do
        environment+=("$1")
        shift
    done
    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" env "${environment[@]}" "$binary" "$@" \
        >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler"; return 1; }
}

# The Library window's id, once it is mapped.
library_window() { search_windows --onlyvisible --name '^Library$' | head -1; }

# The Library the program opens at its start when History exists, brought to the front: sets
# $library and its geometry ($X $Y $WIDTH $HEIGHT, and $lx $ly, which stay when another window's
# geometry is read) and waits for its grid to stand still. Nonzero with $problem set when no
# Library opens.
open_library() {
    poll 150 library_window >/dev/null || { problem="the Library did not open"; return 1; }
    library=$(library_window)
    xdotool windowactivate --sync "$library" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$library")"
    lx=$X
    ly=$Y
    steady_reset
    poll 100 steady_for 500 grid_sum || true
}
# A checksum of the Library's grid, the cards of its first rows.
grid_sum() { import -window root -crop 700x300+$((lx + 230))+$((ly + 90)) png:- 2>/dev/null | md5sum; }

# The drag source program $1 offering the file $2 from its window at 40,300, as another program
# would; what it reads of the XDND exchange goes to $root/drag-source, a line each
# (`drag_said "status accepted"`). Sets $drag_pid; nonzero with $problem set when it doesn't
# come up.
drag_said() { grep -qx "$1" "$root/drag-source"; }
start_drag_source() {
    "$1" 40 300 "$2" >"$root/drag-source" 2>&1 &
    drag_pid=$!
    helpers+=("$drag_pid")
    drag_ready() { drag_said ready && xdotool search --onlyvisible --name '^Drag source$' >/dev/null; }
    poll 100 drag_ready || { problem="the drag source did not start: $(cat "$root/drag-source")"; return 1; }
}
# Presses on the drag source's window and moves to $1,$2 in eight steps; the button stays down.
drag_from_source_to() {
    xdotool mousemove 120 360 mousedown 1
    local step
    for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((120 + step * ($1 - 120) / 8)) $((360 + step * ($2 - 360) / 8)); done
}

# Lets go of the drag and ends the drag source once the Library has taken the drop
# (XdndFinished); nonzero with $problem set when it never does.
release_drag() {
    xdotool mouseup 1
    poll 300 drag_said "finished accepted" ||
        { problem="the Library did not take the drop ($(tr '\n' ' ' <"$root/drag-source"))"; return 1; }
    kill "$drag_pid" 2>/dev/null
    return 0
}

# The program with every location in $root, its shortcut grabbed and the first-run notice
# closed; the desktop as it is then in $root/before.png, to tell the card from what lies under it.
# It talks to the session bus in $program_bus when the script started one, else to none.
editor_program() {
    start_program_in_root DBUS_SESSION_BUS_ADDRESS="${program_bus:-unix:path=$root/no-bus}" || return 1
    poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; return 1; }
    xdotool mousemove 1133 24 click 1
    import -window root "$root/before.png"
}

# Alt+1, a click on the window at ($1, $2) to pick it, Return: the window's screenshot, the first
# in the history, in $shot. The overlay with the window picked is kept as "$3-1-picked" and the
# capture as "$3-2-capture.png" when KC_SHOTS is set. Nonzero with $problem set on a failure.
capture_window_at() {
    xdotool key alt+1
    poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay"; return 1; }
    poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; return 1; }
    xdotool mousemove "$1" "$2" mousemove $(($1 + 1)) $(($2 + 1)) click 1
    shoot "$3-1-picked"
    xdotool key Return
    shot_file() { compgen -G "$history_folder/*.png" | head -1; }
    poll 150 shot_file >/dev/null || { problem="no screenshot in the history"; return 1; }
    shot=$(shot_file)
    [[ -n "${KC_SHOTS:-}" ]] && cp "$shot" "$KC_SHOTS/$3-2-capture.png"
    return 0
}

# Alt+1, the area from (300, 200) to (900, 600), Return: the screenshot's road. Sets $shot and
# $stem to the new capture's; the pointer then rests where the card comes (a hovered card stays
# past its 8 seconds).
editor_capture() {
    local before
    before=$(ls "$history_folder" 2>/dev/null)
    xdotool key alt+1
    poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay"; return 1; }
    poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; return 1; }
    xdotool mousemove 300 200 mousedown 1 mousemove 500 300 mousemove 900 600 mouseup 1
    xdotool key Return
    xdotool mousemove 1766 948
    shot_file() {
        local name
        name=$(comm -13 <(echo "$before") <(ls "$history_folder" 2>/dev/null) | grep '\.png$' | head -1)
        [[ -n "$name" ]] && echo "$history_folder/$name"
    }
    poll 150 shot_file >/dev/null || { problem="no screenshot in the history"; return 1; }
    shot=$(shot_file)
    stem=$(basename "$shot" .png)
}

# Shows the picture $2 in a window titled $1 at (250, 150), under the area editor_capture
# takes, and waits for it. Nonzero with $problem set.
show_page() {
    display -geometry +250+150 -borderwidth 0 -title "$1" "$2" &
    helpers+=("$!")
    page_titled() { search_windows --onlyvisible --name "^$1\$" >/dev/null; }
    poll 100 page_titled "$1" || { problem="the $1 window never showed"; return 1; }
}

# The height of the editor window's menu bar, which holds its File menu.
editor_menu_bar=22
# The editor the card of the capture $stem opens on a double click, at the front: sets
# $editor and the geometry of its content under the menu bar, $wx $wy $ww $wh, then the places
# editor_layout names. Nonzero with
# $problem set when no editor opens.
editor_window() { search_windows --onlyvisible --name "^${stem}" | head -1; }
open_editor_from_card() {
    poll 100 card_settled || { problem="no preview card to open"; return 1; }
    xdotool mousemove 1766 948 click --repeat 2 --delay 80 1
    poll 300 editor_window >/dev/null || { problem="the card opened no editor"; return 1; }
    editor=$(editor_window)
    xdotool windowactivate --sync "$editor" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    # The editor's own layout starts under the window's menu bar (the File menu).
    wx=$X wy=$((Y + editor_menu_bar)) ww=$WIDTH wh=$((HEIGHT - editor_menu_bar))
    editor_layout
}

# The editor's road up to an open editor: the desktop, the program, a capture and the editor
# its card opens. Nonzero with $problem set at the step that failed.
editor_opened() { editor_desktop && editor_program && editor_capture && open_editor_from_card; }

# R and a drag in the middle of the canvas: a rectangle, an edit still to save ($1 names the
# mark in a failure). Sets cx and cy, the canvas point the drag went through.
draw_unsaved_mark() {
    cx=$((wx + canvas_w / 2))
    cy=$((wy + wh / 2 + 20))
    xdotool key r
    xdotool mousemove $((cx - 80)) $((cy - 50)) mousedown 1 mousemove $((cx - 20)) $((cy)) mousemove $((cx + 60)) $((cy + 40)) mouseup 1
    poll 50 edited || { problem="R and a drag left no edit for ${1:-the mark} (no edited mark in the title)"; return 1; }
}

# Where the editor window's parts are: the inspector is the last 388 points of the window;
# its rail's tabs are 66 apart, in the order Look, Tilt, Annotate, Redact.
editor_layout() {
    rail_x=$((wx + ww - 358))
    panel_x=$((wx + ww - 318)) panel_w=300
    canvas_w=$((ww - 388))
    panel_area="${panel_w}x$((wh - 60))+$((panel_x - wx))+60"
}
tab_y() { echo $((wy + 94 + 66 * $1)); }
open_tab() { xdotool mousemove "$rail_x" "$(tab_y "$1")" click 1; }

# Grabs the window into $1.png and prints what it holds, to compare.
window_print() { grab "$1" && md5sum <"$root/$1.png"; }
# A picture of the window for people to look at, once it has stopped changing (taken as it
# stands when it keeps moving).
step() {
    steady_reset
    poll 40 steady_for 300 window_print "step-$1" || true
}

# Prints "left top right bottom", the screen box of the words $1 read inside the window's area
# $2 (WxH+X+Y, in window points); nothing when they don't read there. A word matches as it
# stands or without the phrase's own last stop, so "Background" is not found in "Background,".
# Light text on a dark area is read negated.
text_box() {
    local phrase=$1 area=$2
    grab ocr-window
    convert "$root/ocr-window.png" -crop "$area" +repage -colorspace gray "$root/ocr-area.png" 2>/dev/null || return 1
    local mean
    mean=$(convert "$root/ocr-area.png" -format '%[fx:mean]' info: 2>/dev/null)
    local negate=()
    awk -v m="${mean:-1}" 'BEGIN { exit !(m < 0.5) }' && negate=(-negate)
    convert "$root/ocr-area.png" "${negate[@]}" -resize 200% "$root/ocr-big.png" 2>/dev/null || return 1
    local offset=${area#*+}
    OMP_THREAD_LIMIT=1 tesseract "$root/ocr-big.png" - --psm 11 tsv 2>/dev/null |
        python3 -c '
import sys
phrase, ox, oy, wx, wy = sys.argv[1].split(), int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
words = []
for line in sys.stdin:
    f = line.rstrip("\n").split("\t")
    if len(f) == 12 and f[0] == "5" and f[11].strip():
        words.append((f[11].strip(), int(f[6]), int(f[7]), int(f[8]), int(f[9])))
for i in range(len(words) - len(phrase) + 1):
    if all(words[i + k][0] in (w, w.rstrip(".,:")) for k, w in enumerate(phrase)):
        run = words[i:i + len(phrase)]
        left = min(w[1] for w in run); top = min(w[2] for w in run)
        right = max(w[1] + w[3] for w in run); bottom = max(w[2] + w[4] for w in run)
        x, y = wx + ox, wy + oy
        print(x + left // 2, y + top // 2, x + right // 2, y + bottom // 2)
        sys.exit(0)
sys.exit(1)
' "$phrase" "${offset%+*}" "${offset#*+}" "$wx" "$wy"
}
# Prints "x y", the middle of text_box's box.
text_at() {
    local box
    box=$(text_box "$@") || return 1
    read -r left top right bottom <<<"$box"
    echo $(((left + right) / 2)) $(((top + bottom) / 2))
}
in_panel() { text_at "$1" "$panel_area" >/dev/null; }
click_text() {
    local at
    at=$(text_at "$1" "$2") || return 1
    xdotool mousemove ${at% *} ${at#* } click 1
}
# The middle row of the panel's rows that are mostly accent blue (the Hide button; a switch is
# far narrower), in window points, or nothing.
hide_button_row() {
    grab panel
    local height=$((wh - 60))
    convert "$root/panel.png" -crop "${panel_w}x${height}+$((panel_x - wx))+60" +repage \
        -fuzz 10% -fill black -opaque white -fuzz 12% -fill white -opaque '#007AFF' -fuzz 0 -fill black +opaque white \
        -colorspace gray -scale "1x${height}!" -depth 8 txt:- 2>/dev/null |
        python3 -c '
import re, sys
rows = [int(m.group(1)) for m in (re.match(r"0,(\d+): \((\d+)", line) for line in sys.stdin)
        if m and int(m.group(2)) > 128]
if rows: print(60 + rows[len(rows) // 2])
'
}

# A checksum of the canvas column as it is drawn now.
canvas_sum() {
    grab canvas
    convert "$root/canvas.png" -crop "${canvas_w}x$((wh - 60))+0+60" +repage rgb:- 2>/dev/null | md5sum
}
canvas_changed_from() { [[ "$(canvas_sum)" != "$1" ]]; }
# The window's title marks unsaved edits.
edited() { xdotool getwindowname "$editor" 2>/dev/null | grep -q '\*'; }

# Look: the Background switch on, then another wallpaper tile: the first of the Glow family
# (the default backdrop is a wave). Each redraws the canvas; a step picture after each, named
# $1 and $2. Nonzero with $problem set.
pick_glow_wallpaper() {
    open_tab 0
    poll 20 in_panel "Background" || { problem="the Look tab shows no Background row"; return 1; }
    local at plain tide
    at=$(text_at "Background" "$panel_area")
    plain=$(canvas_sum)
    # The switch ends the row, left of the panel's scroll bar.
    xdotool mousemove $((panel_x + panel_w - 40)) "${at#* }" click 1
    poll 50 canvas_changed_from "$plain" || { problem="the Background switch didn't put a backdrop on the canvas"; return 1; }
    step "$1"
    poll 20 in_panel "Glow" || { problem="the Look tab shows no Glow wallpapers"; return 1; }
    at=$(text_at "Glow" "$panel_area")
    tide=$(canvas_sum)
    xdotool mousemove $((panel_x + 33)) $((${at#* } + 39)) click 1
    poll 50 canvas_changed_from "$tide" || { problem="a Glow wallpaper tile didn't change the backdrop"; return 1; }
    step "$2"
}

# Redact: opens the tab and waits for the status "$1" and the accent-blue Hide button titled
# "$2" (its white title reads negated); sets $row, the button's middle in window points.
# Nonzero with $problem set.
redact_offers() {
    open_tab 3
    poll 40 in_panel "$1" || { problem="the Redact tab never said \"$1\""; return 1; }
    row=""
    found_hide() { row=$(hide_button_row); [[ -n "$row" ]]; }
    poll 50 found_hide || { problem="the Redact tab offers nothing to hide"; return 1; }
    # Read inside the button only (its middle three quarters), so that the blue fill decides the
    # reading's negation whatever lies around it (the panel, the button's shadow).
    text_at "$2" "$((panel_w * 3 / 4))x30+$((panel_x - wx + panel_w / 8))+$((row - 15))" >/dev/null ||
        { problem="the Redact tab doesn't offer \"$2\""; return 1; }
}

# Moves the visible window titled exactly $1 to ($2, $3), where the window manager may not have
# put it; its geometry then is in $X $Y $WIDTH $HEIGHT and its id in $moved_window. Nonzero
# while there is no such window. Polled with a test of where it is now.
move_window() {
    moved_window=$(search_windows --onlyvisible --name "^$1\$" | head -n 1)
    [[ -n "$moved_window" ]] || return 1
    xdotool windowmove "$moved_window" "$2" "$3"
    eval "$(xdotool getwindowgeometry --shell "$moved_window")"
}

# Calls the program's automation action $1 ("StartScreenRecording") on the session bus.
automation_action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}

# StartScreenRecording, then waits for its movie in the Recordings folder $recordings to grow:
# sets $live to the session folder. Nonzero with $problem set when the recording doesn't run.
start_live_recording() {
    local answer
    answer=$(automation_action StartScreenRecording 2>&1)
    [[ "$answer" == "()" ]] || { problem="StartScreenRecording answered: $answer"; return 1; }
    live_movie() { compgen -G "$recordings/*.zephyrsnaprec/screen.mov" | head -1; }
    poll 300 live_movie >/dev/null || { problem="no screen.mov within 30 s of the start"; return 1; }
    live=$(dirname "$(live_movie)")
    poll 300 movie_longer_than "$live/screen.mov" 0.5 || { problem="the recording's movie never grew"; return 1; }
}

# A message box of ours that came since $ours_before (our windows' ids, sorted) was taken: a
# new window of the program sized like one; prints its id.
message_box() {
    local w
    for w in $(comm -13 <(echo "$ours_before") <(our_window_ids)); do
        window_geometry "$w" || continue
        ((WIDTH > 200 && HEIGHT > 80 && WIDTH < 1200 && HEIGHT < 700)) && { echo "$w"; return 0; }
    done
    return 1
}
# Our windows' ids now, for message_box.
our_window_ids() { search_windows --onlyvisible --classname '^kestrelcapture$' | sort; }

# The close question of the editor window $editor: another window of the program, sized like a
# sheet, below the title bar.
alert_window() {
    local w
    for w in $(search_windows --onlyvisible --classname '^kestrelcapture$'); do
        [[ "$w" == "$editor" ]] && continue
        window_geometry "$w" || continue
        ((WIDTH > 200 && HEIGHT > 80 && Y > 40 && WIDTH < 900)) && { echo "$w"; return 0; }
    done
    return 1
}

# The card is opaque over the desktop in the bottom-right corner, above the taskbar; folded, it
# is gone from there.
card_visible() {
    import -window root "$root/screen.png" 2>/dev/null || return 1
    convert "$root/screen.png" -crop 200x100+1666+896 +repage "$root/card.png"
    convert "$root/before.png" -crop 200x100+1666+896 +repage "$root/under.png"
    local changed
    changed=$(compare -metric AE -fuzz 2% "$root/card.png" "$root/under.png" null: 2>&1)
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 200 * 100 / 2))
}
card_folded() { ! card_visible; }
card_settled() { card_visible && card_visible; }

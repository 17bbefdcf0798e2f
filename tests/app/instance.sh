#!/usr/bin/env bash
# Usage: instance.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The program's launch and its single instance, with a private session bus:
#  1. a start from the autostart entry (--background) opens no window;
#  2. "kestrelcapture kestrelcapture://LIBRARY" from a second process hands the URL to the
#     first, which opens the Library exactly once, and the second process ends at once;
#     "kestrelcapture://snap" does nothing; a start with nothing to open opens the Library;
#  3. a first launch posts the first-run notice and opens no Library; the next launch opens it;
#  4. a JPEG opened with the program is imported and handed to the editor; other files are not;
#  5. a picture as tall as a long scrolling capture (1920 x 18000) opened with the program opens
#     in its editor and the Library; one past the largest size a picture may have is refused as
#     too large;
#  6. two starts at the same moment, 20 times over: each time one stays the instance and the
#     other hands over to it and ends.
# Set KC_SHOTS to a folder to keep pictures of the screen along the way.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
root=$(mktemp -d)
pid=""
passed=0
failed=0

cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT


# Any mapped window of ours (the notch panel, the overlay, a Library window).
our_windows() { xdotool search --onlyvisible --classname '^kestrelcapture$' 2>/dev/null; }

library_opens() { grep -c '^Library opened$' "$home/stderr"; }
# True once the Library has opened at least $1 times.
library_opened() { (($(library_opens) >= $1)); }



# A fresh home for the program: data, settings, temporary and runtime folders.
new_home() {
    home=$(mktemp -d -p "$root")
    mkdir -p "$home/data" "$home/config/kestrelcapture" "$home/tmp" "$home/runtime"
    chmod 0700 "$home/runtime"
}

# The program with its folders in the current home: "$(program)" ARGUMENTS...
program() {
    echo env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" TMPDIR="$home/tmp" \
        XDG_RUNTIME_DIR="$home/runtime" "$binary"
}

# True once the running program has taken a later start's arguments: it is past its launch
# and has handled every earlier hand-over.
settled() { answers "$home/runtime" $(program); }

# A later start of the program, which must hand over and end within 10 s.
later_start() {
    timeout 10 $(program) "$@" >/dev/null
}

start() {
    # Started directly (not through a function in a subshell), so $! is the program itself.
    $(program) "$@" >"$home/stdout" 2>"$home/stderr" &
    pid=$!
    poll 100 catches "$pid" 15 || return 1
    # Up and past the launch's last step, which runs on the next turn of the event loop.
    poll 100 settled
}

stop() {
    kill -s TERM "$pid"
    poll 100 gone "$pid"
    wait "$pid"
    local status=$?
    pid=""
    return $status
}

if [[ -z "${DISPLAY:-}" ]]; then
    echo "FAIL: no DISPLAY; run under xvfb-run"
    exit 1
fi
for tool in xdotool import convert dbus-launch; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
# A private session bus, never the desktop's.
start_session_bus

# 1 and 2: one running instance, driven by later starts -----------------------------------
new_home
# The Library shows in the notch, so its opening is a window that can be seen.
echo '{"surfacePlacement":"notch"}' >"$home/config/kestrelcapture/settings.json"
problem=""
if ! start --background; then
    problem="didn't come up"
elif [[ -n "$(our_windows)" ]]; then
    problem="a background start mapped a window"
fi
shoot 1-background-start
report "a background start shows no window" "$problem" "$home/stderr"

problem=""
if [[ -z "$pid" ]]; then
    problem="no running instance"
else
    later_start kestrelcapture://LIBRARY
    status=$?
    if [[ $status -ne 0 ]]; then
        problem="the second start ended with status $status"
    elif ! poll 50 library_opened 1; then
        problem="the first instance never opened the Library"
    elif ! poll 100 settled; then
        problem="stopped answering after the hand-over"
    else
        [[ $(library_opens) -eq 1 ]] || problem="the Library opened $(library_opens) times"
        # "Library opened" is logged as the surface is asked for; it maps a moment later.
        poll 50 our_windows >/dev/null || problem="no Library surface on screen"
    fi
fi
shoot 2-library-from-second-start
report "a second start's kestrelcapture://LIBRARY opens the Library once" "$problem" "$home/stderr"

problem=""
if [[ -n "$pid" ]]; then
    later_start kestrelcapture://snap kestrelcapture:capture
    status=$?
    poll 100 settled || problem="stopped answering after an unknown command"
    [[ $status -eq 0 ]] || problem="the second start ended with status $status"
    [[ $(library_opens) -eq 1 ]] || problem="an unknown command opened the Library"
    gone "$pid" && problem="the first instance died"
    # The autostart entry of a program that already runs changes nothing.
    later_start --background
    poll 100 settled || problem="stopped answering after a second background start"
    [[ $(library_opens) -eq 1 ]] || problem="a second background start opened the Library"
    later_start
    poll 50 library_opened 2 || problem="a start with nothing to open didn't reopen the Library"
fi
report "unknown commands and a second background start do nothing; a bare second start reopens the Library" "$problem" "$home/stderr"

problem=""
stop || problem="exit status $? after SIGTERM"
[[ -e "$home/runtime/com.quorvian.kestrelcapture/instance" ]] &&
    problem="the instance socket was left behind"
# Diagnostics go to standard error; standard output stays quiet.
[[ -s "$home/stdout" ]] && problem="printed on standard output: $(head -3 "$home/stdout")"
report "ends cleanly, takes its socket away and prints nothing on standard output" "$problem" "$home/stderr"

# 3: the first launch and the next ----------------------------------------------------------
new_home
problem=""
if ! start; then
    problem="didn't come up"
else
    [[ $(library_opens) -eq 0 ]] || problem="the first launch opened the Library"
    # The socket answers from its own thread as soon as it listens, which may be before the
    # launch has stored anything: the setting is waited for.
    stores_no_dock_icon() { grep -q '"showsDockIcon":false' "$home/config/kestrelcapture/settings.json" 2>/dev/null; }
    poll 100 stores_no_dock_icon || problem="the first launch didn't store showsDockIcon false"
    poll 50 our_windows >/dev/null || problem="no first-run notice on screen"
    shoot 3-first-run-notice
    stop || problem="exit status $? after SIGTERM"
fi
report "a first launch shows the first-run notice, not the Library" "$problem" "$home/stderr"

problem=""
if ! start; then
    problem="didn't come up"
else
    poll 30 library_opened 1 || problem="the next launch didn't open the Library"
    [[ $(library_opens) -le 1 ]] || problem="the next launch opened the Library $(library_opens) times"
    stop || problem="exit status $? after SIGTERM"
fi
report "the next launch opens the Library" "$problem" "$home/stderr"

# 4: pictures opened with the program ----------------------------------------------------------
# The screenshot editor's window, titled by the file's stem.
editor_shows() { xdotool search --onlyvisible --name "^$1" >/dev/null 2>&1; }
# True once the history holds a picture with the extension $1.
imported() { compgen -G "$home/data/Zephyrsnap/History/*.$1" >/dev/null; }
# Waits for the picture with the extension $1 to be copied into the history and its copy to
# open in an editor window; nonzero with $problem set otherwise ($2 names the picture).
opened_in_editor() {
    poll 100 imported "$1"
    local copies=("$home/data/Zephyrsnap/History"/*."$1")
    if [[ ! -f "${copies[0]}" ]]; then
        problem="$2 wasn't imported into the history within 10 s"
        return 1
    fi
    poll 100 editor_shows "$(basename "${copies[0]}" ".$1")" ||
        { problem="the history copy of $2 wasn't opened in an editor window within 10 s"; return 1; }
}
new_home
problem=""
mkdir -p "$home/pictures"
convert -size 64x48 xc:orange "$home/pictures/photo.jpg" 2>/dev/null ||
    /usr/bin/convert -size 64x48 xc:orange "$home/pictures/photo.jpg"
echo "notes" >"$home/pictures/notes.txt"
# Text under a picture's name is refused, with the cause.
echo "notes" >"$home/pictures/notes.jpg"
echo "no extension" >"$home/pictures/README"
# Relative names, taken from the folder the program was started in.
cd "$home/pictures" || exit 1
start photo.jpg notes.txt README notes.jpg
started=$?
cd - >/dev/null || exit 1
if [[ $started -ne 0 ]]; then
    problem="didn't come up"
else
    if ! opened_in_editor jpg "the JPEG"; then
        :
    elif ! poll 100 settled; then
        problem="stopped answering after the import"
    elif [[ $(ls "$home/data/Zephyrsnap/History" | wc -l) -ne 1 ]]; then
        problem="something other than the JPEG was imported"
    elif ! grep -qF "“notes.jpg” isn't a picture that can be opened." "$home/stderr"; then
        problem="the text file named notes.jpg wasn't refused as no picture"
    fi
    [[ -f "$home/pictures/photo.jpg" ]] || problem="the original picture was moved"
    [[ $(library_opens) -eq 0 ]] || problem="a launch that opened files opened the Library"
    stop || problem="exit status $? after SIGTERM"
fi
report "a picture opened with the program is imported; other files are ignored or refused" "$problem" "$home/stderr"

# 5: large pictures opened with the program ----------------------------------------------------
# A PNG of $2 x $3 pixels at $1, bands of colour down it; with "header" as $4 its pixel data is
# left out (only its size is read before it is refused).
write_png() {
    python3 - "$@" <<'PYTHON'
import struct, sys, zlib
path, width, height = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
header_only = len(sys.argv) > 4
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
with open(path, "wb") as out:
    out.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
    pixels = zlib.compressobj(1)
    data = b""
    if not header_only:
        bands = [b"\0" + bytes((band, 255 - band, 128)) * width for band in range(0, 256, 16)]
        parts = [pixels.compress(bands[y * len(bands) // height]) for y in range(height)]
        data = b"".join(parts) + pixels.flush()
    out.write(chunk(b"IDAT", data) + chunk(b"IEND", b""))
PYTHON
}
new_home
problem=""
mkdir -p "$home/pictures"
write_png "$home/pictures/tall.png" 1920 18000 && write_png "$home/pictures/huge.png" 20000 20000 header ||
    problem="the pictures could not be made"
if [[ -z "$problem" ]] && ! start "$home/pictures/tall.png" "$home/pictures/huge.png"; then
    problem="didn't come up"
elif [[ -z "$problem" ]]; then
    if ! opened_in_editor png "the tall picture"; then
        :
    elif [[ $(ls "$home/data/Zephyrsnap/History" | wc -l) -ne 1 ]]; then
        problem="the picture past the largest size was imported"
    elif ! grep -qF "“huge.png” is too large to open: 20000 × 20000 pixels is more than the 120 megapixels a picture may have." "$home/stderr"; then
        problem="the picture past the largest size wasn't refused as too large"
    fi
    shoot 5-tall-picture-editor
    if [[ -z "$problem" ]]; then
        later_start kestrelcapture://library
        poll 50 library_opened 1 || problem="the Library didn't open"
        shoot 5-tall-picture-library
    fi
    stop || problem="exit status $? after SIGTERM"
fi
report "a tall picture opens in its editor and the Library; one past the largest size is refused as too large" "$problem" "$home/stderr"

# 6: two starts at the same moment --------------------------------------------------------------
new_home
echo '{"surfacePlacement":"notch"}' >"$home/config/kestrelcapture/settings.json"
# True once one of the processes $1 and $2 has ended.
one_gone() { gone "$1" || gone "$2"; }
problem=""
for ((round = 1; round <= 20; round++)); do
    $(program) --background >/dev/null 2>>"$home/stderr" &
    first=$!
    $(program) --background >/dev/null 2>>"$home/stderr" &
    second=$!
    if ! poll 100 one_gone "$first" "$second"; then
        problem="round $round: both starts stayed running"
    else
        ended=$first survivor=$second
        gone "$first" || { ended=$second survivor=$first; }
        wait "$ended"
        status=$?
        pid=$survivor
        if [[ $status -ne 0 ]]; then
            problem="round $round: the start that ended had status $status"
        elif ! poll 100 settled; then
            problem="round $round: no instance answered"
        elif gone "$survivor"; then
            problem="round $round: neither start stayed running"
        fi
    fi
    kill -s TERM "$first" "$second" 2>/dev/null
    poll 100 gone "$first"
    poll 100 gone "$second"
    for each in "$first" "$second"; do
        gone "$each" || kill -s KILL "$each" 2>/dev/null
        wait "$each" 2>/dev/null
    done
    pid=""
    [[ -n "$problem" ]] && break
done
report "two starts at the same moment leave one instance, 20 times over" "$problem" "$home/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# Usage: recordingroad.sh PATH_TO_KESTRELCAPTURE PATH_TO_FAKE_SCREENSAVER
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# A screen recording as a user makes it, under icewm with its tray, a private session bus and
# a private sound server:
#  1. the tray's "Record Screen", an area dragged out, Return at the record step: the pill
#     shows, its Pause and Resume hold the recording for a while, Alt+1 stops it, and the
#     session lands in the history and opens in the Studio;
#  2. a recording that can't start (a plain file stands where its folder goes) says so in an
#     alert and leaves no session folder;
#  3. the tray's Quit while recording asks first, and "Finish Recording and Quit" saves the
#     recording before the program ends;
#  4. with no screen saver service on the bus, the X server's own screen saver stays off while
#     recording and comes on again after it.
# Set KC_SHOTS to a folder to keep pictures of each step (record step, pill, card, alerts).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
screensaver=$2
passed=0
failed=0

finish() {
    report "the recording's road" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl ffprobe python3 convert compare \
    icewm icewmbg animate
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")

editor_desktop || finish
recordings="$root/data/Zephyrsnap/Recordings"
history_index="$root/data/Zephyrsnap/history.json"
mkdir -p "$recordings"
private_sound_server || finish

"$screensaver" >"$root/screensaver.log" 2>&1 &
saver_pid=$!
helpers+=("$saver_pid")
poll 100 grep -q ready "$root/screensaver.log" || { problem="the fake screen saver didn't start"; finish; }

# Something that changes all the time, inside the recorded area.
convert -size 320x240 xc:red xc:lime xc:blue -set delay 2 -loop 0 "$root/flash.gif" ||
    { problem="couldn't make the flashing picture"; finish; }
animate -geometry +500+350 "$root/flash.gif" &
helpers+=("$!")
poll 100 xdotool search --onlyvisible --name 'flash' >/dev/null 2>&1 ||
    { problem="the flashing picture never showed"; finish; }

launch() {
    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || return 1
    poll 100 key_grabbed 8 1 || return 1
    poll 100 tray_item >/dev/null
}
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}
sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }
new_sessions() { comm -13 <(echo "$before") <(sessions); }
in_history() { grep -q "$(basename "$1")" "$history_index" 2>/dev/null; }
newest_movie_written() {
    local folder
    folder=$(new_sessions | head -n 1)
    [[ -n "$folder" && -f "$folder/screen.mov" ]]
}
overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }

# Opens the tray item's menu and picks its entry $1 rows down from the top (or up from the
# bottom with a negative number).
tray_menu_pick() {
    local item x y w h keys=()
    item=$(tray_item) || return 1
    read -r _ x y w h <<<"$item"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 3
    poll 50 open_menu >/dev/null || return 1
    poll 50 keyboard_taken || return 1
    if (($1 > 0)); then
        for ((i = 0; i < $1; i++)); do keys+=(Down); done
    else
        for ((i = 0; i < -$1; i++)); do keys+=(Up); done
    fi
    xdotool key "${keys[@]}" Return
}

# The recording pill's drawer buttons, found on the screen: the red Stop button is the
# right-most, and Pause (104 pt wide at least) sits 8 pt to its left. Prints "x y" of
# Pause's centre.
pause_button() {
    import -window root "$root/pill.png" 2>/dev/null || return 1
    convert "$root/pill.png" -crop 1920x110+0+0 +repage -depth 8 rgb:"$root/top.raw" 2>/dev/null || return 1
    python3 - "$root/top.raw" <<'PYTHON'
import sys
data = open(sys.argv[1], "rb").read()
width = 1920
def red(p): return p[0] > 150 and p[1] < 115 and p[2] < 100
def dark(p): return max(p) < 40
rows = []
for y in range(36, min(110, len(data) // (3 * width))):
    line = data[3 * width * y:3 * width * (y + 1)]
    pixel = lambda x: line[3 * x:3 * x + 3]
    x = 4
    while x < width:
        if red(pixel(x)) and dark(pixel(x - 4)):
            end = x
            while end < width and red(pixel(end)): end += 1
            # A red capsule on the black pill: the drawer's Stop button, not the recording dot
            # or the compact stop circle.
            if 30 <= end - x <= 200: rows.append((y, x))
            x = end
        x += 1
if not rows:
    sys.exit(1)
left = min(x for _, x in rows)
middle = (min(y for y, _ in rows) + max(y for y, _ in rows)) // 2
print(left - 8 - 52, middle)
PYTHON
}

launch || { problem="the program never came up with its tray item"; finish; }
# The desktop as it is without a card, to tell the card from what lies under it.
import -window root "$root/before.png"

# --- 1. tray, area, Return; pause and resume from the pill; Alt+1 stops ---
problem=""
before=$(sessions)
if ! tray_menu_pick 2; then
    problem="the tray menu didn't open"
elif ! poll 100 overlay_shown || ! poll 100 keyboard_taken; then
    problem="Record Screen opened no capture overlay"
else
    xdotool mousemove 300 200 mousedown 1 mousemove 700 450 mousemove 1100 700 mouseup 1
    shoot road-1-record-step
    xdotool key Return
    poll 150 newest_movie_written || problem="Return at the record step started no recording"
    first_picture_at=$(date +%s%3N)
fi
if [[ -z "$problem" ]]; then
    folder=$(new_sessions | head -n 1)
    poll 300 movie_longer_than "$folder/screen.mov" 0.9 || problem="the movie never grew past 0.9 s"
    shoot road-2-recording
    # The pill widens into its drawer under the pointer.
    xdotool mousemove 960 12
    poll 50 pause_button >/dev/null || problem="no drawer with Pause and Stop under the pointer"
fi
if [[ -z "$problem" ]]; then
    shoot road-3-pill-drawer
    read -r px py <<<"$(pause_button)"
    xdotool mousemove "$px" "$py" click 1
    paused_at=$(date +%s%3N)
    # Paused for two and a half seconds by the wall clock, then resumed from the same button.
    poll 50 bash -c "(( \$(date +%s%3N) - $paused_at >= 2500 ))"
    shoot road-4-paused
    xdotool mousemove "$px" "$py" click 1
    resumed_at=$(date +%s%3N)
    poll 300 bash -c "(( \$(date +%s%3N) - $resumed_at >= 2500 ))"
    xdotool mousemove 1000 650 click 1 mousemove 1766 948
    poll 50 bash -c "(( \$(date +%s%3N) - $resumed_at >= 3000 ))"
    xdotool key alt+1
    poll 100 test -f "$folder/capture.json" || problem="no capture.json 10 s after Alt+1"
    # Later than the stop itself, which comes when the program reads the key: a busy machine
    # can take a while, and the time taken must not read as a pause left in the movie.
    stopped_at=$(date +%s%3N)
    poll 100 in_history "$folder" || problem="$problem; no history row"
    # With the settings as they come, the recording opens in the Studio, which takes the place
    # of its card.
    studio_window() { xdotool search --onlyvisible --name '^Recording · ' 2>/dev/null | head -1; }
    if poll 150 studio_window >/dev/null; then
        shoot road-5-studio
        xdotool windowactivate --sync "$(studio_window)" key alt+F4 2>/dev/null
        poll 100 bash -c '! xdotool search --onlyvisible --name "^Recording · " >/dev/null 2>&1' ||
            problem="$problem; the Studio didn't close"
    else
        problem="$problem; the recording didn't open in the Studio"
    fi
    shoot road-6-after-studio
    checked=$(manifest_problems "$folder" 800 500 0)
    [[ -z "$checked" ]] || problem="$problem; $checked"
    seconds=$(movie_seconds "$folder/screen.mov")
    duration=$(sed -n 's/.*"duration":\([0-9.]*\).*/\1/p' "$folder/capture.json")
    # The movie lasts what the manifest says, and the pause of two and a half seconds is not in
    # it: it is shorter than the time from its first picture to the stop, less half the pause
    # (the clicks are timed here when sent; a busy program takes them later, by up to a second).
    awk -v movie="${seconds:-0}" -v manifest="${duration:-0}" \
        'BEGIN { d = movie - manifest; exit !(movie + 0 >= 3 && d < 0.05 && d > -0.05) }' ||
        problem="$problem; screen.mov lasts '${seconds}' s, the manifest says '${duration}' s"
    awk -v movie="${seconds:-0}" -v recorded=$((stopped_at - first_picture_at)) \
        -v paused=$((resumed_at - paused_at)) \
        'BEGIN { exit !(movie + 0 < (recorded - paused / 2) / 1000) }' ||
        problem="$problem; the pause is in the movie (${seconds} s for $((stopped_at - first_picture_at)) ms, $((resumed_at - paused_at)) ms paused)"
    [[ "$(new_sessions | grep -c .)" == 1 ]] || problem="$problem; not one new session folder"
fi
report "tray, area and Return record; the pill pauses and resumes; Alt+1 stops" "$problem" "$root/stderr"

# --- 2. a recording that can't start says so once and leaves nothing ---
problem=""
before=$(sessions)
ours_before=$(our_window_ids)
alert_shown() { message_box; }
alert_gone() { ! alert_shown >/dev/null; }
# No session folder can be made where a plain file stands in for the recordings folder.
mv "$recordings" "$recordings.kept"
touch "$recordings"
# The call answers once the start has failed; the alert stays until it is dismissed.
action StartScreenRecording >"$root/answer" 2>&1 &
caller=$!
if ! poll 100 alert_shown >/dev/null; then
    problem="no alert after a failed start"
else
    shoot road-6-start-failed-alert
    xdotool windowactivate --sync "$(alert_shown)" key Return 2>/dev/null
    poll 100 alert_gone || problem="the alert stayed after Return"
fi
wait "$caller"
rm -f "$recordings"
mv "$recordings.kept" "$recordings"
[[ -z "$(new_sessions)" ]] || problem="$problem; a session folder was left: $(new_sessions)"
report "a recording that can't start says so in an alert and leaves no folder" "$problem" "$root/stderr"

# --- 3. Quit while recording: "Finish Recording and Quit" saves it first ---
problem=""
before=$(sessions)
ours_before=$(our_window_ids)
answer=$(action StartScreenRecording 2>&1)
if [[ "$answer" != "()" ]] || ! poll 100 newest_movie_written; then
    problem="the D-Bus start didn't record: $answer"
else
    folder=$(new_sessions | head -n 1)
    poll 300 movie_longer_than "$folder/screen.mov" 0.9 || problem="the movie never grew past 0.9 s"
    ours_before=$(our_window_ids)
    tray_menu_pick -1 || problem="the tray menu didn't open"
    if ! poll 100 alert_shown >/dev/null; then
        problem="$problem; Quit asked nothing while recording"
    else
        shoot road-7-quit-alert
        # "Cancel" is the default button; the other one is a Tab away.
        xdotool windowactivate --sync "$(alert_shown)" key Tab space 2>/dev/null
        poll 100 gone "$pid" || problem="$problem; still running 10 s after Finish Recording and Quit"
        wait "$pid" 2>/dev/null
        status=$?
        pid=""
        ((status == 0)) || problem="$problem; exit status $status"
        [[ -f "$folder/capture.json" ]] || problem="$problem; no capture.json"
        in_history "$folder" || problem="$problem; not in the history"
        poll 50 grep -q "^UnInhibit" "$root/screensaver.log" || problem="$problem; the screen saver was not released"
    fi
fi
report "Quit while recording finishes and saves the recording first" "$problem" "$root/stderr"

# --- 4. no screen saver service: the X server's own saver is held off while recording ---
problem=""
kill "$saver_pid"
no_saver_service() {
    [[ "$(gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
        --method org.freedesktop.DBus.NameHasOwner org.freedesktop.ScreenSaver 2>/dev/null)" == "(false,)" ]]
}
# The X server's screen saver: "timeout N" makes it come on after N idle seconds (and starts
# the idle time afresh), "on" is true while it is on.
x_screen_saver() {
    python3 - "$@" <<'PYTHON'
import ctypes, sys
x = ctypes.cdll.LoadLibrary("libX11.so.6")
xss = ctypes.cdll.LoadLibrary("libXss.so.1")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XSetScreenSaver.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_int]
x.XResetScreenSaver.argtypes = [ctypes.c_void_p]
x.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
x.XCloseDisplay.argtypes = [ctypes.c_void_p]
class Info(ctypes.Structure):
    _fields_ = [("window", ctypes.c_ulong), ("state", ctypes.c_int), ("kind", ctypes.c_int),
                ("til_or_since", ctypes.c_ulong), ("idle", ctypes.c_ulong), ("mask", ctypes.c_ulong)]
xss.XScreenSaverAllocInfo.restype = ctypes.POINTER(Info)
xss.XScreenSaverQueryInfo.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(Info)]
display = x.XOpenDisplay(None)
if not display:
    sys.exit(1)
SCREEN_SAVER_ON = 1
status = 0
if sys.argv[1] == "timeout":
    x.XSetScreenSaver(display, int(sys.argv[2]), 0, 1, 1)
    x.XResetScreenSaver(display)
    x.XSync(display, 0)
else:
    info = xss.XScreenSaverAllocInfo()
    xss.XScreenSaverQueryInfo(display, x.XDefaultRootWindow(display), info)
    status = 0 if info.contents.state == SCREEN_SAVER_ON else 1
x.XCloseDisplay(display)
sys.exit(status)
PYTHON
}
before=$(sessions)
if ! poll 100 no_saver_service; then
    problem="the fake screen saver kept its name"
elif ! launch; then
    problem="the program didn't come back"
else
    answer=$(action StartScreenRecording 2>&1)
    if [[ "$answer" != "()" ]] || ! poll 100 newest_movie_written; then
        problem="the D-Bus start didn't record: $answer"
    else
        x_screen_saver timeout 1
        # Three times the saver's timeout without it coming on.
        poll 30 x_screen_saver on && problem="the X screen saver came on while recording"
        action StopScreenRecording >/dev/null 2>&1
        folder=$(new_sessions | head -n 1)
        poll 100 in_history "$folder" || problem="$problem; the recording was not saved"
        x_screen_saver timeout 1
        poll 50 x_screen_saver on || problem="$problem; the X screen saver stayed off after the recording"
        x_screen_saver timeout 0
    fi
fi
report "without a screen saver service the X server's saver is held off while recording" "$problem" "$root/stderr"

# --- 5. killed while paused: the next launch recovers everything up to the pause ---
problem=""
before=$(sessions)
if [[ -z "$pid" ]] && ! launch; then
    problem="the program didn't come back"
else
    answer=$(action StartScreenRecording 2>&1)
    if [[ "$answer" != "()" ]] || ! poll 100 newest_movie_written; then
        problem="the D-Bus start didn't record: $answer"
    fi
fi
if [[ -z "$problem" ]]; then
    folder=$(new_sessions | head -n 1)
    # The first fragment (2 s) is on disk; a second and a half later, well inside the next
    # one, the pill pauses the recording.
    poll 300 movie_longer_than "$folder/screen.mov" 1.9 || problem="the movie never grew past 1.9 s"
    fragment_at=$(date +%s%3N)
    poll 50 bash -c "(( \$(date +%s%3N) - $fragment_at >= 1500 ))"
    xdotool mousemove 960 12
    poll 50 pause_button >/dev/null || problem="$problem; no drawer with Pause and Stop under the pointer"
fi
if [[ -z "$problem" ]]; then
    read -r px py <<<"$(pause_button)"
    clicked_at=$(date +%s%3N)
    xdotool mousemove "$px" "$py" click 1
    # While paused, the movie on disk reaches the pause, not just the end of its last
    # fragment: it had 1.9 s when that was seen, and went on for as long as it took to click
    # (more, when the program takes the click late), less a little for the grabs' timing.
    least=$(awk -v from="$fragment_at" -v to="$clicked_at" 'BEGIN { printf "%.2f", 1.9 + (to - from) / 1000 - 0.3 }')
    poll 100 movie_longer_than "$folder/screen.mov" "$least" ||
        problem="while paused the movie on disk lasts $(movie_seconds "$folder/screen.mov") s, not the $least s or more before the pause"
    shoot road-8-paused-before-kill
    kill -s KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=""
    if ! launch; then
        problem="$problem; the relaunch didn't answer"
    else
        poll 200 in_history "$folder" || problem="$problem; not recovered into the history"
        recovered_seconds() {
            python3 -c 'import json, sys
d = json.load(open(sys.argv[1]))["duration"]
print(d)
sys.exit(0 if d > 0 else 1)' "$folder/capture.json" 2>/dev/null
        }
        poll 100 recovered_seconds >/dev/null || problem="$problem; no manifest with a length written by the recovery"
        kept=$(recovered_seconds)
        awk -v d="${kept:-0}" -v least="$least" 'BEGIN { exit !(d + 0 > least) }' ||
            problem="$problem; the recovered recording lasts '${kept}' s, not up to the pause"
        # Every picture and sound decodes.
        ffprobe -v error -show_entries frame=pts -of csv=p=0 "$folder/screen.mov" 2>"$root/decode.log" >/dev/null
        [[ -s "$root/decode.log" ]] && problem="$problem; the recovered movie decodes with: $(head -c 300 "$root/decode.log")"
    fi
fi
report "a recording killed while paused is recovered up to the pause" "$problem" "$root/stderr"

problem=""
if [[ -n "$pid" ]]; then
    kill -s TERM "$pid"
    poll 100 gone "$pid" || problem="still running 10 s after SIGTERM"
    wait "$pid" 2>/dev/null
    pid=""
fi
report "ends cleanly" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

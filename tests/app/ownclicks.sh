#!/usr/bin/env bash
# Usage: ownclicks.sh PATH_TO_KESTRELCAPTURE
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# X11 can't keep the program's own windows out of a recording, so a click on the recording pill
# is in the frames: the pointer recorder marks it in "input.json" ("onOwnWindow": true, which
# the automatic zooms leave out), and a click on what is recorded carries no mark. The pill's
# Stop is the click: it ends the recording.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "a click on the recording pill is marked as the program's own, others are not"; }
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl python3
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
private_sound_server || finish

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
recordings="$root/data/Zephyrsnap/Recordings"
env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the actions never appeared on the bus"; finish; }
[[ "$(action StartScreenRecording 2>&1)" == "()" ]] || { problem="the recording didn't start"; finish; }
movie() { compgen -G "$recordings/*.zephyrsnaprec/screen.mov" | head -n 1; }
recording() { local m; m=$(movie) && [[ -n "$m" ]] && movie_longer_than "$m" 0.5; }
poll 150 recording || { problem="the movie never grew past 0.5 s"; finish; }

# The pill: the program's window at the top of the screen, shown while recording.
pill_at() {
    local w
    for w in $(xdotool search --onlyvisible --classname '^kestrelcapture$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        ((Y < 100 && WIDTH < 1000)) && { echo "$w"; return 0; }
    done
    return 1
}
poll 100 pill_at >/dev/null || { problem="no recording pill"; finish; }
pill=$(pill_at)
eval "$(xdotool getwindowgeometry --shell "$pill")"
shoot ownclicks-pill
# A click on what is recorded, then one on the pill's Stop button, right of the middle at the
# top of its window, held as a hand does: the recording ends as it is let go, so the button is
# let go once the movie has grown past the press.
xdotool mousemove 700 600 click 1
xdotool mousemove $((X + WIDTH / 2 + 88)) $((Y + 15)) mousedown 1
pressed_at=$(movie_seconds "$(movie)")
poll 100 movie_longer_than "$(movie)" "$(awk -v s="${pressed_at:-0}" 'BEGIN { print s + 0.3 }')" ||
    { xdotool mouseup 1; problem="the movie didn't grow while Stop was held"; finish; }
xdotool mouseup 1
folder=$(dirname "$(movie)")
poll 150 test -f "$folder/capture.json" || { problem="the pill's Stop didn't end the recording"; finish; }
problem=$(python3 - "$folder/input.json" <<'PYTHON'
import json, sys
downs = [p for p in json.load(open(sys.argv[1]))["presses"] if p["phase"] == "down"]
problems = []
if len(downs) != 2:
    problems.append("%d presses recorded, not 2: %r" % (len(downs), downs))
else:
    if "onOwnWindow" in downs[0]: problems.append("the click on the desktop is marked: %r" % downs[0])
    if downs[1].get("onOwnWindow") is not True: problems.append("the click on the pill is not marked: %r" % downs[1])
print("; ".join(problems))
PYTHON
)
finish

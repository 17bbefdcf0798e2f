#!/usr/bin/env bash
# Usage: dbus.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The automation actions on a private session bus, called with gdbus as a script would:
# TakeFullScreenScreenshot answers the path of a PNG in the History folder holding exactly the
# screen's pixels; StopScreenRecording while idle fails with the action's sentence; an area
# screenshot closed with Escape fails as cancelled; a text capture whose caller gives up closes
# its overlay; the capture shortcut opens the overlay.
# Set KC_SHOTS to a folder to keep pictures of the screen along the way.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
root=$(mktemp -d)
pid=""
backdrop_pid=""
passed=0
failed=0

cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "$backdrop_pid" ]] && kill "$backdrop_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }
backdrop_shown() { xdotool search --onlyvisible --name 'backdrop\.png' >/dev/null 2>&1; }

# gdbus METHOD: calls an action of the running program, waiting up to 60 s for the answer.
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}


if [[ -z "${DISPLAY:-}" ]]; then
    echo "FAIL: no DISPLAY; run under xvfb-run"
    exit 1
fi
if [ -x /usr/bin/convert ]; then convert() { /usr/bin/convert "$@"; }; fi
for tool in xdotool convert display compare identify import gdbus dbus-launch python3; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
start_session_bus

mkdir -p "$root/data" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
# No sound server here: the recording takes the picture alone.
# A finished recording saves a copy beside its card rather than opening the Studio: the steps
# below want nothing of ours on screen once the card is dismissed.
echo '{"recordingSystemAudio":false,"afterCapture.recording":"saveToFolder"}' >"$root/config/kestrelcapture/settings.json"
recordings_folder="$root/data/Zephyrsnap/Recordings"
history_folder="$root/data/Zephyrsnap/History"

# A picture that differs along both axes, over the whole screen.
convert -size 1920x1080 gradient:red-blue \
    \( -size 1080x1920 gradient:black-lime -rotate 90 \) -compose plus -composite -depth 8 \
    "$root/backdrop.png" || { echo "FAIL: couldn't make the backdrop"; exit 1; }
display -geometry +0+0 -borderwidth 0 "$root/backdrop.png" &
backdrop_pid=$!
poll 100 backdrop_shown || { echo "FAIL: the backdrop never showed"; exit 1; }

env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
published() {
    gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >"$root/introspection" 2>/dev/null
}
poll 100 published || { echo "FAIL: the actions never appeared on the bus"; cat "$root/stderr"; exit 1; }

problem=""
for method in TakeFullScreenScreenshot TakeWindowScreenshot TakeAreaScreenshot CaptureText \
    StartScreenRecording StopScreenRecording ToggleScreenRecording; do
    grep -q "$method(" "$root/introspection" || problem="$problem $method missing;"
done
report "the seven actions are published" "$problem" "$root/stderr"

problem=""
answer=$(action TakeFullScreenScreenshot 2>&1)
# ('/path/to/Kestrel Capture … .png',)
png=$(sed -n "s/^('\(.*\)',)$/\1/p" <<<"$answer")
if [[ -z "$png" ]]; then
    problem="answer was: $answer"
elif [[ "$(dirname "$png")" != "$history_folder" ]]; then
    problem="$png is not in the History folder"
elif [[ ! -f "$png" ]]; then
    problem="$png does not exist"
else
    size=$(identify -format '%m %wx%h' "$png")
    [[ "$size" == "PNG 1920x1080" ]] || problem="the file is $size, expected PNG 1920x1080"
    differing=$(compare -metric AE "$png" "$root/backdrop.png" null: 2>&1)
    [[ "$differing" == "0" ]] || problem="$differing pixels differ from the screen"
    grep -qF "\"fileName\":\"$(basename "$png")\"" "$root/data/Zephyrsnap/history.json" ||
        problem="history.json doesn't name the file"
fi
shoot dbus-1-after-full-screen
report "TakeFullScreenScreenshot answers the history PNG of the screen" "$problem" "$root/stderr"

problem=""
answer=$(action StopScreenRecording 2>&1)
[[ "$answer" == *"com.quorvian.kestrelcapture.Error.noActiveRecording: Kestrel Capture isn't currently recording."* ]] ||
    problem="answer was: $answer"
report "StopScreenRecording while idle fails with its sentence" "$problem" "$root/stderr"

problem=""
answer=$(action StartScreenRecording 2>&1)
movie_written() { compgen -G "$recordings_folder/*.zephyrsnaprec/screen.mov" >/dev/null; }
if [[ "$answer" != "()" ]]; then
    problem="answer was: $answer"
elif ! poll 100 movie_written; then
    problem="no screen.mov appeared in a session folder within 10 s"
else
    # A second of footage: the movie on disk holds more than that.
    poll 300 movie_longer_than "$(compgen -G "$recordings_folder/*.zephyrsnaprec/screen.mov" | head -n 1)" 1 ||
        problem="the movie never grew past 1 s"
    answer=$(action StopScreenRecording 2>&1)
    [[ "$answer" == "()" ]] || problem="StopScreenRecording answered: $answer"
    manifest_written() { compgen -G "$recordings_folder/*.zephyrsnaprec/capture.json" >/dev/null; }
    poll 100 manifest_written || problem="no capture.json 10 s after the stop"
    poll 100 bash -c "grep -q zephyrsnaprec '$root/data/Zephyrsnap/history.json'" ||
        problem="$problem; the recording is not in the history"
fi
report "StartScreenRecording records until StopScreenRecording" "$problem" "$root/stderr"
# The card of the recording goes; nothing of ours stays on screen for the next steps. The card
# may show well after the stop on a busy machine, so it is waited for before Escape.
card_shown() { xdotool search --onlyvisible --name '^Preview$' >/dev/null 2>&1; }
nothing_of_ours_shown() { ! xdotool search --onlyvisible --classname "^kestrelcapture$" >/dev/null 2>&1; }
poll 300 card_shown || problem="no card after the recording"
# Escape reaches the card while it has the keyboard or the pointer: the pointer rests on it, and
# the key is pressed again while the card stays (the card may take the keyboard late).
xdotool mousemove 1766 974
escapes=0
card_dismissed() {
    nothing_of_ours_shown && return 0
    ((escapes++ % 10 == 0)) && xdotool key Escape
    return 1
}
poll 300 card_dismissed || problem="$problem; Escape left a window of ours on screen"
xdotool mousemove 960 540
report "the recording's card shows and Escape dismisses it" "$problem" "$root/stderr"

problem=""
action TakeAreaScreenshot >"$root/area-answer" 2>&1 &
caller=$!
if ! poll 100 overlay_shown; then
    problem="TakeAreaScreenshot didn't open the overlay"
else
    poll 100 keyboard_taken
    shoot dbus-2-area-overlay
    xdotool key Escape
    wait "$caller"
    grep -q "Error.captureCancelled: The screenshot was cancelled before it could be captured." \
        "$root/area-answer" || problem="answer was: $(cat "$root/area-answer")"
fi
report "TakeAreaScreenshot closed with Escape fails as cancelled" "$problem" "$root/stderr"

# A caller that gives up waiting leaves the bus; nobody is left waiting for its overlay.
for method in CaptureText TakeWindowScreenshot; do
    problem=""
    poll 50 bash -c '! xdotool search --onlyvisible --classname "^kestrelcapture$" >/dev/null 2>&1'
    gdbus call --session --timeout 3 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture \
        --method "com.quorvian.kestrelcapture.$method" >"$root/gave-up-answer" 2>&1 &
    caller=$!
    if ! poll 100 overlay_shown; then
        problem="$method didn't open the overlay"
    else
        wait "$caller"
        grep -q "Timeout was reached" "$root/gave-up-answer" ||
            problem="the caller didn't give up: $(cat "$root/gave-up-answer")"
        poll 50 bash -c '! xdotool search --onlyvisible --classname "^kestrelcapture$" >/dev/null 2>&1' ||
            problem="the overlay stayed open 5 s after its caller left"
    fi
    report "$method whose caller gives up closes its overlay" "$problem" "$root/stderr"
done

problem=""
poll 50 bash -c '! xdotool search --onlyvisible --classname "^kestrelcapture$" >/dev/null 2>&1'
xdotool key alt+1
if poll 100 overlay_shown; then
    poll 100 keyboard_taken
    shoot dbus-3-shortcut-overlay
    xdotool key Escape
else
    problem="Alt+1 didn't open the capture overlay within 10 s"
fi
report "the capture shortcut opens the overlay" "$problem" "$root/stderr"

problem=""
# The recording's copy for the folder is written before the program ends, and on a busy machine
# that takes a while: the quit is timed from when the copy is done.
poll 2400 grep -q "Export completed" "$root/stderr" || problem="the recording's copy was never finished"
kill -s TERM "$pid"
poll 300 gone "$pid" || problem="${problem:-still running 30 s after SIGTERM}"
wait "$pid"
status=$?
pid=""
[[ -z "$problem" && $status -ne 0 ]] && problem="exit status $status after SIGTERM"
report "ends cleanly" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

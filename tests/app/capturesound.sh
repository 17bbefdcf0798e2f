#!/usr/bin/env bash
# Usage: capturesound.sh PATH_TO_KESTRELCAPTURE   (inside a test desktop: DISPLAY set)
#
# The capture sound through the real program and a private sound server: while the null
# sink's monitor is recorded, a TakeFullScreenScreenshot on a private session bus plays the
# shutter, which the recording hears; with "playSounds" off the same screenshot is silent.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0

finish() {
    report "the capture sound" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start gdbus dbus-launch pulseaudio pactl parec od
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
private_sound_server || finish
mkdir -p "$root/data" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"

# The recorder's stream (the test microphone's remapping is one of the server's own).
recording() { pactl list source-outputs short 2>/dev/null | grep -q protocol-native; }
heard_some() { heard_at_least "$root/heard.raw" 1; }
# The shutter's 10 ms and more.
heard_enough() { heard_at_least "$root/heard.raw" 480; }

# Starts the program with "playSounds" $1 and records the speakers while it takes a screenshot:
# $heard is then how many samples sounded (a problem is in $problem).
screenshot_heard() {
    heard=0
    checked=0
    echo "{\"playSounds\":$1}" >"$root/config/kestrelcapture/settings.json"
    env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="never came up"; return 1; }
    # A short latency, so what was heard reaches the file at once.
    parec -d speakers.monitor --format=s16le --channels=1 --rate=48000 --raw --latency-msec=20 \
        >"$root/heard.raw" &
    local recorder=$!
    helpers+=("$recorder")
    poll 100 recording || { problem="the speakers' recording never started"; return 1; }
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture \
        --method com.quorvian.kestrelcapture.TakeFullScreenScreenshot >/dev/null 2>&1 ||
        { problem="the screenshot failed"; return 1; }
    # The shutter is heard within a few seconds of the answer, or not at all; once some of it
    # is, the rest is waited for.
    poll 50 heard_some && poll 10 heard_enough
    kill "$recorder" 2>/dev/null
    stop_program
}

problem=""
if screenshot_heard true && ((heard < 480)); then
    problem="the speakers heard $heard sounding samples, not the shutter"
fi
report "a screenshot plays the shutter through the sound server" "$problem" "$root/stderr"

problem=""
if screenshot_heard false && ((heard != 0)); then
    problem="the speakers heard $heard sounding samples with the sound off"
fi
report "with the sound off a screenshot is silent" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

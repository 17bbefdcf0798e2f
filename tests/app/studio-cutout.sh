#!/usr/bin/env bash
# Usage: studio-cutout.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_STUDIO_CUTOUT_HOST
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# The live camera cut-out of the Studio on a real recording: the program records the display
# with FFmpeg's test pattern as its camera (StartScreenRecording on a private session bus and a
# private sound server), then the session, its edit set to the "cutout" camera layout, opens in
# the Studio window with the real players and the real person segmentation, and plays. The
# camera pictures arrive while it plays, every person mask is made off the main thread, the
# test pattern, which shows no one, has the preview say "No person found", and the preview's
# longest paint meanwhile is printed as a figure.
# Set KC_SHOTS to a folder to keep pictures of the screen along the way.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
host=$2

finish() {
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    report_and_exit "a recording with the test camera plays in the Studio with its camera cut out" "studio cut-out"
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl ffprobe python3 convert animate import
start_session_bus
private_sound_server || finish

mkdir -p "$root/data" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
recordings="$root/data/Zephyrsnap/Recordings"
echo '{"recordingCameraDeviceID": "test-pattern"}' >"$root/config/kestrelcapture/settings.json"

# Something on screen that changes all the time, so the screen movie gets frames.
convert -size 320x240 xc:red xc:lime xc:blue -set delay 2 -loop 0 "$root/flash.gif" ||
    { problem="couldn't make the flashing picture"; finish; }
animate -geometry +200+200 "$root/flash.gif" &
flash_pid=$!
helpers+=("$flash_pid")

env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" \
    KESTRELCAPTURE_TEST_PATTERN_CAMERA=1 "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 ||
    { problem="the program's actions never appeared on the bus"; finish; }
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}

# --- the recording, with the test pattern as the camera ---
answer=$(action StartScreenRecording 2>&1)
[[ "$answer" == "()" ]] || { problem="StartScreenRecording answered: $answer"; finish; }
session_folder() { compgen -G "$recordings/*.zephyrsnaprec" | head -n 1; }
poll 100 session_folder >/dev/null || { problem="no session folder within 10 s"; finish; }
session=$(session_folder)
poll 300 movie_longer_than "$session/camera.mov" 4 || { problem="camera.mov never grew past 4 s"; finish; }
answer=$(action StopScreenRecording 2>&1)
[[ "$answer" == "()" ]] || { problem="StopScreenRecording answered: $answer"; finish; }
poll 150 test -f "$session/capture.json" || { problem="no capture.json 15 s after the stop"; finish; }
stop_program
[[ -z "$problem" ]] || finish
kill "$flash_pid" 2>/dev/null

# --- the Studio with a cut-out camera ---
convert -size 1920x1080 gradient:'#2b5876'-'#4e4376' -depth 8 "$root/wallpaper.jpg" ||
    { problem="couldn't make the wallpaper"; finish; }
cat >"$session/edit.json" <<JSON
{"formatVersion":5,
 "style":{"background":{"customWallpaper":{"path":"$root/wallpaper.jpg"}},"padding":0.1,"cornerRadius":0.03,"shadow":0.6,"cameraIsVisible":true,"cameraCenterX":0.8,
          "cameraCenterY":0.7,"cameraSize":0.35,"cameraRoundness":1,"cameraLayout":"cutout",
          "cameraShrinksDuringZoom":true,"cameraBackgroundBlur":"off","cameraPopOutBackdrop":"none",
          "cursorStyle":"mac","zoomFillsFrame":false},
 "zoomEnabled":false,"zoomCues":[]}
JSON
status="$root/status"
"$host" "$session" "$status" >"$root/stdout" 2>"$root/stderr" &
pid=$!

# One key=value pair of the host's status line.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" "$status" 2>/dev/null; }
is() { [[ "$(field "$1")" == "$2" ]]; }
at_least() { (($(field "$1" || echo 0) >= $2)) 2>/dev/null; }

poll 200 is loaded 1 || { problem="the recording never loaded: $(cat "$status" 2>/dev/null)"; finish; }
poll 100 is running 1 || { problem="the camera pump never ran: $(cat "$status")"; finish; }
# A dozen pictures, or the end of the recording, whichever comes first.
enough() { at_least pictures 12 || is playing 0; }
poll 300 enough
shoot studio-cutout-playing
line=$(cat "$status")
at_least pictures 12 || problem="$(field pictures) camera pictures while playing ($line)"
is masks_on_main 0 || problem="$problem; $(field masks_on_main) of $(field masks) person masks were made on the main thread"
# The test pattern shows no one: the preview says so where the person would be.
is no_person 1 || problem="$problem; the camera of no one popped out without \"No person found\" ($line)"
echo "the preview's longest paint while the camera played: $(field longest_paint_ms) ms" \
     "($(field pictures) camera pictures, $(field masks) masks; load: $(cut -d' ' -f1-3 /proc/loadavg))"
stop_program
finish

#!/usr/bin/env bash
# Usage: oddwindow.sh PATH_TO_KESTRELCAPTURE [SCALE]   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording of a window 301 by 413 pixels (601 by 827 with SCALE 2, the program's screens at
# two pixels a point), picked in the capture overlay as a user picks one (Alt+1, a click on the
# window, Record, Return), under icewm with a private session bus. The window asks for no
# decorations, so it is all that is recorded; its last row is red and its last column blue. The
# movie keeps both: it is a pixel wider and taller (the encoder's sides are even), its manifest
# says the same, and a click on the window's last pixel is stored where that pixel is in the
# movie. Set KC_SHOTS to a folder to keep the movie's first frame.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
scale=${2:-1}
if ((scale == 2)); then
    left=600 top=200 width=601 height=827
else
    left=600 top=300 width=301 height=413
fi
finish() {
    [[ -n "$problem" && -n "${DISPLAY:-}" ]] && shoot oddwindow-failed
    report_and_exit "a window of odd size is recorded whole, its manifest the movie's size" "odd window"
}
desktop_script_start xdotool xprop gdbus dbus-launch python3 convert import tesseract icewm icewmbg \
    ffmpeg ffprobe
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
recordings="$root/data/Zephyrsnap/Recordings"

python3 "$(dirname "${BASH_SOURCE[0]}")/tools/edge-window.py" "$left" "$top" "$width" "$height" edgewindow \
    >"$root/edge.log" 2>&1 &
helpers+=("$!")
poll 100 grep -q ready "$root/edge.log" || { problem="the window to record never showed"; finish; }
# icewm places the window itself: it is moved into place, where its frame is the window.
edge_in_place() {
    move_window edgewindow "$left" "$top" && ((X == left && Y == top && WIDTH == width && HEIGHT == height)) &&
        xprop -id "$moved_window" _NET_FRAME_EXTENTS | grep -q '= 0, 0, 0, 0'
}
poll 100 edge_in_place || { problem="the window isn't ${width}x${height} at $left,$top without a frame"; finish; }

mkdir -p "$root/config/kestrelcapture"
echo '{"recordingSystemAudio": false}' >"$root/config/kestrelcapture/settings.json"
start_program_in_root DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" QT_SCALE_FACTOR="$scale" --background ||
    finish
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

# Alt+1, the window picked with a click, Record in the bar by it, Return in its set-up step.
xdotool key alt+1
poll 100 overlay_shown && poll 100 keyboard_taken || { problem="Alt+1 didn't open the capture overlay"; finish; }
xdotool mousemove $((left + 150)) $((top + 200)) mousemove $((left + 151)) $((top + 201)) click 1
steady_reset
poll 100 steady_for 400 word_at Record || { problem="no Record by the picked window"; finish; }
xdotool mousemove ${steady_output% *} ${steady_output#* } click 1
poll 50 word_at Camera >/dev/null || { problem="Record showed no set-up step"; finish; }
xdotool key Return

session() { compgen -G "$recordings/*.zephyrsnaprec" | head -n 1 | grep .; }
poll 150 session >/dev/null || { problem="the recording didn't start"; finish; }
folder=$(session)
poll 300 movie_longer_than "$folder/screen.mov" 1 || { problem="the movie never grew past 1 s"; finish; }
# A click on the window's last pixel, then the pointer away from it.
xdotool mousemove $((left + width - 1)) $((top + height - 1)) click 1
long_enough() { movie_longer_than "$folder/screen.mov" 2.5; }
poll 300 long_enough || { problem="the movie never grew past 2.5 s"; finish; }
xdotool mousemove 1500 900
automation_action StopScreenRecording >/dev/null
finished() { python3 -c 'import json, sys; sys.exit(json.load(open(sys.argv[1]))["duration"] <= 0)' "$folder/capture.json" 2>/dev/null; }
poll 150 finished || { problem="the manifest was never finished"; finish; }

IFS=x read -r movie_w movie_h < <(ffprobe -v error -select_streams v:0 -show_entries stream=width,height \
    -of csv=p=0:s=x "$folder/screen.mov")
ffmpeg -nostdin -v error -ss 0.5 -i "$folder/screen.mov" -frames:v 1 "$root/frame.png" ||
    { problem="the movie's frames couldn't be read"; finish; }
[[ -n "${KC_SHOTS:-}" ]] && cp "$root/frame.png" "$KC_SHOTS/oddwindow-frame.png"
problem=$(python3 - "$folder" "$root/frame.png" "${movie_w:-0}" "${movie_h:-0}" "$width" "$height" <<'PYTHON'
import json, subprocess, sys
folder, frame = sys.argv[1], sys.argv[2]
width, height, window_w, window_h = (int(value) for value in sys.argv[3:7])
problems = []
if (width, height) != (window_w + 1, window_h + 1):
    problems.append("the movie is %dx%d, not %dx%d" % (width, height, window_w + 1, window_h + 1))
manifest = json.load(open(folder + "/capture.json"))
if (manifest.get("pixelWidth"), manifest.get("pixelHeight")) != (width, height):
    problems.append("the manifest says %rx%r over a %dx%d movie"
                    % (manifest.get("pixelWidth"), manifest.get("pixelHeight"), width, height))
rgb = subprocess.check_output(["convert", frame, "-depth", "8", "rgb:-"])
def colour(x, y):
    i = 3 * (y * width + x)
    return tuple(rgb[i:i + 3])
def near(found, wanted):
    return all(abs(a - b) <= 40 for a, b in zip(found, wanted))
if len(rgb) == 3 * width * height:
    for x, y, wanted, what in ((150, window_h - 1, (255, 0, 0), "the window's last row (red)"),
                               (window_w - 1, 200, (0, 0, 255), "the window's last column (blue)"),
                               (150, 200, (128, 128, 128), "the window (grey)")):
        if not near(colour(x, y), wanted):
            problems.append("%s is %r at %d,%d" % (what, colour(x, y), x, y))
# The click at the window's last pixel, stored as a fraction of the picture: where the movie
# shows that pixel.
downs = [p for p in json.load(open(folder + "/input.json")).get("presses", []) if p.get("phase") == "down"]
if not downs:
    problems.append("no press in input.json")
elif not any(abs(p["x"] * width - (window_w - 1)) < 0.5 and abs(p["y"] * height - (window_h - 1)) < 0.5
             for p in downs):
    problems.append("the click lands at %r in the movie, not at %d,%d"
                    % ([(round(p["x"] * width, 2), round(p["y"] * height, 2)) for p in downs],
                       window_w - 1, window_h - 1))
print("; ".join(problems))
PYTHON
)
stop_program
finish

#!/usr/bin/env bash
# Usage: studio-zoomspeed.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A zoom in a sped-up clip, exported by the real program. The recording (20 s of black stripes
# 24 pixels apart on white, so the stripes' spacing in a frame tells its magnification) has a
# double click every 2.5 s, left and right of the screen in turn; its saved edit plays it at 4x
# (5 s) under one zoom of 1.3x over it all. The Studio opens from the Library card and exports
# it with Ctrl+E and Return. In the film the zoom eases in once and holds its depth until it
# eases out: no pulling out and back in for each double click.
# Set KC_SHOTS to a folder to keep pictures of the screen.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "a zoom over a clip at 4x holds its depth in the exported film" "a zoom in a sped-up clip"; }
desktop_script_start xdotool ffmpeg ffprobe python3 import icewm

editor_desktop || finish
mkdir -p "$history_folder" "$root/export" "$root/config/kestrelcapture"
session="$root/data/Zephyrsnap/Recordings/2025-03-05-14-07-09.zephyrsnaprec"
mkdir -p "$session"
ffmpeg -nostdin -y -v error -f lavfi -i "color=c=white:s=1920x1080:d=20:r=30,drawgrid=w=24:h=1080:t=4:c=black" \
    -c:v libx264 -preset ultrafast -g 30 -pix_fmt yuv420p "$session/screen.mov" ||
    { problem="ffmpeg couldn't make the recording"; finish; }
cat >"$session/capture.json" <<JSON
{"version":1,"createdAt":"2025-03-05T13:07:09Z","duration":20,"pixelWidth":1920,"pixelHeight":1080,
 "pixelScale":1,"includesSystemAudio":false,"includesMicrophone":false,"pointerSynthesized":false}
JSON
python3 - "$session/input.json" <<'PY'
import json, sys
# A double click every 2.5 s, left and right in turn; the pointer crosses in the 0.4 s before.
clicks = [(1.5 + 2.5 * i, 0.2 if i % 2 == 0 else 0.8) for i in range(7)]
def x_at(t):
    x = 0.5
    for (time, to) in clicks:
        if t >= time:
            x = to
        elif t > time - 0.4:
            return x + (to - x) * (t - (time - 0.4)) / 0.4
        else:
            break
    return x
travel = [{"time": i / 60, "x": x_at(i / 60), "y": 0.5} for i in range(20 * 60)]
presses = []
for (time, x) in clicks:
    for later in (0, 0.25):
        presses += [{"time": time + later, "x": x, "y": 0.5, "button": 0, "phase": "down"},
                    {"time": time + later + 0.08, "x": x, "y": 0.5, "button": 0, "phase": "up"}]
json.dump({"formatVersion": 1, "travel": travel, "presses": presses, "keystrokes": [], "artwork": []},
          open(sys.argv[1], "w"))
PY
cat >"$session/edit.json" <<JSON
{"formatVersion":5,
 "style":{"background":{"none":{}},"padding":0.1,"cornerRadius":0.03,"shadow":0,"cursorScale":1,
          "cameraIsVisible":false,"cameraCenterX":0.88,"cameraCenterY":0.8,"cameraSize":0.22,"cameraRoundness":1,
          "cameraLayout":"bubble","cameraShrinksDuringZoom":true,"cameraBackgroundBlur":"off",
          "cameraPopOutBackdrop":"none","cursorSmoothing":"smooth","shadowDistance":0.35,"shadowAngle":30,
          "shadowBlur":0.5,"cursorStyle":"mac","zoomFillsFrame":false},
 "zoomEnabled":true,
 "clips":[{"id":"0D1C2B3A-4F5E-4D6C-8B7A-222222222222","sourceStart":0,"sourceEnd":20,"speed":4}],
 "zoomCues":[{"id":"0D1C2B3A-4F5E-4D6C-8B7A-111111111111","start":1.2,"end":18.7,"zoom":1.3,
              "anchorMode":"pointerAnchor","pinnedPoint":[0.2,0.5],"isEnabled":true,"isImplicit":false,
              "style":"smooth"}]}
JSON
# MP4 at the recording's size into $root/export.
python3 "$(dirname "${BASH_SOURCE[0]}")/tools/mp4-export-settings.py" "$root/config/kestrelcapture/settings.json" \
    "$root/export"

start_program_in_root || finish
open_library || finish
studio_window() { xdotool search --onlyvisible --name '^2025-03-05-14-07-09' 2>/dev/null | head -1; }
xdotool mousemove $((lx + 346)) $((ly + 161)) click --repeat 2 --delay 80 1
poll 300 studio_window >/dev/null || { shoot no-studio; problem="the card's double click opened no Studio"; finish; }
studio=$(studio_window)
xdotool windowactivate --sync "$studio" 2>/dev/null
shoot studio-4x
sheet_window() { xdotool search --onlyvisible --name '^Export$' 2>/dev/null | head -1; }
xdotool key ctrl+e
poll 100 sheet_window >/dev/null || { problem="Ctrl+E opened no export sheet"; finish; }
xdotool windowactivate --sync "$(sheet_window)" 2>/dev/null
xdotool key Return
movie() { compgen -G "$root/export/*.mp4" | head -1; }
# Whole once its size has stood still for a second and it reads as a movie.
movie_size() { local f; f=$(movie) && ffprobe -v error "$f" && stat -c %s "$f"; }
steady_reset
poll 1200 steady_for 1000 movie_size >/dev/null || { shoot no-movie; problem="no movie in the export folder"; finish; }
film=$(movie)

# The stripes' spacing along the middle row of each frame, over that of the first (unzoomed).
report=$(ffmpeg -nostdin -v error -i "$film" -vf "format=gray,crop=iw:1:0:ih/2" -f rawvideo - |
    python3 -c '
import sys
width, rate = sys.argv[1:3]
width = int(width)
num, den = map(int, rate.split("/"))
data = sys.stdin.buffer.read()
def spacing(row):
    row = row[width * 3 // 10: width * 7 // 10]
    middle = (max(row) + min(row)) / 2
    edges = [i for i in range(1, len(row)) if row[i] < middle <= row[i - 1]]
    return (edges[-1] - edges[0]) / (len(edges) - 1) if len(edges) > 1 else float("nan")
scales = [spacing(data[k:k + width]) for k in range(0, len(data) - width + 1, width)]
base = scales[0]
held = [s / base for i, s in enumerate(scales) if 1.6 <= i * den / num <= 4.2]
print("%d %.4f %.4f" % (len(scales), min(held), max(held)))
' "$(ffprobe -v error -select_streams v:0 -show_entries stream=width -of csv=p=0 "$film")" \
        "$(ffprobe -v error -select_streams v:0 -show_entries stream=r_frame_rate -of csv=p=0 "$film")")
read -r frames lowest highest <<<"$report"
[[ -n "${frames:-}" ]] || { problem="the film could not be measured: $report"; finish; }
echo "the film's magnification between 1.6 s and 4.2 s: ${lowest}x to ${highest}x"
awk -v f="$frames" 'BEGIN { exit !(f > 100) }' || { problem="the film has $frames frames"; finish; }
awk -v l="$lowest" -v h="$highest" 'BEGIN { exit !(l > 0.985 * h) }' ||
    { problem="the zoom pulls out and back in: from ${highest}x down to ${lowest}x between 1.6 s and 4.2 s"; finish; }
awk -v l="$lowest" 'BEGIN { exit !(l > 1.28) }' || { problem="the zoom of 1.3x holds at ${lowest}x"; finish; }
finish

#!/usr/bin/env bash
# Usage: studio-session.sh FOLDER WALLPAPER
# A recording session made with ffmpeg (a 1920x1080 screen movie with sound and a camera movie,
# six seconds each), its manifest and pointer input, and a saved edit: a wallpaper backdrop,
# padding, a tilted zoom and a caption.
set -euo pipefail
session=$1
wallpaper=$2
mkdir -p "$session"
ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=size=1920x1080:rate=30:duration=6" \
    -f lavfi -i "sine=frequency=330:duration=6" -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \
    "$session/screen.mov"
ffmpeg -nostdin -y -v error -f lavfi -i "smptebars=size=320x240:rate=30:duration=6" \
    -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$session/camera.mov"
convert -size 1920x1080 gradient:'#2b5876'-'#4e4376' -depth 8 "$wallpaper"
cat >"$session/capture.json" <<JSON
{"version":1,"createdAt":"2025-03-05T13:07:09Z","duration":6,"pixelWidth":1920,"pixelHeight":1080,
 "pixelScale":1,"includesSystemAudio":true,"includesMicrophone":false,"pointerSynthesized":true}
JSON
python3 - "$session/input.json" <<'PY'
import json, sys
travel = [{"time": i / 10, "x": 400 + i * 20, "y": 300 + i * 8} for i in range(60)]
json.dump({"formatVersion": 1, "travel": travel,
           "presses": [{"time": 1.2, "x": 640, "y": 396, "button": 0, "phase": "down"},
                       {"time": 1.3, "x": 642, "y": 397, "button": 0, "phase": "up"}],
           "keystrokes": [], "artwork": []}, open(sys.argv[1], "w"))
PY
cat >"$session/edit.json" <<JSON
{"formatVersion":5,
 "style":{"background":{"customWallpaper":{"path":"$wallpaper"}},"padding":0.1,"cornerRadius":0.03,"shadow":0.6,
          "cursorScale":2,"cameraIsVisible":true,"cameraCenterX":0.88,"cameraCenterY":0.8,"cameraSize":0.22,
          "cameraRoundness":1,"cameraLayout":"bubble","cameraShrinksDuringZoom":true,"cameraBackgroundBlur":"off",
          "cameraPopOutBackdrop":"none","cursorSmoothing":"smooth","shadowDistance":0.35,"shadowAngle":30,
          "shadowBlur":0.5,"cursorStyle":"mac","zoomFillsFrame":false},
 "zoomEnabled":true,
 "zoomCues":[{"id":"0D1C2B3A-4F5E-4D6C-8B7A-111111111111","start":0.0,"end":3.5,"zoom":1.6,"anchorMode":"pinnedAnchor",
              "pinnedPoint":[0.4,0.4],"isEnabled":true,"isImplicit":false,"style":"smooth","angle":"left"}],
 "showsSubtitles":true,
 "subtitleCues":[{"id":"0D1C2B3A-4F5E-4D6C-8B7A-444444444444","start":0,"end":6,"text":"Hello from the Studio"}]}
JSON

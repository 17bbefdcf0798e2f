#!/usr/bin/env bash
# Usage: recordcamera.sh PATH_TO_KESTRELCAPTURE   (inside a test desktop of any size: DISPLAY set)
#
# The live camera shows while a recording is set up: with the test pattern camera chosen, an
# area dragged out and R pressed, the record step shows the camera's bubble inside the
# selection, towards its bottom right, on a grab of the whole screen; its picture moves (the
# test pattern is live, not a frozen picture); and Escape back to the actions takes it away.
# Set KC_SHOTS to a folder to keep a picture of the step.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the camera shows inside the selection while a recording is set up"; }
desktop_script_start xdotool python3 convert compare tesseract icewm icewmbg
editor_desktop || finish
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$(dirname "$settings")"
echo '{"recordingCameraDeviceID": "test-pattern"}' >"$settings"
start_program_in_root KESTRELCAPTURE_TEST_PATTERN_CAMERA=1 --background || finish
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

read -r width height < <(xdotool getdisplaygeometry)
# An area from a fifth of the screen to three quarters across and four fifths down.
left=$((width / 5)) top=$((height / 5)) right=$((width * 3 / 4)) bottom=$((height * 4 / 5))
# The bubble's side: a third of the area's shorter side, 64 to 200; its centre 86 % across and
# 82 % down the area, kept 8 in from its edges.
w=$((right - left)) h=$((bottom - top))
side=$(((w < h ? w : h) * 34 / 100))
((side > 200)) && side=200
((side < 64)) && side=64
place() { # area start, area end, centre
    local start=$(($3 - side / 2))
    ((start < $1 + 8)) && start=$(($1 + 8))
    ((start > $2 - 8 - side)) && start=$(($2 - 8 - side))
    echo "$start"
}
bubble_x=$(place "$left" "$right" $((left + w * 86 / 100)))
bubble_y=$(place "$top" "$bottom" $((top + h * 82 / 100)))
# The middle of the bubble, well inside its circle.
inner=$((side / 2))
inside="${inner}x${inner}+$((bubble_x + side / 4))+$((bubble_y + side / 4))"

# The same spot of the desktop beneath, to tell the camera's picture from it.
import -window root -crop "$inside" +repage "$root/desktop-spot.png"
grab_spot() { import -window root -crop "$inside" +repage "$root/$1.png" 2>/dev/null; }
# How far the spot on the screen now differs from $1.png (0: the same, 1: wholly).
differs_from() {
    grab_spot spot-now || return 1
    compare -metric RMSE "$root/spot-now.png" "$root/$1.png" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p'
}
camera_shown() { awk -v d="$(differs_from desktop-spot)" 'BEGIN { exit !(d + 0 > 0.15) }'; }
spot_moved() { awk -v d="$(differs_from first-picture)" 'BEGIN { exit !(d + 0 > 0.02) }'; }

xdotool key alt+1
poll 100 overlay_shown && poll 100 keyboard_taken || { problem="Alt+1 didn't open the capture overlay"; finish; }
xdotool mousemove "$left" "$top" mousedown 1 mousemove $(((left + right) / 2)) $(((top + bottom) / 2)) \
    mousemove "$right" "$bottom" mouseup 1
xdotool key r
# The step names the chosen camera in its chip.
poll 50 word_at Pattern 0 "$height" >/dev/null || { problem="R showed no record step with the test pattern chosen"; shoot recordcamera-nostep; dismiss_overlay; finish; }
if ! poll 100 camera_shown; then
    problem="no camera picture inside the selection at $inside (it differs from the desktop by $(differs_from desktop-spot))"
    shoot recordcamera-missing
    dismiss_overlay
    finish
fi
shoot recordcamera-step
grab_spot first-picture
poll 100 spot_moved || problem="the camera's picture in the selection stands still"

# Escape: back to the actions, without the camera.
xdotool key Escape
poll 50 word_at Record 0 "$height" >/dev/null || problem="$problem; Escape didn't go back to the actions"
camera_gone() { ! camera_shown; }
poll 100 camera_gone || problem="$problem; the camera stayed in the selection after Escape"
dismiss_overlay
finish

#!/usr/bin/env bash
# Usage: studio.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The Studio window on the real program, under icewm. A recording session made with ffmpeg
# (with a camera, pointer input and a saved edit: wallpaper, padding, a tilted zoom and a
# caption) lies in the Recordings folder; the program opens the Library, and a double click on
# the recording's card opens the Studio titled by the recording. The preview shows the edit
# when paused and moves while playing; Crop shows the overlay and a corner drag changes the
# resolution badge; Ctrl+E opens the export sheet with its video and GIF faces, which switch in
# place. A session whose movie is not a movie opens on "This recording didn't open". In the
# dark appearance the window is dark, and Ctrl+W closes it. Set KC_SHOTS to a folder to keep
# pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the Studio window from the Library: preview, playback, crop, export sheet, failed load, dark, Ctrl+W" "the Studio window"; }

desktop_script_start xdotool xprop convert compare import icewm icewmbg python3 ffmpeg

editor_desktop || finish
recordings="$root/data/Zephyrsnap/Recordings"
studio_session "$recordings/2025-03-05-14-07-09.zephyrsnaprec" || finish
broken="$recordings/2025-03-04-09-00-00.zephyrsnaprec"
mkdir -p "$broken"
echo "not a movie" >"$broken/screen.mov"
# Not the first launch: the program opens the Library.
mkdir -p "$history_folder"

start_program() { start_program_in_root DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus"; }
stop_program() {
    kill -s TERM "$pid" 2>/dev/null
    poll 100 gone "$pid" || kill -s KILL "$pid" 2>/dev/null
    pid=""
}
studio_window() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }

# Double-clicks the Library's card number $1 (0 first; the newest comes first: the broken
# session, which has no manifest to date it, then the recording of 2025).
open_card() {
    open_library || return 1
    xdotool mousemove $((lx + 346 + $1 * 244)) $((ly + 161)) click --repeat 2 --delay 80 1
}

# The canvas of the Studio window at client (X, Y): a picture of its middle.
# Places in the Studio window are counted from the top of its content, under the menu bar.
MENU=22
canvas_sum() { import -window root -crop 400x240+$((X + 500))+$((Y + MENU + 260)) png:- 2>/dev/null | md5sum; }
badge_sum() { import -window root -crop 260x50+$((X + 1040))+$((Y + MENU + 535)) png:- 2>/dev/null | md5sum; }

title="2025-03-05-14-07-09"
start_program || finish
open_card 1 || finish
poll 150 studio_window "$title" >/dev/null || { problem="the card's double click opened no window titled $title"; finish; }
studio=$(studio_window "$title")
xdotool windowactivate --sync "$studio" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$studio")"
((WIDTH >= 1000 && HEIGHT >= 720)) || { problem="the Studio window is ${WIDTH}x${HEIGHT}, below 1000x720"; finish; }

# Two seconds in (Shift+Right twice): into the tilted zoom, with the caption.
steady_reset
poll 100 steady_for 500 canvas_sum || true
still=$(canvas_sum)
xdotool key shift+Right shift+Right
moved() { [[ "$(canvas_sum)" != "$still" ]]; }
poll 100 moved || { problem="Shift+Right left the preview unchanged"; finish; }
steady_reset
poll 100 steady_for 500 canvas_sum || true
shoot 1-paused

# Space plays: the picture moves on its own.
paused=$(canvas_sum)
xdotool key space
playing() { [[ "$(canvas_sum)" != "$paused" ]]; }
poll 100 playing || { problem="playing did not move the preview"; finish; }
shoot 2-playing
xdotool key space
steady_reset
poll 100 steady_for 500 canvas_sum || { problem="the preview kept moving after a pause"; finish; }

# Crop: the overlay over the whole video, then a corner drag changes the badge.
xdotool mousemove $((X + 578)) $((Y + MENU + 89)) click 1
steady_reset
poll 100 steady_for 400 badge_sum || true
before=$(badge_sum)
xdotool mousemove $((X + 1210)) $((Y + MENU + 553)) mousedown 1 mousemove $((X + 1171)) $((Y + MENU + 519)) \
    mousemove $((X + 1091)) $((Y + MENU + 479)) mouseup 1
badge_changed() { [[ "$(badge_sum)" != "$before" ]]; }
poll 100 badge_changed || { problem="a corner drag left the crop badge unchanged"; finish; }
shoot 3-cropping
xdotool key Escape

# Ctrl+E: the export sheet, video face, then GIF.
xdotool key ctrl+e
sheet_window() { xdotool search --onlyvisible --name '^Export$' 2>/dev/null | head -1; }
poll 100 sheet_window >/dev/null || { problem="Ctrl+E opened no export sheet"; finish; }
sheet=$(sheet_window)
shoot 4-sheet-video
eval "$(xdotool getwindowgeometry --shell "$sheet")"
sheet_sum() { import -window "$sheet" png:- 2>/dev/null | md5sum; }
video_face=$(sheet_sum)
xdotool mousemove $((X + 126)) $((Y + 105)) click 1
gif_face() { [[ "$(sheet_sum)" != "$video_face" ]]; }
poll 100 gif_face || { problem="choosing GIF left the sheet unchanged"; finish; }
shoot 5-sheet-gif
# The sheet stays where it stood, at its size, through the switches of format.
sheet_place="$X $Y $WIDTH $HEIGHT"
xdotool mousemove $((X + 84)) $((Y + 105)) click 1
steady_reset
poll 50 steady_for 400 sheet_sum || true
eval "$(xdotool getwindowgeometry --shell "$sheet")"
[[ "$X $Y $WIDTH $HEIGHT" == "$sheet_place" ]] ||
    { problem="switching the format moved the export sheet from $sheet_place to $X $Y $WIDTH $HEIGHT"; finish; }
xdotool mousemove $((X + 164)) $((Y + 105)) click 1
steady_reset
poll 50 steady_for 400 sheet_sum || true
eval "$(xdotool getwindowgeometry --shell "$sheet")"
[[ "$X $Y $WIDTH $HEIGHT" == "$sheet_place" ]] ||
    { problem="switching back to GIF moved the export sheet from $sheet_place to $X $Y $WIDTH $HEIGHT"; finish; }
xdotool key Escape
poll 50 eval '! sheet_window >/dev/null' || { problem="Escape left the export sheet open"; finish; }

# The broken session: its card is the first, and its window explains.
open_card 0 || finish
broken_title="2025-03-04-09-00-00"
poll 150 studio_window "$broken_title" >/dev/null || { problem="the broken session opened no window"; finish; }
failed=$(studio_window "$broken_title")
xdotool windowmove --sync "$failed" 0 0 2>/dev/null
shoot 6-failed
eval "$(xdotool getwindowgeometry --shell "$failed")"
import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" "$root/failed.png"
# The explanation is dark text in the middle of the light window.
dark_middle() {
    convert "$root/failed.png" -crop 600x120+$((WIDTH / 2 - 300))+$((HEIGHT / 2 - 40)) -threshold 40% \
        -format "%[fx:mean]" info: 2>/dev/null
}
mean=$(dark_middle)
awk -v m="${mean:-1}" 'BEGIN { exit !(m < 0.995) }' || { problem="the failed load shows no text in the middle"; finish; }

# Dark: the program again with the dark appearance.
stop_program
mkdir -p "$root/config/kestrelcapture"
python3 - "$root/config/kestrelcapture/settings.json" <<'PY'
import json, os, sys
path = sys.argv[1]
settings = json.load(open(path)) if os.path.exists(path) else {}
settings["appAppearance"] = "dark"
json.dump(settings, open(path, "w"))
PY
start_program || finish
open_card 1 || finish
poll 150 studio_window "$title" >/dev/null || { problem="in the dark appearance the Studio did not open"; finish; }
studio=$(studio_window "$title")
eval "$(xdotool getwindowgeometry --shell "$studio")"
steady_reset
poll 100 steady_for 500 canvas_sum || true
shoot 7-dark
corner=$(import -window root -crop 1x1+$((X + 4))+$((Y + MENU + 4)) txt:- 2>/dev/null | tail -1)
[[ "$corner" =~ \#([0-9A-F]{2}) ]] && ((16#${BASH_REMATCH[1]} < 0x60)) ||
    { problem="the dark Studio's backdrop is not dark: $corner"; finish; }

# Ctrl+W closes the window as its title bar's close button does (nothing edited: no question).
xdotool windowactivate --sync "$studio" 2>/dev/null
xdotool key ctrl+w
studio_gone() { [[ -z "$(studio_window "$title")" ]]; }
poll 100 studio_gone || { problem="Ctrl+W left the Studio open"; finish; }
finish

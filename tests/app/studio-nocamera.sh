#!/usr/bin/env bash
# Usage: studio-nocamera.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording without a camera opened in the Studio from the Library on the real program: the
# person segmentation, which only a camera picture needs, is never loaded (its module stays out
# of the program's memory), and Ctrl+W closes the window. Set KC_SHOTS to a folder to keep
# pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "a recording without a camera opens in the Studio without the person segmentation" "the Studio without a camera"; }

desktop_script_start xdotool xprop convert import icewm icewmbg python3 ffmpeg

editor_desktop || finish
session="$root/data/Zephyrsnap/Recordings/2025-03-05-14-07-09.zephyrsnaprec"
studio_session "$session" || finish
rm -f "$session/camera.mov"
# Not the first launch: the program opens the Library.
mkdir -p "$history_folder"

studio_window() { xdotool search --onlyvisible --name '^2025-03-05-14-07-09' 2>/dev/null | head -1; }
segmentation_loaded() { grep -q 'kestrelcapture-faces' "/proc/$pid/maps"; }
studio_gone() { [[ -z "$(studio_window)" ]]; }

start_program_in_root DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" || finish
open_library || finish
segmentation_loaded && { problem="the person segmentation was loaded before any Studio opened"; finish; }
# The one card, the first of the grid.
xdotool mousemove $((X + 346)) $((Y + 161)) click --repeat 2 --delay 80 1
poll 150 studio_window >/dev/null || { problem="the card's double click opened no Studio"; finish; }
shoot studio-without-camera
# The preview is made with the window: a module it loads is in the program's memory by now.
segmentation_loaded && problem="the Studio of a recording without a camera loaded the person segmentation"
xdotool windowactivate --sync "$(studio_window)" key ctrl+w 2>/dev/null
poll 100 studio_gone || problem="$problem; Ctrl+W left the Studio open"
finish

#!/usr/bin/env bash
# Usage: ownwindowpick.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The program's own Library window is a window like any other to the capture overlay: a click
# on it picks it, and Return captures it as it shows on the screen, not the desktop beneath.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "a click on the program's own Library window captures that window" \
        "the Library window picked in the capture overlay"
}

desktop_script_start xdotool xprop import convert compare identify icewm icewmbg

editor_desktop || finish
editor_program || finish

HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" timeout 10 "$binary" "kestrelcapture://library" >/dev/null 2>&1
open_library || finish
eval "$(xdotool getwindowgeometry --shell "$library")"
# The window as any other is picked: with the window manager's frame around it.
left=0 right=0 top=0 bottom=0
frame=$(xprop -id "$library" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
[[ -n "$frame" ]] && IFS=, read -r left right top bottom <<<"$frame"
framed="$((WIDTH + left + right))x$((HEIGHT + top + bottom))"
import -window root -crop "${framed}+$((X - left))+$((Y - top))" +repage "$root/library.png" ||
    { problem="couldn't read the Library on the screen"; finish; }
shoot ownpick-1-library

xdotool key alt+1
poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay"; finish; }
poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; finish; }
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2))
xdotool mousemove "$cx" "$cy" mousemove $((cx + 1)) $((cy + 1)) click 1
shoot ownpick-2-picked
xdotool key Return
shot_file() { compgen -G "$history_folder/*.png" | head -1; }
poll 150 shot_file >/dev/null || {
    problem="no screenshot in the history: the click on the Library picked nothing"
    dismiss_overlay
    finish
}
shot=$(shot_file)
[[ -n "${KC_SHOTS:-}" ]] && cp "$shot" "$KC_SHOTS/ownpick-3-capture.png"

size=$(identify -format '%wx%h' "$shot")
if [[ "$size" != "$framed" ]]; then
    problem="the capture is $size, the Library window $framed"
    finish
fi
# The Library's own pixels, not the red-blue backdrop beneath it.
difference=$(compare -metric RMSE "$shot" "$root/library.png" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')
awk -v d="${difference:-1}" 'BEGIN { exit !(d < 0.05) }' ||
    problem="the capture differs from the Library on the screen (RMSE ${difference:-?})"
finish

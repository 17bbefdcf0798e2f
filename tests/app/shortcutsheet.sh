#!/usr/bin/env bash
# Usage: shortcutsheet.sh PATH_TO_KESTRELCAPTURE   (inside a 1366x768 test desktop: DISPLAY set)
#
# The editor's shortcuts sheet on a laptop's screen, under icewm: opened with Ctrl+/ over an
# editor on a picture, its window, title bar and all, stays on the screen above the taskbar, and
# it shows the Motion editor's Ctrl arrows. Set KC_SHOTS to a folder to keep a picture.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "the shortcuts sheet opens whole on a 1366x768 screen" "the shortcuts sheet on a small screen"
}

desktop_script_start xdotool xprop convert tesseract icewm
home="$root/home"
mkdir -p "$home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
start_icewm || finish
convert -size 1200x700 gradient:orange-purple -depth 8 "$root/picture.png" || { problem="no picture"; finish; }
start_program_in_root "$root/picture.png" || finish
# The picture joins the History under a name of its own, which the editor's title shows.
editor_window() { xdotool search --onlyvisible --name '^Kestrel Capture [0-9]' 2>/dev/null | head -1 | grep .; }
poll 200 editor_window >/dev/null || { problem="the picture opened no editor"; finish; }
xdotool windowactivate --sync "$(editor_window)" 2>/dev/null
sheet_window() { xdotool search --onlyvisible --name '^Editor Shortcuts$' 2>/dev/null | head -1 | grep .; }
# The window manager frames the sheet once it is mapped: its extents tell where the frame is.
framed() { xprop -id "$(sheet_window)" _NET_FRAME_EXTENTS 2>/dev/null | grep -q '= '; }
for attempt in 1 2 3; do
    sheet_window >/dev/null && break
    xdotool key ctrl+slash
    poll 50 sheet_window >/dev/null && break
done
sheet=$(sheet_window) || { problem="Ctrl+/ opened no shortcuts sheet"; finish; }
poll 100 framed || { problem="the sheet was never framed"; finish; }
eval "$(xdotool getwindowgeometry --shell "$sheet")"
IFS=', ' read -r left right top bottom <<<"$(xprop -id "$sheet" _NET_FRAME_EXTENTS | sed 's/.*= //')"
# icewm's taskbar along the bottom: the work area ends above it.
taskbar=$(xprop -root _NET_WORKAREA | sed 's/.*= //' | awk -F', ' '{ print $2 + $4 }')
if ((Y - top < 0)); then
    problem="the sheet's title bar is above the screen (frame from y $((Y - top)))"
elif ((Y + HEIGHT + bottom > ${taskbar:-768})); then
    problem="the sheet reaches below the work area (to y $((Y + HEIGHT + bottom)), the work area ends at $taskbar)"
elif ((X - left < 0 || X + WIDTH + right > 1366)); then
    problem="the sheet is past a side of the screen (x $((X - left)) to $((X + WIDTH + right)))"
else
    # "Back to start" and "Skip to end", by the words no other line of the sheet has (its
    # lines are small: read three times enlarged).
    for word in start Skip; do
        poll 30 word_at "$word" "$Y" $((Y + HEIGHT)) 3 >/dev/null || problem="$problem; the sheet shows no \"$word\""
    done
    problem=${problem#; }
fi
shoot shortcutsheet
finish

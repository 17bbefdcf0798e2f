#!/usr/bin/env bash
# Usage: damagededits.sh PATH_TO_KESTRELCAPTURE [partly]   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording whose saved edits ("edit.json") are damaged, opened from the Library on the real
# program: the Studio opens it, a copy of the damaged file is kept beside it before anything
# can replace it, and the notice at the top of the screen says the edits couldn't be read and
# names the copy. With "partly" the edits are whole but for one value of the wrong type (a clip's
# speed written as text): the Studio opens with the rest of them (their zoom is on the timeline),
# and the notice names the value it left out. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
mode=${2:-whole}
if [[ $mode == partly ]]; then
    finish() { report_and_exit "saved edits with one unreadable value open with the rest, kept aside" "partly damaged saved edits"; }
else
    finish() { report_and_exit "damaged saved edits are kept aside and the Studio says where" "damaged saved edits"; }
fi

desktop_script_start xdotool xprop convert import icewm icewmbg python3 ffmpeg tesseract

editor_desktop || finish
session="$root/data/Zephyrsnap/Recordings/2025-03-05-14-07-09.zephyrsnaprec"
studio_session "$session" || finish
if [[ $mode == partly ]]; then
    python3 - "$session/edit.json" <<'PY' || { problem="the fixture's edits could not be changed"; finish; }
import json, sys
edit = json.load(open(sys.argv[1]))
edit["clips"] = [{"id": "0D1C2B3A-4F5E-4D6C-8B7A-222222222222", "sourceStart": 0, "sourceEnd": 6, "speed": "2"}]
json.dump(edit, open(sys.argv[1], "w"), separators=(",", ":"))
PY
    damaged=$(cat "$session/edit.json")
else
    damaged='{"formatVersion":5,"style":{"padding":'
    printf '%s' "$damaged" >"$session/edit.json"
fi
# Not the first launch: the program opens the Library.
mkdir -p "$history_folder"

# The notice's text, read off the middle of the screen's top edge, where it drops (light text
# on the dark notice, read enlarged).
top_text() {
    import -window root -crop 480x100+720+0 +repage "$root/top.png" 2>/dev/null || return 1
    convert "$root/top.png" -colorspace gray -negate -resize 300% "$root/top-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/top-big.png" - --psm 6 2>/dev/null | tr '\n' ' '
}
told() {
    local text
    text=$(top_text)
    if [[ $mode == partly ]]; then
        [[ "$text" == *"saved edits"* && "$text" == *"speed"* ]]
    else
        [[ "$text" == *"saved edits"* && "$text" == *"edit-unreadable.json"* ]]
    fi
}
studio_window() { xdotool search --onlyvisible --name '^2025-03-05-14-07-09' 2>/dev/null | head -1; }

start_program_in_root DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" || finish
open_library || finish
# The one card, the first of the grid.
xdotool mousemove $((X + 346)) $((Y + 161)) click --repeat 2 --delay 80 1
poll 150 studio_window >/dev/null || { problem="the card's double click opened no Studio"; finish; }

poll 100 test -f "$session/edit-unreadable.json" || { problem="no copy of the damaged edits"; finish; }
[[ "$(cat "$session/edit-unreadable.json")" == "$damaged" ]] || problem="the copy is not the damaged file"
poll 50 told || problem="$problem; the notice read: '$(top_text)'"
shoot damaged-edits
# The rest of the edits opened: their smooth zoom is on the timeline (the fixture's pointer makes
# no zoom of its own). The zoom lane is the lowest row of the Studio window, read enlarged.
zoom_lane_text() {
    local window X Y WIDTH HEIGHT SCREEN WINDOW
    window=$(studio_window) && eval "$(xdotool getwindowgeometry --shell "$window")" || return 1
    import -window root -crop "700x40+$((X + 60))+$((Y + HEIGHT - 75))" +repage "$root/zoom.png" 2>/dev/null || return 1
    convert "$root/zoom.png" -colorspace gray -negate -resize 300% "$root/zoom-big.png" 2>/dev/null &&
        OMP_THREAD_LIMIT=1 tesseract "$root/zoom-big.png" - --psm 7 2>/dev/null
}
zoomed() { [[ "$(zoom_lane_text)" == *Smooth* ]]; }
if [[ $mode == partly ]]; then
    poll 50 zoomed || problem="$problem; the zoom lane read '$(zoom_lane_text)', not the saved edits' zoom"
    shoot partly-damaged-edits
fi
finish

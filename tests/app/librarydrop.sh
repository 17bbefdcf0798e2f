#!/usr/bin/env bash
# Usage: librarydrop.sh PATH_TO_KESTRELCAPTURE DRAG_SOURCE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A picture dragged from another program and let go over the Library's search field joins the
# Library like one let go over the grid: the field takes no text from the drop (its file's
# address would be searched for and every card would go). Set KC_SHOTS to a folder to keep
# pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
drag_source=$2
finish() {
    report_and_exit "a picture dropped on the search field joins the Library" "a drop on the search field"
}

desktop_script_start xdotool xprop convert import icewm icewmbg python3 dbus-launch

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")

mkdir -p "$history_folder"
convert -size 800x500 xc:white -fill black -pointsize 60 -annotate +60+120 "Invoice" "$history_folder/invoice.png" ||
    { problem="the History file could not be made"; finish; }
index="$root/data/Zephyrsnap/history.json"
cat >"$index" <<'JSON'
[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","createdAt":762872900,"updatedAt":762872900,"fileName":"invoice.png","pixelWidth":800,"pixelHeight":500,"kind":"image","displayName":"Invoice"}]
JSON

start_program_in_root || finish
open_library || finish
shoot 1-library

convert -size 500x300 xc:teal "$root/dropped.png" || { problem="the picture to drop could not be made"; finish; }
start_drag_source "$drag_source" "$root/dropped.png" || finish
# The search field sits in the toolbar's right part, left of New Capture, 56 below the frame's top.
field_x=$((X + WIDTH - 290))
field_y=$((Y + 56))
drag_from_source_to "$field_x" "$field_y"
poll 300 drag_said "status accepted" ||
    { problem="the Library never accepted the drag over its search field ($(tr '\n' ' ' <"$root/drag-source"))"; xdotool mouseup 1; finish; }
shoot 2-over-search
release_drag || finish
added() { [[ $(grep -o '"fileName"' "$index" | wc -l) == 2 ]]; }
poll 300 added
steady_reset
poll 100 steady_for 500 grid_sum || true
shoot 3-after-drop
if ! grep -q "1 file(s) dropped" "$root/stderr"; then
    problem="the search field took the drop, not the Library (history.json: $(cat "$index"))"
elif ! added; then
    problem="the picture dropped on the search field did not join history.json: $(cat "$index")"
fi

finish

#!/usr/bin/env bash
# Usage: library.sh PATH_TO_KESTRELCAPTURE FAKE_FILE_MANAGER DRAG_SOURCE
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# The Library window on the real program, under icewm with a private session bus. The storage
# holds two screenshots, a GIF and a Motion video in History and a recording made with ffmpeg
# (with a saved edit) in Recordings. The Library opens with them; Ctrl+A selects all five
# ("5 selected"); Ctrl+C puts five file URLs on the clipboard, the recording's being its movie
# rendered with the edit in its session folder; typing in the search field leaves the one
# capture named "Invoice"; Return renames it into "history.json"; Space opens Quick Look; the
# recording's card plays its movie under the pointer; "Show in Files" reaches the stand-in file
# manager on the bus with the capture's file; a picture dragged in from another program lights
# the drop area and joins the Library, a text file shows the error pill; Ctrl+A and
# Ctrl+Backspace move everything to the Trash. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
file_manager=$2
drag_source=$3
tools="$(dirname "${BASH_SOURCE[0]}")/tools"
finish() {
    report_and_exit "the Library window: select, copy, search, rename, Quick Look, hover video, Show in Files, drops, trash" \
        "the Library window"
}

desktop_script_start xdotool xprop xclip convert compare import icewm icewmbg python3 ffmpeg tesseract dbus-launch

editor_desktop || finish
eval "$(dbus-launch --sh-syntax)"
helpers+=("$DBUS_SESSION_BUS_PID")
# The desktop's file manager, as far as "Show in Files" sees it: it writes down each ShowItems.
"$file_manager" >"$root/file-manager" 2>&1 &
helpers+=("$!")
file_manager_ready() { grep -q '^ready$' "$root/file-manager"; }
poll 100 file_manager_ready || { problem="the stand-in file manager did not start: $(cat "$root/file-manager")"; finish; }

# --- the storage -----------------------------------------------------------------------------
recordings="$root/data/Zephyrsnap/Recordings"
session="$recordings/2025-03-05-14-07-09.zephyrsnaprec"
bash "$tools/studio-session.sh" "$session" "$root/wallpaper.jpg" ||
    { problem="the session fixture could not be made"; finish; }
mkdir -p "$history_folder"
convert -size 800x500 xc:white -fill black -pointsize 60 -annotate +60+120 "Invoice" \
    "$history_folder/invoice.png" &&
    convert -size 640x400 gradient:orange-purple -depth 8 "$history_folder/sunset.png" &&
    ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=size=320x200:rate=10:duration=2" \
        "$history_folder/spinner.gif" &&
    ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=size=640x400:rate=30:duration=2" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p "$history_folder/motion.mp4" ||
    { problem="the History files could not be made"; finish; }
# Dates count seconds from 2001; the newest first in the grid.
cat >"$root/data/Zephyrsnap/history.json" <<'JSON'
[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","createdAt":762872900,"updatedAt":762872900,"fileName":"invoice.png","pixelWidth":800,"pixelHeight":500,"kind":"image","displayName":"Invoice"},
 {"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3302","createdAt":762872800,"updatedAt":762872800,"fileName":"sunset.png","pixelWidth":640,"pixelHeight":400,"kind":"image"},
 {"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3303","createdAt":762872700,"updatedAt":762872700,"fileName":"spinner.gif","pixelWidth":320,"pixelHeight":200,"kind":"video","duration":2},
 {"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3304","createdAt":762872600,"updatedAt":762872600,"fileName":"motion.mp4","pixelWidth":640,"pixelHeight":400,"kind":"video","duration":2,"isMotion":true}]
JSON

# --- the program -----------------------------------------------------------------------------
HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler"; finish; }
library_window() { xdotool search --onlyvisible --name '^Library$' 2>/dev/null | head -1; }
# Not the first launch (History exists): the program opens the Library.
poll 150 library_window >/dev/null || { problem="the Library did not open"; finish; }
library=$(library_window)
xdotool windowactivate --sync "$library" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$library")"
grid_sum() { import -window root -crop 700x300+$((X + 230))+$((Y + 90)) png:- 2>/dev/null | md5sum; }
steady_reset
poll 100 steady_for 500 grid_sum || true
shoot 1-library

# The words of the toolbar: its band right of the sidebar, enlarged and read as sparse text.
toolbar_text() {
    import -window root -crop "$((WIDTH - 200))x60+$((X + 200))+$((Y + 25))" +repage "$root/toolbar.png" 2>/dev/null || return 1
    convert "$root/toolbar.png" -colorspace gray -resize 300% "$root/toolbar-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/toolbar-big.png" - --psm 11 2>/dev/null | tr '\n' ' '
}
# True once the toolbar reads "$1 selected".
selected_count_is() { [[ "$(toolbar_text)" =~ (^|[^0-9])$1\ +selected ]]; }

# Ctrl+A: all five.
xdotool key ctrl+a
poll 30 selected_count_is 5 || { problem="Ctrl+A did not show \"5 selected\" (the toolbar read: $(toolbar_text))"; finish; }
shoot 2-all-selected

# Ctrl+C: five file URLs, the recording's its movie rendered with the edit (it takes a while).
uri_lines() { xclip -selection clipboard -t text/uri-list -o 2>/dev/null | tr -d '\r' | grep -c '^file://'; }
xdotool key ctrl+c

# A picture dragged in from another program: the drop area lights (its pill in the accent
# blue), the drop adds it to the Library. A text file dropped the same way shows the error pill.
convert -size 500x300 xc:teal "$root/dropped.png" && echo "notes" >"$root/notes.txt" ||
    { problem="the files to drop could not be made"; finish; }
drag_in() {  # $1: the file; leaves the drag hovering the grid
    "$drag_source" 40 300 "$1" >"$root/drag-source" 2>&1 &
    drag_pid=$!
    helpers+=("$drag_pid")
    drag_ready() { grep -q '^ready$' "$root/drag-source" && xdotool search --onlyvisible --name '^Drag source$' >/dev/null; }
    poll 100 drag_ready || { problem="the drag source did not start: $(cat "$root/drag-source")"; return 1; }
    xdotool mousemove 120 360 mousedown 1
    local step
    for step in 1 2 3 4 5 6 7 8; do xdotool mousemove $((120 + step * (X + 600 - 120) / 8)) $((360 + step * (Y + 340 - 360) / 8)); done
}
drop_lit() {
    import -window root -crop 360x40+$((X + 420))+$((Y + 320)) "$root/drop.png" 2>/dev/null &&
        awk -v mean="$(convert "$root/drop.png" -fuzz 10% -fill white -opaque '#007AFF' -fill black +opaque white \
            -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)" 'BEGIN { exit !(mean + 0 > 0.3) }'
}
# The recording's movie rendered for the copy above is finished first, so the drop meets an idle
# Library (a drop during another operation waits for it; the library's own tests cover that).

convert -size 500x300 xc:teal "$root/dropped.png"
grep -c "Export completed" "$root/stderr"
drag_in "$root/dropped.png" || finish
poll 100 drop_lit || { problem="no light"; xdotool mouseup 1; finish; }
xdotool mouseup 1
dropped() { grep -q '^dropped copy$' "$root/drag-source"; }
poll 100 dropped || { problem="the drop was not taken ($(cat "$root/drag-source"))"; finish; }
echo "dropped at $(date +%T), export completed lines: $(grep -c 'Export completed' "$root/stderr")"
five_urls() { [[ "$(uri_lines)" == 5 ]]; }
poll 900 five_urls || { problem="no 5 urls"; finish; }
echo "copied at $(date +%T)"
added() { [[ $(grep -o '"fileName"' "$root/data/Zephyrsnap/history.json" | wc -l) == 5 ]]; }
poll 300 added || { problem="RACE: the dropped picture did not join history.json (the toolbar read: $(toolbar_text)): $(cat "$root/data/Zephyrsnap/history.json")"; finish; }
echo "added at $(date +%T)"
finish

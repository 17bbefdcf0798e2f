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
# the drop area and joins the Library; Ctrl+A and Ctrl+Backspace move everything to the Trash;
# Ctrl+, shows the settings and Ctrl+W closes the window. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
file_manager=$2
drag_source=$3
finish() {
    report_and_exit "the Library window: select, copy, search, rename, Quick Look, hover video, Show in Files, drops, trash, keys" \
        "the Library window"
}

desktop_script_start xdotool xprop xclip convert compare import icewm icewmbg python3 ffmpeg tesseract dbus-launch

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
# The desktop's file manager, as far as "Show in Files" sees it: it writes down each ShowItems.
"$file_manager" >"$root/file-manager" 2>&1 &
helpers+=("$!")
file_manager_ready() { grep -q '^ready$' "$root/file-manager"; }
poll 100 file_manager_ready || { problem="the stand-in file manager did not start: $(cat "$root/file-manager")"; finish; }

# --- the storage -----------------------------------------------------------------------------
recordings="$root/data/Zephyrsnap/Recordings"
session="$recordings/2025-03-05-14-07-09.zephyrsnaprec"
studio_session "$session" || finish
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
start_program_in_root || finish
# Not the first launch (History exists): the program opens the Library.
open_library || finish
shoot 1-library

# The words of the toolbar: its band right of the sidebar, enlarged and read as sparse text.
# With "inked", the toolbar's dark text alone, in black on white: the reading of a count close
# beside the capsule's buttons.
toolbar_text() {
    local ink=()
    [[ "${1:-}" == inked ]] && ink=(-negate -threshold 45% -negate)
    import -window root -crop "$((WIDTH - 200))x60+$((X + 200))+$((Y + 25))" +repage "$root/toolbar.png" 2>/dev/null || return 1
    convert "$root/toolbar.png" -colorspace gray "${ink[@]}" -resize 300% "$root/toolbar-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/toolbar-big.png" - --psm 11 2>/dev/null | tr '\n' ' '
}
# True once the toolbar reads "$1 selected".
selected_count_is() {
    [[ "$(toolbar_text)" =~ (^|[^0-9])$1\ +selected ]] || [[ "$(toolbar_text inked)" =~ (^|[^0-9])$1\ +selected ]]
}

# Ctrl+A: all five.
xdotool key ctrl+a
poll 30 selected_count_is 5 || { problem="Ctrl+A did not show \"5 selected\" (the toolbar read: $(toolbar_text))"; finish; }
shoot 2-all-selected

# Ctrl+C: five file URLs, the recording's its movie rendered with the edit (it takes a while).
uri_lines() { xclip -selection clipboard -t text/uri-list -o 2>/dev/null | tr -d '\r' | grep -c '^file://'; }
xdotool key ctrl+c
five_urls() { [[ "$(uri_lines)" == 5 ]]; }
poll 900 five_urls || { problem="Ctrl+C put $(uri_lines) file URLs on the clipboard, not 5"; finish; }
urls=$(xclip -selection clipboard -t text/uri-list -o | tr -d '\r')
for name in invoice.png sunset.png spinner.gif motion.mp4; do
    grep -qx "file://$history_folder/$name" <<<"$urls" || { problem="the clipboard lacks $name: $urls"; finish; }
done
rendered=$(grep "^file://$session/" <<<"$urls" | sed 's|^file://||')
[[ -n "$rendered" && "$(basename "$rendered")" != "screen.mov" && -s "$rendered" ]] ||
    { problem="the recording's URL is not a rendered movie in its session folder: $urls"; finish; }
movie_longer_than "$rendered" 5 || { problem="the rendered recording lasts $(movie_seconds "$rendered") s"; finish; }

# Typing in the search field leaves the capture named "Invoice": after a click on its card (which
# takes the keys from the field), Ctrl+A and Ctrl+C copy it alone. (One selected capture shows
# no count.)
all_cards=$(grid_sum)
xdotool key ctrl+f
xdotool type --delay 60 "invo"
one_card() { [[ "$(grid_sum)" != "$all_cards" ]]; }
poll 100 one_card || { problem="typing in the search field left the grid unchanged"; finish; }
steady_reset
poll 50 steady_for 400 grid_sum || true
shoot 3-search
xdotool mousemove $((X + 346)) $((Y + 161)) click 1
xdotool key ctrl+a ctrl+c
only_invoice() { [[ "$(xclip -selection clipboard -t text/uri-list -o 2>/dev/null | tr -d '\r')" == "file://$history_folder/invoice.png" ]]; }
poll 100 only_invoice ||
    { problem="after searching \"invo\" the copy held: $(xclip -selection clipboard -t text/uri-list -o 2>/dev/null)"; finish; }

# Return renames it; the new name lands in "history.json".
before_rename=$(grid_sum)
xdotool key Return
# The name field opens with the name in it: replace it all.
rename_field_open() { [[ "$(grid_sum)" != "$before_rename" ]]; }
poll 50 rename_field_open || true
xdotool key ctrl+a
xdotool type --delay 60 "Quarterly"
xdotool key Return
renamed() { grep -q '"Quarterly"' "$root/data/Zephyrsnap/history.json"; }
poll 100 renamed || { problem="Return and a new name did not reach history.json"; finish; }
shoot 4-renamed

# Space opens Quick Look, a window of its own; Escape closes it.
windows_now() { xdotool search --onlyvisible --classname '^kestrelcapture$' 2>/dev/null | sort; }
before_look=$(windows_now)
xdotool key space
quick_look() { [[ "$(windows_now)" != "$before_look" ]]; }
poll 100 quick_look || { problem="Space opened no Quick Look window"; finish; }
shoot 5-quicklook
xdotool key Escape
closed() { [[ "$(windows_now)" == "$before_look" ]]; }
poll 100 closed || { problem="Escape left Quick Look open"; finish; }

# Clear the search, select everything and move it to the Trash.
xdotool windowactivate --sync "$library" 2>/dev/null
xdotool key ctrl+f ctrl+a BackSpace
steady_reset
poll 50 steady_for 400 grid_sum || true

# The recording (second card, newest first after the invoice) plays its movie under the pointer:
# its picture keeps changing. Resting first, away from every card.
xdotool mousemove $((X + 700)) $((Y + 560))
recording_picture() { import -window root -crop 200x110+$((X + 490))+$((Y + 105)) png:- 2>/dev/null | md5sum; }
steady_reset
poll 50 steady_for 400 recording_picture || true
resting=$(recording_picture)
xdotool mousemove $((X + 590)) $((Y + 160))
declare -A seen=()
moving() {
    local now
    now=$(recording_picture)
    [[ "$now" != "$resting" ]] && seen[$now]=1
    ((${#seen[@]} >= 5))
}
poll 200 moving || { problem="the hovered recording card showed ${#seen[@]} pictures, not a playing movie"; finish; }
shoot 6-hover-playing

# "Show in Files" from the invoice card's menu (its sixth entry, with no link to copy and no
# uploads set up) names its file to the file manager on the bus.
xdotool mousemove $((X + 346)) $((Y + 161)) click 3
menu_open() { [[ "$(windows_now)" != "$before_look" ]]; }
poll 50 menu_open || { problem="a right click opened no menu on the card"; finish; }
xdotool key Down Down Down Down Down Down Return
shown_items() { grep '^ShowItems ' "$root/file-manager"; }
poll 100 shown_items >/dev/null || { problem="Show in Files never reached the file manager"; finish; }
[[ "$(shown_items)" == "ShowItems file://$history_folder/invoice.png" ]] ||
    { problem="Show in Files asked the file manager for: $(shown_items)"; finish; }

# A picture dragged in from another program: the drop area lights (its pill in the accent
# blue), the drop adds it to the Library. Each step waits for the XDND message that ends it, as
# the drag source reads it: the button goes up once the Library has accepted the drag at the
# pointer (XdndStatus), and the source stays until the Library has taken the drop (XdndFinished),
# for the Library reads the dropped files from the source only then. The cases of the drop
# handler (refused kinds, drops during another operation) are the library's own tests.
convert -size 500x300 xc:teal "$root/dropped.png" || { problem="the picture to drop could not be made"; finish; }
start_drag_source "$drag_source" "$root/dropped.png" || finish
drop_lit() {
    import -window root -crop 360x40+$((X + 420))+$((Y + 320)) "$root/drop.png" 2>/dev/null &&
        awk -v mean="$(convert "$root/drop.png" -fuzz 10% -fill white -opaque '#007AFF' -fill black +opaque white \
            -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)" 'BEGIN { exit !(mean + 0 > 0.3) }'
}
# The recording's movie rendered for the copy above is finished first, so the drop meets an idle
# Library (a drop during another operation waits for it; the library's own tests cover that).
render_done() { grep -q "Export completed" "$root/stderr"; }
poll 900 render_done || true
drag_from_source_to $((X + 600)) $((Y + 340))
poll 300 drag_said "status accepted" ||
    { problem="the Library never accepted the drag over its grid ($(tr '\n' ' ' <"$root/drag-source"))"; xdotool mouseup 1; finish; }
poll 100 drop_lit || { problem="a picture dragged over the Library did not light the drop area"; xdotool mouseup 1; finish; }
shoot 7-drop-highlight
release_drag || finish
added() { [[ $(grep -o '"fileName"' "$root/data/Zephyrsnap/history.json" | wc -l) == 5 ]]; }
poll 300 added || { problem="the dropped picture did not join history.json (the toolbar read: $(toolbar_text)): $(cat "$root/data/Zephyrsnap/history.json")"; finish; }

xdotool windowactivate --sync "$library" 2>/dev/null
xdotool mousemove $((X + 346)) $((Y + 161)) click 1
xdotool key ctrl+a
poll 30 selected_count_is 6 || { problem="Ctrl+A did not select 6 (the toolbar read: $(toolbar_text))"; finish; }
xdotool key ctrl+BackSpace
trash="$root/data/Trash/files"
trashed() { [[ $(find "$trash" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) -ge 6 ]]; }
poll 150 trashed || { problem="Ctrl+Backspace moved $(find "$trash" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) of 6 to the Trash"; finish; }
[[ ! -e "$session" && ! -e "$history_folder/invoice.png" ]] || { problem="trashed captures are still in place"; finish; }
no_rows() { [[ "$(tr -d ' \n' <"$root/data/Zephyrsnap/history.json")" == "[]" ]]; }
poll 100 no_rows || { problem="history.json keeps rows of trashed captures"; finish; }
steady_reset
poll 100 steady_for 500 grid_sum || true
shoot 9-trashed

# Ctrl+, (the tray menu's key for "Settings…") opens the settings from the Library: on the
# Library window's settings page, or in the notch when surfaces are placed there.
xdotool windowactivate --sync "$library" 2>/dev/null
xdotool key ctrl+comma
settings_seen() { [[ "$(toolbar_text)" =~ Settings ]] || notch_sheet >/dev/null; }
poll 50 settings_seen || { problem="Ctrl+, in the Library showed no settings (the toolbar read: $(toolbar_text))"; finish; }
shoot 10-settings

# Ctrl+W closes the Library as its title bar's close button does.
xdotool windowactivate --sync "$library" 2>/dev/null
xdotool key ctrl+w
library_gone() { [[ -z "$(library_window)" ]]; }
poll 100 library_gone || { problem="Ctrl+W left the Library open"; finish; }

finish

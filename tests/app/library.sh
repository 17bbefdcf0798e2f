#!/usr/bin/env bash
# Usage: library.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The Library window on the real program, under icewm with a private session bus. The storage
# holds two screenshots, a GIF and a Motion video in History and a recording made with ffmpeg
# (with a saved edit) in Recordings. The Library opens with them; Ctrl+A selects all five
# ("5 selected"); Ctrl+C puts five file URLs on the clipboard, the recording's being its movie
# rendered with the edit in its session folder; typing in the search field leaves the one
# capture named "Invoice"; Return renames it into "history.json"; Space opens Quick Look; Ctrl+A
# and Ctrl+Backspace move everything to the Trash. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
tools="$(dirname "${BASH_SOURCE[0]}")/tools"
finish() { report_and_exit "the Library window: select, copy, search, rename, Quick Look, trash" "the Library window"; }

desktop_script_start xdotool xprop xclip convert compare import icewm icewmbg python3 ffmpeg tesseract dbus-launch

editor_desktop || finish
eval "$(dbus-launch --sh-syntax)"
helpers+=("$DBUS_SESSION_BUS_PID")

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
xdotool mousemove $((X + 346)) $((Y + 161)) click 1
xdotool key ctrl+a
poll 30 selected_count_is 5 || { problem="after clearing the search Ctrl+A did not select 5 (the toolbar read: $(toolbar_text))"; finish; }
xdotool key ctrl+BackSpace
trash="$root/data/Trash/files"
trashed() { [[ $(find "$trash" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) -ge 5 ]]; }
poll 150 trashed || { problem="Ctrl+Backspace moved $(find "$trash" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l) of 5 to the Trash"; finish; }
[[ ! -e "$session" && ! -e "$history_folder/invoice.png" ]] || { problem="trashed captures are still in place"; finish; }
no_rows() { [[ "$(tr -d ' \n' <"$root/data/Zephyrsnap/history.json")" == "[]" ]]; }
poll 100 no_rows || { problem="history.json keeps rows of trashed captures"; finish; }
steady_reset
poll 100 steady_for 500 grid_sum || true
shoot 6-trashed

finish

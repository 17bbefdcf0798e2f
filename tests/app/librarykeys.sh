#!/usr/bin/env bash
# Usage: librarykeys.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A key the capture overlay takes never reaches the window below it: with the Library open and
# a card selected, the capture shortcut, an area dragged out and Return save the shot and leave
# the card as it was. Had the Return reached the Library too, the
# card's name field would be open with the name selected, and typing "zz" and Return would
# rename it; as it is, that Return opens the field, and a new name typed there is the one kept.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "Return in the capture overlay takes the shot and leaves the Library's selected card alone" \
        "Return in the overlay over the Library"
}

desktop_script_start xdotool xprop convert import icewm icewmbg python3 dbus-launch

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")

mkdir -p "$history_folder"
convert -size 800x500 xc:white -fill black -pointsize 60 -annotate +60+120 "Invoice" "$history_folder/invoice.png" &&
    convert -size 640x400 gradient:orange-purple -depth 8 "$history_folder/sunset.png" ||
    { problem="the History files could not be made"; finish; }
index="$root/data/Zephyrsnap/history.json"
cat >"$index" <<'JSON'
[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","createdAt":762872900,"updatedAt":762872900,"fileName":"invoice.png","pixelWidth":800,"pixelHeight":500,"kind":"image","displayName":"Invoice"},
 {"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3302","createdAt":762872800,"updatedAt":762872800,"fileName":"sunset.png","pixelWidth":640,"pixelHeight":400,"kind":"image"}]
JSON

start_program_in_root || finish
open_library || finish
# The first card (the invoice) selected with a click.
xdotool mousemove $((X + 346)) $((Y + 161)) click 1
steady_reset
poll 50 steady_for 400 grid_sum || true
shoot 1-selected

# The capture shortcut opens the overlay; an area dragged out waits there for Return.
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }
xdotool key alt+1
poll 100 keyboard_taken || { problem="Alt+1 opened no overlay that took the keyboard"; finish; }
xdotool mousemove 1000 300 mousedown 1 mousemove 1200 400 mousemove 1400 600 mouseup 1
shoot 2-area
xdotool key Return
three_shots() { (($(compgen -G "$history_folder/*.png" | wc -l) == 3)); }
poll 150 three_shots || { problem="Return saved no area shot"; finish; }
poll 100 overlay_gone || { problem="the overlay kept the keyboard after Return"; finish; }
steady_reset
poll 100 steady_for 500 grid_sum || true
shoot 3-after-shot

xdotool windowactivate --sync "$library" 2>/dev/null
xdotool type --delay 60 "zz"
xdotool key Return
steady_reset
poll 50 steady_for 400 grid_sum || true
xdotool key ctrl+a
xdotool type --delay 60 "Kept"
xdotool key Return
named_kept() { grep -q '"Kept"' "$index"; }
poll 100 named_kept || true
shoot 4-renamed
if grep -q '"zz"' "$index"; then
    problem="the overlay's Return also opened the card's name field: typing renamed it \"zz\""
elif ! named_kept; then
    problem="Return after the shot did not open the card's name field (history.json: $(cat "$index"))"
elif ! grep -q '"displayName":"Kept"' <(tr -d ' \n' <"$index" | grep -o '{[^}]*3301[^}]*}'); then
    problem="another card was renamed: $(cat "$index")"
fi

finish

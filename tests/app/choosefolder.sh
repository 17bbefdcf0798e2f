#!/usr/bin/env bash
# Usage: choosefolder.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# "Choose…" on the Saving page of the notch's settings: the notch steps aside, the folder dialog
# "Save Captures To" opens, and the folder chosen there is stored and receives the next
# screenshot saved to the folder. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "\"Choose…\" in the notch's settings opens the folder dialog, and the chosen folder takes the next save" \
        "choosing the save folder"
}

desktop_script_start xdotool xprop convert import icewm icewmbg python3 gdbus dbus-launch tesseract

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$root/data/Zephyrsnap" "$(dirname "$settings")" "$root/chosen"
echo '{"surfacePlacement":"notch","afterCapture.screenshot":"saveToFolder"}' >"$settings"

start_program_in_root --background || finish
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }
open_notch_settings || finish
poll 50 click_word Saving 0 200 || { problem="no Saving chip in the settings sheet"; finish; }
poll 50 word_at "Choose*" 0 700 >/dev/null || { problem="no Choose button on the Saving page"; shoot choose-0-no-button; finish; }
shoot choose-1-saving
click_word "Choose*" 0 700 || { problem="the Choose button could not be read to click it"; finish; }

dialog() { xdotool search --onlyvisible --name '^Save Captures To$' 2>/dev/null | head -1; }
poll 100 dialog >/dev/null || { problem="\"Choose…\" opened no folder dialog"; shoot choose-2-no-dialog; finish; }
# The notch has stepped aside for it.
no_notch_sheet || { problem="the notch sheet stayed open over the folder dialog"; finish; }
shoot choose-2-dialog
xdotool windowactivate --sync "$(dialog)" 2>/dev/null
# The dialog's name field has the keys: the folder's path, then Return chooses it.
xdotool key ctrl+a
xdotool type --delay 20 "$root/chosen"
xdotool key Return
stored() {
    [[ "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("exportDirectoryPath", ""))' "$settings" 2>/dev/null)" == "$root/chosen" ]]
}
poll 100 stored || { problem="the chosen folder was not stored: $(cat "$settings")"; finish; }
poll 100 settled_sheet || { problem="the settings sheet did not come back after the dialog"; finish; }
shoot choose-3-back

# The next screenshot, saved to the folder, lands in the chosen one.
xdotool key Escape
gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
    --method com.quorvian.kestrelcapture.TakeFullScreenScreenshot >"$root/answer" 2>&1 ||
    { problem="TakeFullScreenScreenshot failed: $(cat "$root/answer")"; finish; }
saved() { compgen -G "$root/chosen/*.png" >/dev/null; }
poll 100 saved || { problem="no screenshot in the chosen folder ($(ls "$root/chosen"))"; finish; }

finish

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
eval "$(dbus-launch --sh-syntax)"
helpers+=("$DBUS_SESSION_BUS_PID")
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$root/data/Zephyrsnap" "$(dirname "$settings")" "$root/chosen"
echo '{"surfacePlacement":"notch","afterCapture.screenshot":"saveToFolder"}' >"$settings"

HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler"; finish; }
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }

settled_sheet() {
    steady_reset
    poll 50 steady_for 300 notch_sheet
}
# The tray click opens the notch home; its Settings tab (188 points into the 900-wide bar of
# the Library sheet, 158 into the home's 760) opens the settings sheet.
read -r _ x y w h <<<"$(tray_item)"
xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
settled_sheet || { problem="a tray click opened no notch home"; finish; }
xdotool mousemove $((960 - 760 / 2 + 116)) 19 click 1
settled_sheet || { problem="the All Captures tab closed the notch"; finish; }
xdotool mousemove $((960 - 900 / 2 + 188)) 19 click 1
settled_sheet || { problem="the Settings tab closed the notch"; finish; }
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

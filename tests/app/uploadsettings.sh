#!/usr/bin/env bash
# Usage: private-keyring.sh bash uploadsettings.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop)
#
# Upload set up from the program, as a user does: on the Saving page of the notch's settings the
# worker address and a typed token are saved; the token goes to the keyring and never to
# "settings.json", the page says the address and the token are saved (a plain http address to
# another computer is refused, and says why), and "Copy link" joins the "After a screenshot"
# picker. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
binary=$1
finish() { report_and_exit "the Upload group saves the address to the settings and a typed token to the keyring"; }

desktop_script_start xdotool xprop convert import icewm icewmbg python3 tesseract secret-tool
[[ "${KC_PRIVATE_KEYRING:-}" == "1" ]] || { problem="run through tests/support/private-keyring.sh"; finish; }
program_bus=$DBUS_SESSION_BUS_ADDRESS

editor_desktop || finish
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$root/data/Zephyrsnap" "$(dirname "$settings")"
echo '{"surfacePlacement":"notch"}' >"$settings"
start_program_in_root DBUS_SESSION_BUS_ADDRESS="$program_bus" --background || finish
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }
open_notch_settings || finish
poll 50 click_word Saving 0 200 || { problem="no Saving chip in the settings sheet"; finish; }
poll 50 word_at Upload 150 500 >/dev/null || { problem="no Upload group on the Saving page"; shoot upload-0-no-group; finish; }

# The worker address: typed into its field (its placeholder reads "https://upload.example.com"),
# Return saves it.
click_word "https://upload*" 150 500 || { problem="no worker address field"; shoot upload-1-no-field; finish; }
xdotool type --delay 20 "https://upload.test.example"
xdotool key Return
worker_stored() {
    [[ "$(python3 -c 'import json, sys; print(json.load(open(sys.argv[1])).get("cloudWorkerURL", ""))' "$settings" 2>/dev/null)" == "https://upload.test.example" ]]
}
poll 100 worker_stored || { problem="the worker address was not stored: $(cat "$settings")"; shoot upload-2-worker; finish; }
poll 50 word_at "Saved*" 150 500 >/dev/null || { problem="nothing says the address was saved"; shoot upload-2-saved; finish; }
# Plain http to another computer would send the token in the clear: refused, and said why.
xdotool key ctrl+a
xdotool type --delay 20 "http://far.example"
xdotool key Return
poll 50 word_at "must" 150 500 >/dev/null || { problem="a plain http address to another computer went without a word"; shoot upload-2-http; finish; }
worker_stored || { problem="the refused address replaced the saved one: $(cat "$settings")"; finish; }
shoot upload-2-http

# The token: typed into its field ("Paste your token"), saved with Return.
click_word Paste 150 500 || { problem="no token field"; shoot upload-3-no-token-field; finish; }
xdotool type --delay 20 "typed-token-1234"
xdotool key Return
token_stored() { [[ "$(secret-tool lookup service com.quorvian.zephyrsnap account cloud_upload_token 2>/dev/null)" == "typed-token-1234" ]]; }
poll 100 token_stored || { problem="the typed token is not in the keyring"; shoot upload-4-token; finish; }
grep -q "typed-token-1234" "$settings" && { problem="the token is in settings.json"; finish; }
token_said() { word_at "saved*" 150 500 >/dev/null && ! word_at "No" 150 500 >/dev/null; }
poll 50 token_said || { problem="the page does not say a token is saved"; shoot upload-5-not-said; finish; }
shoot upload-5-saved

# "Copy link" in the "After a screenshot" picker of the Capture page.
poll 50 click_word Capture 0 200 || { problem="no Capture chip"; finish; }
poll 50 click_word "Copy" 150 220 || { problem="no After a screenshot picker"; shoot upload-6-no-picker; finish; }
poll 50 word_at "link" 100 700 >/dev/null || { problem="\"Copy link\" is not in the picker"; shoot upload-7-no-copy-link; finish; }
shoot upload-7-picker
xdotool key Escape
finish

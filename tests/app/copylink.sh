#!/usr/bin/env bash
# Usage: private-keyring.sh bash copylink.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop)
#
# Uploads as the user sets them up: the token stored in the keyring with secret-tool, the worker
# address and "copyLink" after a screenshot in the settings file, the test endpoint on this
# computer. An area captured with Alt+1 goes to the endpoint byte for byte; its link lands on the
# clipboard and in the capture's history row.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
binary=$1
desktop_script_start xdotool import convert xclip secret-tool python3 openssl
finish() { report_and_exit "an area captured with copyLink puts the endpoint's link on the clipboard and in its row"; }
[[ "${KC_PRIVATE_KEYRING:-}" == "1" ]] || { problem="run through tests/support/private-keyring.sh"; finish; }
program_bus=$DBUS_SESSION_BUS_ADDRESS

endpoint_folder="$root/endpoint"
mkdir -p "$endpoint_folder"
python3 "$(dirname "${BASH_SOURCE[0]}")/../cloud/endpoint.py" "$endpoint_folder" >"$root/endpoint.out" 2>"$root/endpoint.err" &
helpers+=("$!")
endpoint_up() { [[ -s "$root/endpoint.out" ]]; }
poll 300 endpoint_up || { problem="the test endpoint never started: $(cat "$root/endpoint.err")"; finish; }
read -r port certificate <"$root/endpoint.out"

printf 'test-token' | secret-tool store --label=upload service com.quorvian.zephyrsnap account cloud_upload_token ||
    { problem="secret-tool couldn't store the token"; finish; }

editor_desktop || finish
mkdir -p "$root/config/kestrelcapture"
printf '{"afterCapture.screenshot":"copyLink","cloudWorkerURL":"https://127.0.0.1:%s"}' "$port" \
    >"$root/config/kestrelcapture/settings.json"
export SSL_CERT_FILE=$certificate
editor_program || finish
editor_capture || finish

clipboard() { xclip -selection clipboard -o 2>/dev/null; }
link_copied() { clipboard | grep -q '^https://share.example/up0$'; }
poll 300 link_copied || problem="the clipboard holds \"$(clipboard)\", not the endpoint's link"
row_has_link() {
    python3 - "$root/data/Zephyrsnap/history.json" "$(basename "$shot")" <<'PYTHON'
import json, sys
index = json.load(open(sys.argv[1]))
items = index["items"] if isinstance(index, dict) else index
sys.exit(0 if any(i.get("fileName") == sys.argv[2] and i.get("cloudURL") == "https://share.example/up0" for i in items) else 1)
PYTHON
}
[[ -n "$problem" ]] || poll 100 row_has_link || problem="the history row has no link"
if [[ -z "$problem" ]]; then
    sent_hash=$(python3 -c 'import json,sys; print(json.loads(open(sys.argv[1]).readline())["sha256"])' \
        "$endpoint_folder/requests.jsonl" 2>/dev/null)
    [[ "$sent_hash" == "$(sha256sum "$shot" | cut -d' ' -f1)" ]] || problem="the endpoint received other bytes than $shot"
    grep -q "test-token" "$root/config/kestrelcapture/settings.json" && problem="the token is in settings.json"
fi
shoot copylink-after
finish

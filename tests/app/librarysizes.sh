#!/usr/bin/env bash
# Usage: librarysizes.sh PATH_TO_KESTRELCAPTURE   (inside a test desktop of any size: DISPLAY set)
#
# The Library window opening on 1 to 12 captures in History, one start of the real program for
# each count: the Library window maps, and the program still answers on the session bus and
# ends on SIGTERM. A grid whose layout fed back on its own scroll bar froze the program here.
# Set KC_SHOTS to a folder to keep a picture of each Library.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "the Library opens on 1 to 12 captures and the program keeps answering" "the Library's sizes"
}

desktop_script_start xdotool xprop xdpyinfo convert import icewm icewmbg gdbus dbus-launch

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
screen=$(xdpyinfo | awk '/dimensions:/ { print $2; exit }')
on_bus() {
    timeout 5 gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1
}

mkdir -p "$history_folder"
rows=()
for ((count = 1; count <= 12; count++)); do
    name=$(printf 'shot-%02d.png' "$count")
    convert -size 640x400 "gradient:orange-rgb($((count * 20)),0,160)" -depth 8 "$history_folder/$name" ||
        { problem="the History files could not be made"; finish; }
    # Dates count seconds from 2001; the newest first in the grid.
    rows+=("{\"id\":\"3F2504E0-4F89-11D3-9A0C-0305E82C33$(printf '%02d' "$count")\",\"createdAt\":$((762872000 + count * 60)),\"updatedAt\":$((762872000 + count * 60)),\"fileName\":\"$name\",\"pixelWidth\":640,\"pixelHeight\":400,\"kind\":\"image\"}")
    (IFS=,; echo "[${rows[*]}]") >"$root/data/Zephyrsnap/history.json"

    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" "$binary" >"$root/stdout" 2>"$root/stderr" &
    pid=$!
    poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler ($count captures)"; finish; }
    # Not the first launch (History exists): the program opens the Library.
    poll 150 library_window >/dev/null || { problem="the Library did not open on $count captures at $screen"; finish; }
    poll 100 on_bus || { problem="with $count captures at $screen the program stopped answering on the bus"; finish; }
    # Still answering after the grid has laid out for the window as mapped.
    on_bus || { problem="with $count captures at $screen the program stopped answering on the bus"; finish; }
    shoot "library-$screen-$count"
    stop_program
    [[ -z "$problem" ]] || { problem="$problem ($count captures at $screen)"; finish; }
done

finish

#!/usr/bin/env bash
# Usage: recordingquit.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# Quitting during a recording with an unsaved mark in the screenshot editor, on the real program
# under icewm with a private session bus and sound server. Ctrl+Q asks "You're still recording";
# "Finish Recording and Quit" saves the recording into the history, then the editor asks about
# its mark. "Cancel" there keeps the program running with the editor and the tray item. Every
# later quit works as the first: the tray's Quit asks again ("Cancel" once more), and Ctrl+Q
# then "Save" saves the mark and ends the program.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "every quit during and after a recording asks the editor, and its answer holds" "quit while recording with editor edits"; }

desktop_script_start xdotool xprop convert import icewm icewmbg python3 gdbus dbus-launch pulseaudio pactl ffprobe

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
program_bus=$DBUS_SESSION_BUS_ADDRESS
private_sound_server no-microphone || finish
editor_program && editor_capture && open_editor_from_card || finish
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }
draw_unsaved_mark || finish

recordings="$root/data/Zephyrsnap/Recordings"
history_index="$root/data/Zephyrsnap/history.json"
start_live_recording || finish

# The editor's question is up: Escape answers "Cancel", Return "Save". Nonzero with $problem set.
answer_editor() {
    poll 100 alert_window >/dev/null || { problem="$1 asked nothing about the unsaved mark"; return 1; }
    xdotool windowactivate --sync "$(alert_window)" 2>/dev/null
    xdotool key "$2"
}
alert_gone() { ! alert_window >/dev/null; }
# After a "Cancel": the program, its editor and its tray item are all still there.
still_running_after() {
    poll 50 alert_gone || { problem="the question stayed up after $1"; return 1; }
    gone "$pid" && { problem="the program ended although $1 was cancelled"; return 1; }
    [[ -n "$(editor_window)" ]] || { problem="the editor closed although $1 was cancelled"; return 1; }
    tray_item >/dev/null || { problem="$1, cancelled, took the tray item away"; return 1; }
}

# --- 1. Ctrl+Q while recording: finish the recording, then cancel at the editor -------------
ours_before=$(our_window_ids)
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+q
poll 100 message_box >/dev/null || { problem="Ctrl+Q asked nothing while recording"; finish; }
shoot 1-still-recording
# "Cancel" is the default button; "Finish Recording and Quit" is a Tab away.
xdotool windowactivate --sync "$(message_box)" key Tab space 2>/dev/null
no_message_box() { ! message_box >/dev/null; }
poll 100 no_message_box || { problem="the recording question stayed up"; finish; }
answer_editor "Ctrl+Q after the recording was saved" Escape || finish
shoot 2-editor-cancelled
[[ -f "$live/capture.json" ]] || { problem="the finished recording has no capture.json"; finish; }
grep -q "$(basename "$live")" "$history_index" 2>/dev/null || { problem="the finished recording is not in the history"; finish; }
still_running_after "the quit after the recording" || finish

# --- 2. the tray's Quit asks again; cancelled once more -------------------------------------
read -r _ tx ty tw th <<<"$(tray_item)"
xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 3
poll 50 open_menu >/dev/null || { problem="no tray menu"; finish; }
poll 50 keyboard_taken || { problem="the tray menu never took the keyboard"; finish; }
xdotool key Up Return
answer_editor "the tray's Quit after a cancelled quit" Escape || finish
still_running_after "the tray's Quit" || finish

# --- 3. Ctrl+Q once more: "Save", and the program ends --------------------------------------
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+q
answer_editor "a third quit" Return || finish
poll 100 gone "$pid" || { shoot 3-still-running; problem="\"Save\" closed the editor but the program kept running"; finish; }
wait "$pid" 2>/dev/null
status=$?
pid=""
((status == 0)) || { problem="exit status $status"; finish; }
shapes=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1])).get("shapes", [])))' "$shot.zephyrsnap" 2>/dev/null)
[[ "$shapes" == 1 ]] || problem="the saved document holds ${shapes:-no} marks, not the one drawn"
[[ "$(compgen -G "$recordings/*.zephyrsnaprec" | grep -c .)" == 1 ]] || problem="$problem; not one recording folder"
finish

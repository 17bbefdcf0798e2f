#!/usr/bin/env bash
# Usage: editorquit.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# Quitting (Ctrl+Q) with an unsaved mark in the screenshot editor, on the real program under
# icewm: the editor asks "Keep your edits to …"; "Cancel" keeps the program running with its
# tray item and Library; asked again, "Save" saves the mark and then the program ends.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "quitting with an unsaved mark asks, and the answer is carried out" "quit with editor edits"; }

desktop_script_start xdotool xprop convert import icewm icewmbg python3

editor_opened || finish
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }
draw_unsaved_mark || finish

# The alert's buttons in order: "Save" (focused), "Don't Save", "Cancel".
answer_alert() {
    poll 50 alert_window >/dev/null || { problem="Ctrl+Q with an unsaved mark asked nothing"; return 1; }
    local alert
    alert=$(alert_window)
    xdotool windowactivate --sync "$alert" 2>/dev/null
    xdotool key "$@"
}

xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+q
answer_alert Escape || finish
shoot 1-cancelled
alert_gone() { ! alert_window >/dev/null; }
poll 50 alert_gone || { problem="Escape left the alert up"; finish; }
gone "$pid" && { problem="the program ended although the quit was cancelled"; finish; }
[[ -n "$(editor_window)" ]] || { problem="the editor closed although the quit was cancelled"; finish; }
tray_item >/dev/null || { problem="a cancelled quit took the tray item away"; finish; }

xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+q
answer_alert Return || finish
poll 100 gone "$pid" || { shoot 2-still-running; problem="\"Save\" closed the editor but the program kept running"; finish; }
wait "$pid" 2>/dev/null
pid=""
shapes=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1])).get("shapes", [])))' "$shot.zephyrsnap" 2>/dev/null)
[[ "$shapes" == 1 ]] || problem="the saved document holds ${shapes:-no} marks, not the one drawn"
finish

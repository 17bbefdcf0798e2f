#!/usr/bin/env bash
# Usage: editorlogout.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A logout (SIGTERM) with an unsaved mark in the screenshot editor, on the real program under
# icewm: the program ends at once without asking, the screenshot itself stays as it was (the
# user never saved), and the mark waits in the screenshot's document beside it. Started again,
# the program opens the Library; the capture's card opens the editor with the mark shown as an
# edit still to save (the edited mark in the title), and "Don't Save" then leaves the screenshot
# without edits. Edits that can't be kept (the document can't be written) don't hold the logout
# up: the program ends within its few seconds.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "a logout keeps the editor's unsaved mark for the next opening" "editor edits at logout"; }

desktop_script_start xdotool xprop convert import icewm icewmbg python3

editor_opened || finish
shoot 1-editor
draw_unsaved_mark || finish
shoot 2-unsaved-mark
picture=$(md5sum <"$shot")

kill -s TERM "$pid"
poll 100 gone "$pid" || { shoot 3-still-running; problem="didn't end on SIGTERM with an unsaved edit"; finish; }
wait "$pid" 2>/dev/null
pid=""

[[ "$(md5sum <"$shot")" == "$picture" ]] || { problem="the logout wrote the unsaved mark into the screenshot"; finish; }
# The document beside the screenshot holds the one rectangle, as edits still to save.
kept=$(python3 - "$shot.zephyrsnap" <<'PYTHON'
import json, sys
try:
    document = json.load(open(sys.argv[1]))
except (OSError, ValueError) as error:
    print("no readable document: %s" % error)
    sys.exit(0)
shapes = document.get("shapes") or []
if len(shapes) != 1 or document.get("unsavedEdits") is not True:
    print("the document holds %d shapes, unsavedEdits %r" % (len(shapes), document.get("unsavedEdits")))
PYTHON
)
[[ -z "$kept" ]] || { problem="the mark was not kept beside the screenshot: $kept"; finish; }

# Started again: the Library; its one card opens the editor with the mark, still to save.
start_program_in_root DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" || finish
open_library || finish
xdotool mousemove $((X + 346)) $((Y + 161)) click --repeat 2 --delay 80 1
poll 300 editor_window >/dev/null || { problem="the Library's card opened no editor titled $stem"; finish; }
editor=$(editor_window)
poll 50 edited || { problem="the reopened editor shows no unsaved edit"; finish; }
shoot 3-reopened

# "Don't Save" now: the screenshot, never saved, has no edits again.
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+w
poll 50 alert_window >/dev/null || { problem="Ctrl+W with the kept edit asked nothing"; finish; }
alert=$(alert_window)
xdotool windowactivate --sync "$alert" 2>/dev/null
xdotool key Tab space
editor_gone() { [[ -z "$(editor_window)" ]]; }
poll 50 editor_gone || { problem="\"Don't Save\" didn't close the window"; finish; }
[[ ! -e "$shot.zephyrsnap" && ! -e "${shot%.png}.base.png" ]] ||
    { problem="\"Don't Save\" left the kept edit beside the screenshot"; finish; }

# Edits that can't be kept (a folder stands where the document goes): the editor asks, but
# the logout still ends the program within its few seconds, and the screenshot stays as it was.
xdotool windowactivate --sync "$library" 2>/dev/null
xdotool mousemove $((lx + 346)) $((ly + 161)) click --repeat 2 --delay 80 1
poll 300 editor_window >/dev/null || { problem="the card opened no editor the second time"; finish; }
editor=$(editor_window)
xdotool windowactivate --sync "$editor" 2>/dev/null
draw_unsaved_mark "the second mark" || finish
mkdir -p "$shot.zephyrsnap/in-the-way"
kill -s TERM "$pid"
poll 150 gone "$pid" || { shoot 4-still-running; problem="a logout with edits that couldn't be kept never ended"; finish; }
pid=""
[[ "$(md5sum <"$shot")" == "$picture" ]] || problem="a failed keep changed the screenshot"
finish

#!/usr/bin/env bash
# Usage: studio-edits.sh PATH_TO_KC_STUDIO_EDIT_HOST   (inside a 1920x1080 test desktop)
#
# The Studio's edit commands with the real players on a private sound server, through a small
# host window around the Studio model: an ffmpeg-made six-second recording is split at 3 s by a
# click on the clip strip and a key, its first clip is deleted, a zoom and a text annotation are
# added, two undos and one redo follow. "edit.draft.json" then holds exactly one clip (3 s to the
# end) and one zoom and no annotation, and playback runs the cut length to its end.
# Set KC_SHOTS to a folder to keep pictures of the screen along the way.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

host=$1

finish() { report_and_exit "the Studio's edits with undo on the real players" "studio edits"; }
desktop_script_start xdotool ffmpeg pulseaudio pactl python3 import

# The private sound server the players play into.
private_sound_server no-microphone || finish

session="$root/recordings/2025-03-05-14-07-09.zephyrsnaprec"
mkdir -p "$session"
ffmpeg -nostdin -y -v error -f lavfi -i testsrc=size=640x360:rate=30:duration=6 \
    -f lavfi -i sine=frequency=440:duration=6 -c:v libx264 -preset ultrafast -pix_fmt yuv420p -c:a aac \
    "$session/screen.mov" || { problem="ffmpeg couldn't make the recording"; finish; }

status="$root/status"
"$host" "$session" "$status" >"$root/stdout" 2>"$root/stderr" &
pid=$!

# One key=value pair of the host's status line.
field() { sed -n "s/.*\b$1=\([^ ]*\).*/\1/p" "$status" 2>/dev/null; }
is() { [[ "$(field "$1")" == "$2" ]]; }
# The field within 0.05 of a number.
near() { awk -v v="$(field "$1")" -v want="$2" 'BEGIN { exit !(v != "" && v - want < 0.05 && want - v < 0.05) }'; }

poll 150 is loaded 1 || { problem="the recording never loaded: $(cat "$status" 2>/dev/null)"; finish; }
window=$(xdotool search --name 'Studio edits' | head -1)
[[ -n "$window" ]] || { problem="the host window never showed"; finish; }
xdotool windowactivate --sync "$window" 2>/dev/null || xdotool windowfocus --sync "$window"

# The clip strip runs the window's width (960) under the 540-pixel picture: x = t / 6 × 960.
strip_y=565
xdotool mousemove 480 $strip_y click 1
poll 50 near time 3 || { problem="a click at 3 s put the playhead at $(field time)"; finish; }
xdotool key s
poll 50 is clips 2 || { problem="the split left $(field clips) clips"; finish; }
xdotool mousemove 160 $strip_y click 1
xdotool key Delete
poll 50 is clips 1 || { problem="deleting the first clip left $(field clips) clips"; finish; }
xdotool key z
poll 50 is zooms 1 || { problem="no zoom was added"; finish; }
xdotool key t
poll 50 is annotations 1 || { problem="no annotation was added"; finish; }
shoot studio-edits-made

xdotool key ctrl+z
poll 50 is annotations 0 || { problem="the first undo left $(field annotations) annotations"; finish; }
xdotool key ctrl+z
poll 50 is zooms 0 || { problem="the second undo left $(field zooms) zooms"; finish; }
xdotool key ctrl+shift+z
poll 50 is zooms 1 || { problem="the redo left $(field zooms) zooms"; finish; }
is undo Add_Zoom && is redo Add_Text || { problem="undo and redo name $(field undo) and $(field redo)"; finish; }
shoot studio-edits-undone

# The draft, written a quarter second after the last edit, holds exactly that edit.
draft_holds_the_edit() {
    python3 - "$session/edit.draft.json" <<'PYTHON'
import json, sys
try:
    edit = json.load(open(sys.argv[1]))
except (OSError, ValueError):
    sys.exit(1)
clips = edit.get("clips") or []
zooms = edit.get("zoomCues") or []
marks = edit.get("annotations") or []
ok = (len(clips) == 1 and abs(clips[0]["sourceStart"] - 3) < 0.05 and clips[0]["sourceEnd"] > 5.9
      and len(zooms) == 1 and abs(zooms[0]["start"] - 3) < 0.05 and not marks)
sys.exit(0 if ok else 1)
PYTHON
}
poll 50 draft_holds_the_edit || { problem="edit.draft.json holds $(cat "$session/edit.draft.json" 2>/dev/null)"; finish; }

# Playback runs the cut length and stops at its end.
duration=$(field duration)
near duration 3 || { problem="the cut lasts $duration s, not 3"; finish; }
xdotool key space
poll 30 is playing 1 || { problem="playback never started"; finish; }
poll 100 is playing 0 || { problem="playback never reached the end"; finish; }
is time "$duration" || { problem="playback stopped at $(field time) of $duration s"; finish; }
[[ -z "$(field error)" ]] || { problem="the model reported $(field error)"; finish; }
shoot studio-edits-played

finish

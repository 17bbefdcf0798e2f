#!/usr/bin/env bash
# Usage: editor-two-shots.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_TWO_SHOTS_CHECK
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# Two screenshots edited one after the other in the real program, under icewm. On the first, R
# draws a box, A an arrow whose end is let go on the box, and the box is then dragged away; Look
# puts it on a Glow wallpaper; Ctrl+S saves. In Motion a drag over the film's preview with the
# box tool changes no mark (the title gains no edited mark, the saved document stays). The
# window closes; a second capture opens on the same look and Ctrl+S saves it. The checker then
# reads the history: the saved picture draws the arrow ending at the moved box's outline, and
# the second screenshot holds the first one's look. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
checker=$2
finish() {
    if [[ -n "${KC_SHOTS:-}" ]]; then
        mkdir -p "$KC_SHOTS" && cp "$root"/step-*.png "$KC_SHOTS/" 2>/dev/null
    fi
    report_and_exit "two screenshots: a bound arrow saved at its moved box, no mark from the Motion preview, the look carried on" "two screenshots in a row"
}

desktop_script_start xdotool xprop convert compare import icewm icewmbg python3 tesseract

editor_desktop || finish
# A plain light page under the captured area, so the red marks stand out.
convert -size 760x520 xc:'#f2f2ee' -fill '#c8c8c4' -draw "rectangle 60,60 700,90" "$root/page.png" ||
    { problem="couldn't draw the page"; finish; }
show_page page "$root/page.png" || finish

editor_program || finish
editor_capture || finish
first=$shot
open_editor_from_card || finish
step 01-opened

cx=$((wx + canvas_w / 2)) cy=$((wy + wh / 2 + 10))
drag() {
    xdotool mousemove "$1" "$2" mousedown 1 mousemove $((($1 + $3) / 2)) $((($2 + $4) / 2)) \
        mousemove "$3" "$4" mouseup 1
}
marks_drawn() { canvas_changed_from "$1"; }

# A box, then an arrow let go inside it: its end binds to the box.
plain=$(canvas_sum)
xdotool key r
drag $((cx + 20)) $((cy - 60)) $((cx + 120)) $((cy + 40))
poll 50 edited || { problem="R and a drag drew no box"; finish; }
xdotool key a
drag $((cx - 200)) $((cy - 10)) $((cx + 70)) $((cy - 10))
poll 50 marks_drawn "$plain" || { problem="the marks never showed"; finish; }
step 02-box-and-arrow
# The box dragged by its top edge, away from where the arrow was let go.
drawn=$(canvas_sum)
xdotool key v
drag $((cx + 70)) $((cy - 60)) $((cx + 220)) $((cy + 30))
poll 50 marks_drawn "$drawn" || { problem="dragging the box's edge moved nothing"; finish; }
step 03-box-moved

pick_glow_wallpaper 04-background 05-glow || finish

document="$first.zephyrsnap"
xdotool key ctrl+s
saved() { [[ -f "$document" ]] && ! edited; }
poll 100 saved || { problem="Ctrl+S left no document beside the first screenshot"; finish; }
saved_sum=$(md5sum <"$document")

# Motion, entered with the box tool chosen: a drag over the preview draws no box.
xdotool key r
still=$(canvas_sum)
# Still mode has Crop on the canvas bar, Motion a bar of its own.
in_still() { text_at "Crop" "${canvas_w}x80+0+60" >/dev/null; }
in_motion() { ! in_still; }
poll 100 in_still || { problem="the canvas bar shows no Crop"; finish; }
xdotool key ctrl+shift+m
poll 100 in_motion || { problem="Ctrl+Shift+M left the still canvas bar"; finish; }
poll 100 canvas_changed_from "$still" || { problem="the Motion preview never showed"; finish; }
step 06-motion
drag $((cx - 120)) $((cy - 80)) $((cx + 40)) $((cy + 60))
xdotool mousemove $((cx + 10)) $((cy + 10)) click 1
# The keys come after the pointer's events: once Still is back, they were all handled.
xdotool key ctrl+shift+m
poll 100 in_still || { problem="Ctrl+Shift+M didn't bring Still back"; finish; }
step 07-still-again
edited && { problem="a drag on the Motion preview changed a mark"; finish; }
[[ "$(md5sum <"$document")" == "$saved_sum" ]] || { problem="the saved document changed in Motion"; finish; }

xdotool key ctrl+w
editor_gone() { [[ -z "$(xdotool search --onlyvisible --name "^${first_stem}" 2>/dev/null)" ]]; }
first_stem=$stem
poll 50 editor_gone || { problem="Ctrl+W didn't close the saved screenshot's window"; finish; }

# The next screenshot, never edited, opens on the same look.
editor_capture || finish
second=$shot
[[ "$second" != "$first" ]] || { problem="the second capture made no new screenshot"; finish; }
open_editor_from_card || finish
step 08-second-opened
xdotool key ctrl+s
second_saved() { [[ -f "$second.zephyrsnap" ]] && ! edited; }
poll 100 second_saved || { problem="Ctrl+S on the second screenshot wrote no document (opened without a look?)"; finish; }

report=$("$checker" "$first" "$second" 2>&1) || { problem=$(tr '\n' ' ' <<<"$report"); finish; }
echo "$report"

kill -s TERM "$pid"
poll 100 gone "$pid" || { problem="didn't end on SIGTERM"; finish; }
pid=""
finish

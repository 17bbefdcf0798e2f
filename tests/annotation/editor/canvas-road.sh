#!/usr/bin/env bash
# Usage: canvas-road.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_CANVAS_DOCUMENT PATH_TO_KC_CURSOR_PROBE
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# The screenshot editor's canvas on the real program, under icewm: after a capture, a document
# with three marks on a wallpaper look tilted "Iso left" is put beside the History file; opened
# from its card, the picture shows tilted; the cursor (read through XFixes) is the open hand over
# a mark, the closed hand while moving it, the crosshair with a drawing tool and the arrow off
# the scene; a drag moves the mark on the tilted card; Ctrl+wheel zooms about the pointer and
# the wheel pans within limits; C shows the picture flat under the crop overlay, a corner drag
# and Return crop it; reopened with a bleeding blur, the scene settles after a pause. Set
# KC_SHOTS to a folder to keep pictures (flat, tilted, cropping, settled).
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
document_tool=$2
cursor_probe=$3
finish() { report_and_exit "the editor canvas: tilt, cursors, drag, zoom, pan, crop, settle" "the editor canvas"; }

desktop_script_start xdotool xprop convert compare identify import icewm icewmbg

editor_desktop || finish
# A green wallpaper for the look, with rings so the blur and tilt show.
convert -size 1600x1000 gradient:'#0b6e4f'-'#9be7a9' -fill none -stroke '#e8fff0' -strokewidth 14 \
    -draw "circle 800,500 800,200" -draw "circle 300,300 300,150" -quality 92 "$root/wall.jpg" ||
    { problem="no wallpaper"; finish; }

editor_program || finish
editor_capture || finish
"$document_tool" write "$shot" "$root/wall.jpg" || { problem="couldn't write the document"; finish; }

# The editor, measured by the canvas part of its window: below the toolbar and the canvas bar
# (whose Copy and Crop buttons are blue too) and left of the 388-point inspector (whose colour
# grid shows the mark's blue).
open_editor() {
    open_editor_from_card || return 1
    wy=$((wy + 120)) ww=$((ww - 388)) wh=$((wh - 120))
}
open_editor || finish

# --- measures on a grab of the editor window ---------------------------------------------------
# The box mark's blue as a white mask.
blue_mask() {
    convert "$root/$1.png" -fill black -opaque white -fuzz 4% -fill white -opaque '#1A73F2' \
        -fuzz 0 -fill black +opaque white "$root/$1-blue.png"
}
# "count w h x y" of the white pixels of a mask (their bounding box).
mask_measure() {
    local count box
    count=$(convert "$1" -format '%[fx:round(mean*w*h)]' info: 2>/dev/null)
    box=$(convert "$1" -format '%@' info: 2>/dev/null)
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+(-?[0-9]+)\+(-?[0-9]+)$ ]] || { echo "0 0 0 0 0"; return; }
    echo "$count ${BASH_REMATCH[1]} ${BASH_REMATCH[2]} ${BASH_REMATCH[3]} ${BASH_REMATCH[4]}"
}
blue() { grab "$1" && blue_mask "$1" && mask_measure "$root/$1-blue.png"; }
# The captured picture: red to blue, with little green.
picture_measure() {
    convert "$root/$1.png" -fx '(g<0.24 && (r>0.3 || b>0.3)) ? 1 : 0' "$root/$1-picture.png" 2>/dev/null
    mask_measure "$root/$1-picture.png"
}
# A shape drawn at an angle covers much less of its bounding box than an upright one.
fill_percent() { echo $(($1 * 100 / ($2 * $3 + 1))); }
stable_blue() { steady_for 300 blue a && [[ "${steady_output%% *}" -gt 300 ]]; }
cursor() { "$cursor_probe"; }

steady_reset
poll 100 stable_blue || { problem="the box mark never showed on the canvas"; finish; }
read -r n bw bh bx by <<<"$(blue tilted)"
fill=$(fill_percent "$n" "$bw" "$bh")
((fill < 88)) || { problem="the box fills ${fill}% of its bounds: the picture is not tilted"; finish; }
shoot 1-tilted

# --- cursors ----------------------------------------------------------------------------------
mx=$((wx + bx + bw / 2))
my=$((wy + by + bh / 2))
xdotool key v
xdotool mousemove $((wx + 6)) $((wy + wh - 6))
steady_reset
poll 50 steady_for 200 cursor || { problem="the cursor kept changing off the scene"; finish; }
arrow=$steady_output
xdotool mousemove "$mx" "$my"
open_hand_shown() { [[ "$(cursor)" != "$arrow" ]]; }
poll 50 open_hand_shown || { problem="no open hand over the mark (cursor $(cursor))"; finish; }
open_hand=$(cursor)
xdotool mousedown 1
xdotool mousemove $((mx + 10)) $((my + 6))
closed_hand_shown() { local now; now=$(cursor); [[ "$now" != "$arrow" && "$now" != "$open_hand" ]]; }
xdotool mousemove $((mx + 30)) $((my + 20))
poll 50 closed_hand_shown || { problem="no closed hand while moving the mark"; finish; }
closed_hand=$(cursor)
xdotool mousemove $((mx + 50)) $((my + 30)) mouseup 1
edited() { xdotool getwindowname "$editor" 2>/dev/null | grep -q '\*'; }
poll 50 edited || { problem="dragging the mark on the tilted card made no edit"; finish; }
# The title shows the edit before the canvas has drawn it (the inspector turns to Annotate first).
mark_moved() { read -r n2 bw2 bh2 bx2 by2 <<<"$(blue moved)"; ((bx2 > bx + 10 || by2 > by + 10)); }
poll 50 mark_moved || { problem="the mark didn't move on the tilted card ($bx,$by → $bx2,$by2)"; finish; }
xdotool key r
xdotool mousemove $((wx + bx2 + bw2 / 2)) $((wy + by2 + bh2 / 2 + 2))
placement_shown() { [[ "$(cursor)" == "22 22 11 11 "* ]]; }
poll 50 placement_shown || { problem="the drawing tool's cursor is not the 22-point plus ($(cursor))"; finish; }
xdotool mousemove $((wx + 6)) $((wy + wh - 6))
back_to_arrow() { [[ "$(cursor)" == "$arrow" ]]; }
poll 50 back_to_arrow || { problem="off the scene the cursor is not the arrow"; finish; }
[[ "$open_hand" != "$closed_hand" ]] || { problem="the open and closed hands are the same cursor"; finish; }
xdotool key v

# --- zoom and pan -----------------------------------------------------------------------------
read -r n bw bh bx by <<<"$(blue before-zoom)"
px=$((wx + bx + bw / 2))
py=$((wy + by + bh / 2))
xdotool mousemove "$px" "$py" keydown ctrl click 4 keyup ctrl
zoomed() { local now; now=$(blue zoom); [[ "${now%% *}" -gt $((n + n / 10)) ]]; }
poll 50 zoomed || { problem="Ctrl+wheel didn't zoom in"; finish; }
read -r n _ <<<"$(blue zoom)"
for _ in 1 2 3 4; do xdotool keydown ctrl click 4 keyup ctrl; done
zoomed_in_more() { steady_for 300 blue zoomed && [[ "${steady_output%% *}" != "$n" ]]; }
steady_reset
poll 50 zoomed_in_more || { problem="more Ctrl+wheel notches didn't zoom further"; finish; }
read -r zn zw zh zx zy <<<"$steady_output"
((px - wx >= zx && px - wx <= zx + zw && py - wy >= zy && py - wy <= zy + zh)) ||
    { problem="the zoom didn't keep the mark under the pointer"; finish; }
shoot 2-zoomed
xdotool click --repeat 3 --delay 30 5
panned() { local now; now=$(blue pan); read -r _ _ _ _ ny <<<"$now"; ((ny != zy)); }
poll 50 panned || { problem="the wheel didn't pan"; finish; }
xdotool click --repeat 60 --delay 5 5
steady_reset
poll 50 steady_for 500 blue limit1 || { problem="the scene kept moving after the pan"; finish; }
first=$steady_output
xdotool click --repeat 10 --delay 5 5
steady_reset
poll 50 steady_for 500 blue limit2 || { problem="the scene kept moving after the pan"; finish; }
second=$steady_output
[[ "$first" == "$second" ]] || { problem="panning went on past the scene's edge"; finish; }
xdotool key ctrl+1 2>/dev/null  # back to the fitted scene
xdotool key ctrl+0 2>/dev/null
steady_reset
poll 50 steady_for 300 blue fitted || { problem="the scene kept moving after fitting it"; finish; }

# --- crop -------------------------------------------------------------------------------------
xdotool mousemove $((wx + 6)) $((wy + wh - 6)) key c
flat() { local now f; now=$(blue crop); read -r n bw bh _ _ <<<"$now"; f=$(fill_percent "$n" "$bw" "$bh"); ((n > 300 && f > 92)); }
poll 50 flat || { problem="C didn't show the picture flat"; finish; }
read -r pn pw ph ppx ppy <<<"$(picture_measure crop)"
((pw > 100 && ph > 60)) || { problem="no picture found while cropping"; finish; }
shoot 3-cropping
aspect_before=$((pw * 100 / ph))
cx=$((wx + ppx + pw - 2))
cy=$((wy + ppy + ph - 2))
xdotool mousemove "$cx" "$cy" mousedown 1 mousemove $((cx - pw / 5)) $((cy - 4)) \
    mousemove $((cx - pw * 2 / 5)) $((cy - ph / 10)) mouseup 1
shoot 4-crop-dragged
xdotool key Return
# Return leaves crop mode: the card is tilted again.
tilted_again() { ! flat; }
poll 50 tilted_again || { problem="Return didn't leave crop mode"; finish; }
xdotool key c
aspect_after=""
cropped_flat() {
    flat || return 1
    read -r qn qw qh qx qy <<<"$(picture_measure cropped)"
    aspect_after=$((qw * 100 / (qh + 1)))
    ((aspect_after < aspect_before - 25))
}
poll 50 cropped_flat ||
    { problem="the corner drag and Return didn't crop (aspect ${aspect_before} → ${aspect_after})"; finish; }
xdotool key Escape

# --- settle -----------------------------------------------------------------------------------
xdotool key alt+F4
poll 50 alert_window >/dev/null || { problem="closing with edits asked nothing"; finish; }
xdotool windowactivate --sync "$(alert_window)" 2>/dev/null
xdotool key Tab space
editor_gone() { [[ -z "$(editor_window)" ]]; }
poll 50 editor_gone || { problem="\"Don't Save\" didn't close the window"; finish; }
"$document_tool" write "$shot" "$root/wall.jpg" bleed || { problem="couldn't write the bleed document"; finish; }
open_editor || finish
# Settled: the canvas unchanged for longer than the settle's delay and fade.
canvas_digest() { grab settle && md5sum <"$root/settle.png"; }
settled() { steady_for 500 canvas_digest; }
steady_reset
poll 300 settled || { problem="the bleeding blur never settled"; finish; }
# The settled render is sharp where the live copies are soft: it is not the unblurred scene.
read -r sn _ _ _ _ <<<"$(blue settled)"
((sn > 100)) || { problem="the settled scene lost the mark"; finish; }
shoot 5-settled

kill -s TERM "$pid"
poll 100 gone "$pid" || { problem="didn't end on SIGTERM"; finish; }
pid=""
finish

#!/usr/bin/env bash
# Usage: redaction-save.sh PATH_TO_KESTRELCAPTURE
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# A blur that reaches past a crop's edge still hides what it covers once the picture is saved
# and copied with a wallpaper and a tilt, through the real program: a window shows a card with
# an e-mail address and a phone number; Alt+1 captures it and its card opens the editor. Redact
# finds both details. B and a drag blur the line, reaching well below it; C, the lower edge
# dragged up into the blur and Return crop it; Look picks a wallpaper and Tilt "Left"; Ctrl+S
# saves and Ctrl+C copies. Tesseract then reads the saved screenshot, its copy in the Pictures
# folder and the clipboard, as they are and with their faint shades deepened: the card's heading
# reads, no part of the address does. Set KC_REDACTION_SAVE to a folder to keep a picture of
# each step and the files read.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
finish() {
    if [[ -n "${KC_REDACTION_SAVE:-}" ]]; then
        mkdir -p "$KC_REDACTION_SAVE" && cp "$root"/step-*.png "$root"/read-*.png "$KC_REDACTION_SAVE/" 2>/dev/null
    fi
    report_and_exit "a blur past a crop's edge hides the address in the saved, exported and copied picture under a wallpaper and a tilt" "the crop, wallpaper, tilt and save"
}

desktop_script_start xdotool xprop xclip convert import display icewm icewmbg python3 tesseract

editor_desktop || finish
convert -size 760x520 xc:'#fafaf7' -fill '#1e1e22' -font DejaVu-Sans-Bold -pointsize 40 -annotate +80+110 'Account card' \
    -font DejaVu-Sans -pointsize 22 -annotate +80+330 'Contact: jane.doe@example.com +1 555 0100' \
    "$root/card.png" || { problem="couldn't draw the card"; finish; }
show_page card "$root/card.png" || finish

editor_program || finish
editor_capture || finish
open_editor_from_card || finish
step 01-opened

# Redact reads the fresh capture: both details, both to hide.
redact_offers "Found 2 private details." "Hide 2 details" || finish
step 02-redact-found

# Where the picture lies in the canvas column: the card's paper (the canvas around it is
# white), in screen points: ${pw}x${ph}+${px}+${py}.
canvas_area="${canvas_w}x$((wh - 60))+0+60"
picture_frame() {
    grab frame
    local geometry
    geometry=$(convert "$root/frame.png" -crop "$canvas_area" +repage -fill black +opaque '#fafaf7' \
        -fill white -opaque '#fafaf7' -trim -format '%w %h %X %Y' info: 2>/dev/null) || return 1
    read -r pw ph px py <<<"$geometry"
    px=$((wx + ${px#+})) py=$((wy + 60 + ${py#+}))
    ((pw > 200 && ph > 150))
}
poll 20 picture_frame || { problem="couldn't find the picture on the canvas"; finish; }
line_read() {
    first=$(text_box "Contact:" "$canvas_area") && last=$(text_box "0100" "$canvas_area")
}
poll 20 line_read || { problem="the canvas doesn't show the card's contact line"; finish; }
read -r left top _ bottom <<<"$first"
read -r _ _ right _ <<<"$last"
line_py=$py line_ph=$ph

# B: a blur over the line, from above it to just short of the picture's lower edge.
xdotool key b
blur_top=$((top - 12)) blur_bottom=$((py + ph - 3))
xdotool mousemove $((left - 20)) "$blur_top" mousedown 1 mousemove $(((left + right) / 2)) $((bottom + 10)) \
    mousemove $((right + 20)) "$blur_bottom" mouseup 1
poll 100 edited || { problem="B and a drag drew no blur"; finish; }
step 03-blurred

# C: the lower edge dragged up to just below the line, into the blur; Return applies.
# Crop mode fits the picture to the canvas anew: its frame is found again once it stands still.
xdotool key c
steady_reset
poll 40 steady_for 300 canvas_sum >/dev/null || true
poll 20 picture_frame || { problem="couldn't find the picture in crop mode"; finish; }
# Presses at ($1, $2) and drags straight to ($1, $3).
drag_vertically() { xdotool mousemove "$1" "$2" mousedown 1 mousemove "$1" $(($2 - 4)) mousemove "$1" "$3" mouseup 1; }
cropping=$(canvas_sum)
# Just below the line's descenders (its foot, measured as before crop mode, and 8 points):
# the blur ends well below.
cut=$((py + ph * (bottom - line_py) / line_ph + 8))
drag_vertically $((px + pw / 2)) $((py + ph)) "$cut"
poll 50 canvas_changed_from "$cropping" || { problem="dragging the crop's lower edge changed nothing"; finish; }
step 04-crop-dragged
before_crop=$(canvas_sum)
xdotool key Return
poll 50 canvas_changed_from "$before_crop" || { problem="Return didn't apply the crop"; finish; }
# Cut at the foot, the picture is wider for its height than the 600 × 400 capture.
cropped() { picture_frame && ((pw * 2 > ph * 3 + 20)); }
poll 50 cropped || { problem="Return left the picture uncropped (${pw}x${ph} on the canvas)"; finish; }
step 05-cropped

pick_glow_wallpaper 06-background-on 07-wallpaper || finish

open_tab 1
poll 20 in_panel "Left" || { problem="the Tilt tab shows no \"Left\" tile"; finish; }
flat=$(canvas_sum)
click_text "Left" "$panel_area" || { problem="couldn't click \"Left\""; finish; }
poll 50 canvas_changed_from "$flat" || { problem="\"Left\" didn't tilt the canvas"; finish; }
step 08-tilted-left

# Ctrl+S, then Ctrl+C.
xdotool key ctrl+s
document="$shot.zephyrsnap"
export_folder="$home/Pictures/Kestrel Capture"
saved() { [[ -f "$document" ]] && ! edited && compgen -G "$export_folder/*.png" >/dev/null; }
poll 150 saved || { problem="Ctrl+S saved no document and copy"; finish; }
copy=$(compgen -G "$export_folder/*.png" | head -1)
printf 'nothing yet' | xclip -selection clipboard
xdotool key ctrl+c
copied() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q 'image/png'; }
poll 100 copied || { problem="Ctrl+C put no picture on the clipboard"; finish; }
xclip -selection clipboard -t image/png -o >"$root/clipboard.png" 2>/dev/null
step 09-saved

# What the recogniser reads in a picture: as it is, and in grey with its shades' distance from
# white made three times as large, with a white margin (text left faint under a translucent
# cover, or touching the picture's edge, then reads).
readable_words() {
    local name=$1 file=$2
    cp "$file" "$root/read-$name.png"
    convert "$file" -colorspace gray -level 66.67%,100% -bordercolor white -border 40 "$root/read-$name-deepened.png"
    for picture in "$root/read-$name.png" "$root/read-$name-deepened.png"; do
        OMP_THREAD_LIMIT=1 tesseract "$picture" - 2>/dev/null
    done | tr '[:upper:]' '[:lower:]'
}
for pair in "screenshot:$shot" "export:$copy" "clipboard:$root/clipboard.png"; do
    name=${pair%%:*} file=${pair#*:}
    words=$(readable_words "$name" "$file")
    grep -q 'account card' <<<"$words" || { problem="the $name reads without its heading: $(tr '\n' ' ' <<<"$words")"; finish; }
    for piece in jane doe example 555 0100 @; do
        if grep -qF -- "$piece" <<<"$words"; then
            problem="\"$piece\" reads in the $name: $(tr '\n' ' ' <<<"$words")"
            finish
        fi
    done
done
finish

#!/usr/bin/env bash
# Usage: editor-session.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_EDITOR_END_TO_END_CHECK
#                         PATH_TO_KC_FAKE_APPEARANCE_PORTAL
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# A whole editing session through the real program, on a private session bus whose settings
# portal says the desktop is light: a window shows an invoice with an e-mail address, a card
# number, a link and an amount; Alt+1 captures it and its card opens the editor, which starts
# on Look. R, A and T with drags and typing make a box, an arrow and a text; Look turns the
# background on and picks another wallpaper tile; Tilt picks "Iso left"; Redact finds the four
# details, offers to hide three and covers them; Text and Copy All (in the bar under the canvas)
# put the page's text on the clipboard; Ctrl+S saves and the notch says "Saved". The checker tool then reads the history,
# the document and the copy in the Pictures folder (see tool/EditorEndToEndCheckTool.cpp).
# Last, the desktop switches to dark while the window is open, and the editor and every tab
# repaint dark. Set KC_EDITOR_SESSION to a folder to keep a picture of each step and each tab.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
checker=$2
portal=$3
finish() {
    exec 3>&-
    if [[ -n "${KC_EDITOR_SESSION:-}" ]]; then
        mkdir -p "$KC_EDITOR_SESSION" && cp "$root"/step-*.png "$KC_EDITOR_SESSION/" 2>/dev/null
    fi
    report_and_exit "a whole editing session: marks, look, tilt, covers, Live Text, save, dark" "the whole editing session"
}

desktop_script_start xdotool xprop xclip convert import icewm icewmbg python3 tesseract dbus-launch

start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
program_bus=$DBUS_SESSION_BUS_ADDRESS
mkfifo "$root/portal.in"
"$portal" light <"$root/portal.in" >"$root/portal.out" 2>&1 &
helpers+=("$!")
exec 3>"$root/portal.in"
portal_ready() { grep -q '^ready$' "$root/portal.out"; }
poll 100 portal_ready || { problem="the settings portal never came up: $(cat "$root/portal.out")"; finish; }

editor_desktop || finish
# The appearance follows the desktop's.
mkdir -p "$root/config/kestrelcapture"
echo '{"appAppearance": "system"}' >"$root/config/kestrelcapture/settings.json"
convert -size 760x520 xc:'#fafaf7' -fill '#1e1e22' -font DejaVu-Sans-Bold -pointsize 44 -annotate +80+80 'Invoice' \
    -font DejaVu-Sans -pointsize 24 -annotate +80+150 'Bill to: ada@example.com' \
    -annotate +80+200 'Card: 4242 4242 4242 4242' -annotate +80+250 'Link: https://example.org/pay/4821' \
    -annotate +80+300 'Total: $1,200.00' \
    "$root/invoice.png" || { problem="couldn't draw the invoice"; finish; }
show_page invoice "$root/invoice.png" || finish

editor_program || finish
editor_capture || finish

open_editor_from_card || finish

# The colour of the window's pixel at (x, y) in window points, as #RRGGBB.
window_pixel() {
    grab pixel
    convert "$root/pixel.png" -crop "1x1+$1+$2" -depth 8 txt:- 2>/dev/null | tail -1 | grep -o '#[0-9A-F]\{6\}'
}

# Opens on Look.
step 01-opened-look
# The marks go on the blank strip under the invoice's last line, over the picture: a press
# on the canvas around it, with no look on, draws nothing. The picture's lower edge is the
# last row of the canvas column's middle that shows the page's colour.
cx=$((wx + canvas_w / 2)) cy=$((wy + wh / 2))
grab page-column
picture_bottom=$(convert "$root/page-column.png" -crop "1x${wh}+$((canvas_w / 2))+0" -depth 8 txt:- 2>/dev/null |
    awk -F'[,:]' '/#F[89A-F]F[89A-F]F[4-9]/ { bottom = $2 } END { print bottom }')
[[ -n "$picture_bottom" ]] || { problem="the picture's lower edge doesn't show in the canvas"; finish; }
mark_y=$((wy + picture_bottom - 45))

# R: a box dragged on the picture.
xdotool key r
xdotool mousemove $((cx - 200)) $((mark_y - 30)) mousedown 1 mousemove $((cx - 150)) $((mark_y)) \
    mousemove $((cx - 80)) $((mark_y + 40)) mouseup 1
poll 100 edited || { problem="R and a drag drew no mark"; finish; }
step 02-box-annotate
# A: an arrow.
xdotool key a
xdotool mousemove $((cx - 40)) $((mark_y + 40)) mousedown 1 mousemove $((cx)) $((mark_y + 10)) \
    mousemove $((cx + 60)) $((mark_y - 20)) mouseup 1
# T: a text, typed once its box has opened, then Escape ends the typing.
xdotool key t
steady_reset
poll 40 steady_for 300 window_print before-text || true
before_text=$steady_output
xdotool mousemove $((cx + 110)) $((mark_y + 20)) click 1
text_opened() { [[ $(window_print text-box) != "$before_text" ]]; }
poll 50 text_opened || { problem="a click with T opened no text box"; finish; }
xdotool type --delay 60 'Paid'
xdotool key Escape
step 03-three-marks

pick_glow_wallpaper 04-look-background-on 05-look-wallpaper-picked || finish

# Tilt: "Iso left".
open_tab 1
poll 20 in_panel "Iso left" || { problem="the Tilt tab shows no \"Iso left\" tile"; finish; }
click_text "Iso left" "$panel_area" || { problem="couldn't click \"Iso left\""; finish; }
step 06-tilt-iso-left

# Redact: four found, three to hide; Hide covers them.
redact_offers "Found 4 private details." "Hide 3 details" || finish
step 07-redact-found
xdotool mousemove $((panel_x + panel_w / 2)) $((wy + row)) click 1
poll 20 in_panel "Show 3 details" || { problem="Hide didn't cover the three details"; finish; }
step 08-redact-hidden

# Text, then Copy All: the page's text on the clipboard. The canvas bar floats at the top of
# the canvas column, Live Text's bar at its bottom.
bar_area="${canvas_w}x100+0+40"
live_text_area="${canvas_w}x90+0+$((wh - 100))"
click_text "Text" "$bar_area" || { problem="the canvas bar has no Text button"; finish; }
poll 30 text_at "Copy All" "$live_text_area" >/dev/null || { problem="Text offered no Copy All"; finish; }
step 09-live-text
click_text "Copy All" "$live_text_area"
clipboard_has_page() { xclip -selection clipboard -o 2>/dev/null | grep -q 'Invoice'; }
poll 100 clipboard_has_page || { problem="Copy All didn't put the page's text on the clipboard"; finish; }
xclip -selection clipboard -o >"$root/clipboard.txt" 2>/dev/null
grep -q 'Total' "$root/clipboard.txt" || { problem="the copied text misses the amount's line: $(tr '\n' ' ' <"$root/clipboard.txt")"; finish; }
xdotool key Escape

# Ctrl+S: saved, and the notch says so.
xdotool key ctrl+s
document="$shot.zephyrsnap"
export_folder="$home/Pictures/Kestrel Capture"
saved() { [[ -f "$document" ]] && ! edited && compgen -G "$export_folder/*.png" >/dev/null; }
poll 150 saved || { problem="Ctrl+S saved no document and copy"; finish; }
notch_says_saved() { notice_text | grep -qw Saved; }
poll 100 notch_says_saved || { problem="the notch didn't say \"Saved\""; finish; }
import -window root "$root/step-10-saved-screen.png"
copy=$(compgen -G "$export_folder/*.png" | head -1)
"$checker" "$shot" "$copy" >"$root/check" 2>&1 || { problem="$(grep '^problem' "$root/check" || tail -5 "$root/check")"; finish; }
# Saving wrote the base picture beside the screenshot: the details found stay found and the
# covers stay the panel's to take off.
poll 20 in_panel "Show 3 details" || { problem="after saving the Redact tab no longer offers \"Show 3 details\""; finish; }

# The desktop turns dark with the window open: every tab repaints in the dark appearance.
# A blank spot of the panel's card, right of its title.
panel_fill() { window_pixel $((panel_x - wx + 200)) 80; }
light_fill=$(panel_fill)
echo dark >&3
turned_dark() { [[ "$(panel_fill)" != "$light_fill" ]] && [[ "$(panel_fill)" == "#2A2A2A" ]]; }
poll 100 turned_dark || { problem="the panel stayed $(panel_fill) after the desktop turned dark"; finish; }
for tab in 0 1 2 3; do
    open_tab "$tab"
    step "1$((tab + 1))-dark-tab-$tab"
done
finish

#!/usr/bin/env bash
# Usage: editor.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The screenshot editor on the real program, under icewm: a capture leaves its card; a double
# click on the card opens the editor window titled by the file's stem while the cards fold
# away; R and a drag draw a rectangle (the title gains the edited mark); Ctrl+S writes a copy
# into the Pictures folder of the test's home and the notch shows its notice; Ctrl+C puts the
# picture on the clipboard; Ctrl+W with a new mark asks "Keep your edits to …", "Don't Save"
# closes the window, and the card comes back. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the screenshot editor from a card: draw, save, copy, close" "the screenshot editor from a card"; }

desktop_script_start xdotool xprop xclip convert compare identify import icewm icewmbg python3

editor_desktop || finish
export_folder="$home/Pictures/Kestrel Capture"

# The notch hangs from the top centre; a notice there changes what that strip shows.
notch_strip() { import -window root png:- 2>/dev/null | convert - -crop 480x90+720+0 +repage "$1"; }
notice_shown() {
    notch_strip "$root/notch-now.png" || return 1
    local changed
    changed=$(compare -metric AE -fuzz 5% "$root/notch-now.png" "$root/notch-before.png" null: 2>&1)
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 2000))
}

editor_program || finish
editor_capture || finish

card_window() { xdotool search --onlyvisible --name '^Preview$' 2>/dev/null | head -1; }
poll 100 card_settled || { problem="no preview card after the capture"; finish; }
shoot 1-card

xdotool mousemove 1766 948 click --repeat 2 --delay 80 1
editor_window() { xdotool search --onlyvisible --name "^${stem}" 2>/dev/null | head -1; }
poll 300 editor_window >/dev/null || { problem="double-clicking the card opened no window titled $stem"; finish; }
editor=$(editor_window)
poll 50 card_folded || { problem="the card stayed on screen while the editor is open"; finish; }
xdotool windowactivate --sync "$editor" 2>/dev/null
shoot 2-editor

eval "$(xdotool getwindowgeometry --shell "$editor")"
cx=$((X + WIDTH / 2))
cy=$((Y + HEIGHT / 2 + 20))
edited() { xdotool getwindowname "$editor" 2>/dev/null | grep -q '\*'; }
xdotool key r
xdotool mousemove $((cx - 80)) $((cy - 50)) mousedown 1 mousemove $((cx - 20)) $((cy)) mousemove $((cx + 60)) $((cy + 40)) mouseup 1
poll 50 edited || { problem="R and a drag left no edit (no edited mark in the title)"; finish; }
shoot 3-rectangle

notch_strip "$root/notch-before.png"
xdotool key ctrl+s
saved_copy() { compgen -G "$export_folder/*.png" >/dev/null; }
poll 100 saved_copy || { problem="Ctrl+S wrote no copy into $export_folder"; finish; }
poll 50 notice_shown || { problem="the notch showed no notice after Save"; finish; }
shoot 4-saved
poll 50 edited && { problem="the title still shows unsaved edits after Save"; finish; }

xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+c
clipboard_has_picture() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^image/png$'; }
poll 100 clipboard_has_picture || { problem="Ctrl+C put no picture on the clipboard"; finish; }
xclip -selection clipboard -t image/png -o >"$root/clip.png" 2>/dev/null
identify "$root/clip.png" >/dev/null 2>&1 || { problem="the clipboard's picture doesn't decode"; finish; }

# A second mark, then close: the editor asks before the edit goes.
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool mousemove $((cx + 80)) $((cy - 60)) mousedown 1 mousemove $((cx + 120)) $((cy - 20)) mousemove $((cx + 160)) $((cy + 10)) mouseup 1
poll 50 edited || { problem="the second mark made no edit"; finish; }
# Ctrl+W closes the window as its title bar's close button does.
xdotool key ctrl+w
poll 50 alert_window >/dev/null || { problem="Ctrl+W with an edit asked nothing"; finish; }
shoot 5-close-alert
[[ -n "$(editor_window)" ]] || { problem="the window closed without asking"; finish; }
# "Save" has the focus; the next button in the row is "Don't Save".
alert=$(alert_window)
xdotool windowactivate --sync "$alert" 2>/dev/null
xdotool key Tab space
editor_gone() { [[ -z "$(editor_window)" ]]; }
poll 50 editor_gone || { problem="\"Don't Save\" didn't close the window"; finish; }
poll 50 card_visible || { problem="the card didn't come back after the editor closed"; finish; }
shoot 6-card-back
copies=$(compgen -G "$export_folder/*.png" | wc -l)
((copies == 1)) || { problem="expected one saved copy, found $copies"; finish; }

kill -s TERM "$pid"
poll 100 gone "$pid" || { problem="didn't end on SIGTERM"; finish; }
pid=""
finish

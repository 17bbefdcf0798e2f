#!/usr/bin/env bash
# Usage: editor-panels-road.sh PATH_TO_KESTRELCAPTURE
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# The Annotate and Redact tabs through the real program: a window shows an invoice with an
# e-mail address, a card number and an amount; Alt+1 captures it and its card opens the editor,
# which starts on Look. R picks the rectangle, which brings up Annotate, and a drag draws a box;
# the Redact tab reads the picture, its Hide button covers what it found, and Ctrl+S saves. The
# saved document holds the box and the covers, and no e-mail address can be read in the saved
# picture any more. Set KC_PANELS_ROAD to a folder to keep the grabs.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
finish() {
    if [[ -n "${KC_PANELS_ROAD:-}" ]]; then mkdir -p "$KC_PANELS_ROAD" && cp "$root"/*.png "$KC_PANELS_ROAD/" 2>/dev/null; fi
    report_and_exit "a box and covers saved from the Annotate and Redact tabs"
}

desktop_script_start xdotool xprop convert import icewm icewmbg python3 tesseract

editor_desktop || finish
convert -size 760x520 xc:'#fafaf7' -fill '#1e1e22' -font DejaVu-Sans-Bold -pointsize 44 -annotate +40+80 'Invoice' \
    -font DejaVu-Sans -pointsize 26 -annotate +40+160 'Bill to: ada@example.com' \
    -annotate +40+215 'Card: 4242 4242 4242 4242' -annotate +40+270 'Total: $1,200.00' \
    "$root/invoice.png" || { problem="couldn't draw the invoice"; finish; }
display -geometry +250+150 -borderwidth 0 -title invoice "$root/invoice.png" &
helpers+=("$!")
invoice_shown() { xdotool search --onlyvisible --name '^invoice$' >/dev/null 2>&1; }
poll 100 invoice_shown || { problem="the invoice window never showed"; finish; }

editor_program || finish
editor_capture || finish

editor_window() { xdotool search --onlyvisible --name "^${stem}" 2>/dev/null | head -1; }
poll 100 card_settled || { problem="no preview card to open"; finish; }
xdotool mousemove 1766 948 click --repeat 2 --delay 80 1
poll 100 editor_window >/dev/null || { problem="the card opened no editor"; finish; }
editor=$(editor_window)
xdotool windowactivate --sync "$editor" 2>/dev/null
eval "$(xdotool getwindowgeometry --shell "$editor")"
wx=$X wy=$Y ww=$WIDTH wh=$HEIGHT
# The inspector is the last 388 points of the window; its rail's tabs are 66 apart.
rail_x=$((wx + ww - 358))
tab_y() { echo $((wy + 94 + 66 * $1)); }
panel_x=$((wx + ww - 318)) panel_w=300

grab() { import -window root png:- 2>/dev/null | convert - -crop "${ww}x${wh}+${wx}+${wy}" +repage "$root/$1.png"; }
# The middle row of the panel's rows that are mostly accent blue (the Hide button; a switch is
# far narrower), or nothing.
hide_button_row() {
    grab panel
    local height=$((wh - 60))
    convert "$root/panel.png" -crop "${panel_w}x${height}+$((panel_x - wx))+60" +repage \
        -fuzz 10% -fill black -opaque white -fuzz 12% -fill white -opaque '#007AFF' -fuzz 0 -fill black +opaque white \
        -colorspace gray \
        -scale "1x${height}!" -depth 8 txt:- 2>/dev/null |
        python3 -c '
import re, sys
rows = [int(m.group(1)) for m in (re.match(r"0,(\d+): \((\d+)", line) for line in sys.stdin)
        if m and int(m.group(2)) > 128]
if rows: print(60 + rows[len(rows) // 2])
'
}

# Opens on Look: the first tab's disc is the dark one.
grab opened

# R picks the rectangle and shows Annotate; a drag on the picture draws the box.
xdotool key r
cx=$((wx + (ww - 388) / 2)) cy=$((wy + wh / 2))
xdotool mousemove $((cx - 120)) $((cy - 60)) mousedown 1 mousemove $((cx - 40)) $((cy - 20)) \
    mousemove $((cx + 60)) $((cy + 30)) mouseup 1
edited() { xdotool getwindowname "$editor" 2>/dev/null | grep -q '\*'; }
poll 100 edited || { problem="the drag drew no mark"; finish; }
grab annotate

# Redact: the search ends with the Hide button in the accent colour.
xdotool mousemove "$rail_x" "$(tab_y 3)" click 1
row=""
found_hide() { row=$(hide_button_row); [[ -n "$row" ]]; }
poll 100 found_hide || { problem="the Redact tab never offered to hide anything"; finish; }
grab redact-found
xdotool mousemove $((panel_x + panel_w / 2)) $((wy + row)) click 1
shown_covers() { [[ -z "$(hide_button_row)" ]]; }
poll 100 shown_covers || { problem="Hide didn't cover the details"; finish; }
grab redact-hidden

xdotool key ctrl+s
document="$shot.zephyrsnap"
saved() { [[ -f "$document" ]] && ! edited; }
poll 150 saved || { problem="Ctrl+S saved no document"; finish; }

python3 - "$document" <<'PYTHON' >"$root/files" 2>&1 || { problem="$(cat "$root/files")"; finish; }
import json, sys
shapes = json.load(open(sys.argv[1])).get("shapes", [])
kinds = [json.dumps(shape.get("kind")) for shape in shapes]
boxes = sum('"geo"' in k for k in kinds)
covers = sum('"redaction"' in k for k in kinds)
problems = []
if boxes != 1: problems.append("%d boxes in the document" % boxes)
if covers < 2: problems.append("%d covers in the document" % covers)
print("; ".join(problems))
sys.exit(1 if problems else 0)
PYTHON

# The saved picture no longer shows the e-mail address, while the heading still reads.
tesseract "$shot" "$root/read" >/dev/null 2>&1 || { problem="tesseract couldn't read the saved picture"; finish; }
grep -q 'Invoice' "$root/read.txt" || { problem="the heading no longer reads: $(tr '\n' ' ' <"$root/read.txt")"; finish; }
! grep -q 'ada@example' "$root/read.txt" || { problem="the e-mail address still reads in the saved picture"; finish; }
finish

#!/usr/bin/env bash
# Usage: windowshadow.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# "Window shadows" on: a window picked in the capture overlay comes back framed by its shadow,
# a transparent margin of 32 pixels on every side, darker below the window than above it, with
# the window's own pixels whole in the middle. Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "a window captured with \"Window shadows\" on is framed by its shadow" "window shadow"
}

desktop_script_start xdotool xprop convert import display identify icewm icewmbg python3

editor_desktop || finish
mkdir -p "$root/config/kestrelcapture"
echo '{"captureWindowShadow":true}' >"$root/config/kestrelcapture/settings.json"

# The window to pick: one flat green picture in a window of its own, well inside the screen.
convert -size 400x300 xc:'#2a9d4b' "$root/green.png" || { problem="no green picture"; finish; }
display -title shadowtarget -geometry +700+380 "$root/green.png" &
helpers+=("$!")
target() { xdotool search --onlyvisible --name '^shadowtarget$' 2>/dev/null | head -1; }
poll 100 target >/dev/null || { problem="the window to pick never showed"; finish; }

editor_program || finish
# A click on the window picks it; Return takes it.
capture_window_at 900 530 shadow || finish

# Reads the picture's alpha: the box of opaque pixels, and the shadow's darkness just above and
# just below that box.
verdict=$(python3 - "$shot" <<'PYTHON'
import subprocess, sys
path = sys.argv[1]
width, height = map(int, subprocess.check_output(["identify", "-format", "%w %h", path]).split())
alpha = subprocess.check_output(["convert", path, "-alpha", "extract", "-depth", "8", "gray:-"])
def a(x, y): return alpha[y * width + x]
rows = [y for y in range(height) if a(width // 2, y) == 255]
cols = [x for x in range(width) if a(x, height // 2) == 255]
if not rows or not cols:
    print("no opaque window in the middle"); sys.exit()
top, bottom, left, right = rows[0], rows[-1], cols[0], cols[-1]
problems = []
margins = (left, width - 1 - right, top, height - 1 - bottom)
if any(m != 32 for m in margins):
    problems.append("margins (left, right, top, bottom) %s, not 32 each" % (margins,))
for x, y in ((0, 0), (width - 1, 0), (0, height - 1), (width - 1, height - 1)):
    if a(x, y) != 0: problems.append("corner %d,%d not clear (alpha %d)" % (x, y, a(x, y)))
above, below = a(width // 2, max(top - 4, 0)), a(width // 2, min(bottom + 4, height - 1))
if not (below > above > 0 and below >= 40):
    problems.append("no shadow falling down: alpha %d above, %d below the window" % (above, below))
print("; ".join(problems))
PYTHON
) || { problem="couldn't read the capture"; finish; }
[[ -z "$verdict" ]] || problem="$verdict ($(identify -format '%wx%h' "$shot"))"
finish

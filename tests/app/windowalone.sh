#!/usr/bin/env bash
# Usage: windowalone.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A window picked in the capture overlay comes back alone: another program's window lying over
# part of it is not in the picture, the picked window's own pixels are there instead. Set
# KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "a picked window is captured alone, without the window lying over it" "window alone"
}

desktop_script_start xdotool xprop convert import display identify icewm icewmbg

editor_desktop || finish

# The window to pick, flat green, and another program's window, flat magenta, shown after it
# so it lies over the green window's lower right part.
green='#2a9d4b'
magenta='#c0208a'
convert -size 400x300 xc:"$green" "$root/green.png" || { problem="no green picture"; finish; }
convert -size 300x200 xc:"$magenta" "$root/magenta.png" || { problem="no magenta picture"; finish; }
display -title alonetarget -geometry +700+380 "$root/green.png" &
helpers+=("$!")
target() { xdotool search --onlyvisible --name '^alonetarget$' 2>/dev/null | head -1; }
poll 100 target >/dev/null || { problem="the window to pick never showed"; finish; }
display -title alonecover -geometry +950+550 "$root/magenta.png" &
helpers+=("$!")
cover() { xdotool search --onlyvisible --name '^alonecover$' 2>/dev/null | head -1; }
poll 100 cover >/dev/null || { problem="the covering window never showed"; finish; }
cover_on_screen() {
    import -window root "$root/screen.png" 2>/dev/null &&
        convert "$root/screen.png" -crop 1x1+1050+650 txt:- 2>/dev/null | tail -1 | grep -qi "${magenta#\#}"
}
poll 100 cover_on_screen || { problem="the covering window isn't over the green one"; finish; }

editor_program || finish
# A click on the green window's uncovered part picks it; Return takes it.
capture_window_at 800 450 alone || finish

# The capture is the green window with its frame: green near its lower right corner, where the
# magenta window lay, and not one magenta pixel.
verdict=$(python3 - "$shot" "$green" "$magenta" <<'PYTHON'
import subprocess, sys
path, green, magenta = sys.argv[1:]
width, height = map(int, subprocess.check_output(["identify", "-format", "%w %h", path]).split())
rgb = subprocess.check_output(["convert", path, "-alpha", "off", "-depth", "8", "rgb:-"])
def hexat(x, y):
    i = 3 * (y * width + x)
    return "#%02x%02x%02x" % tuple(rgb[i:i + 3])
problems = []
if not (400 <= width <= 460 and 300 <= height <= 380):
    problems.append("size %dx%d is not the green window's" % (width, height))
else:
    for x, y in ((width - 20, height - 20), (width - 120, height - 60), (width // 2, height // 2)):
        if hexat(x, y) != green:
            problems.append("%s at %d,%d, not green" % (hexat(x, y), x, y))
covered = sum(1 for i in range(0, len(rgb), 3) if "#%02x%02x%02x" % tuple(rgb[i:i + 3]) == magenta)
if covered:
    problems.append("%d pixels of the covering window" % covered)
print("; ".join(problems))
PYTHON
) || { problem="couldn't read the capture"; finish; }
[[ -z "$verdict" ]] || problem="$verdict"
finish

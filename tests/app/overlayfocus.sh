#!/usr/bin/env bash
# Usage: overlayfocus.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The keyboard goes back where it was when the capture overlay closes: a terminal has it, the
# pointer rests on the desktop beside it, Alt+1 opens the overlay (which takes the keyboard for
# its grab) and Escape closes it; what is typed next lands in the terminal, as before Alt+1.
# Under icewm, which leaves a keyboard focus that fell to the root window alone.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    [[ -n "$problem" && -n "${DISPLAY:-}" ]] && shoot overlayfocus-failed
    report_and_exit "the keyboard goes back to the window that had it when the overlay closes" "overlay focus"
}

desktop_script_start xdotool xterm icewm icewmbg convert import python3

editor_desktop || finish
editor_program || finish

# The terminal writes each line typed into it to $root/typed.
xterm -title keysink -geometry 60x10+200+200 -e sh -c "cat > '$root/typed'" &
helpers+=("$!")
sink() { xdotool search --onlyvisible --name '^keysink$' 2>/dev/null | head -1; }
poll 100 sink >/dev/null || { problem="the terminal never showed"; finish; }
typed() { grep -qx "$1" "$root/typed" 2>/dev/null; }
xdotool windowactivate --sync "$(sink)" 2>/dev/null
xdotool mousemove 1600 800
xdotool type --delay 20 before
xdotool key Return
poll 100 typed before || { problem="the terminal didn't take the keyboard to begin with"; finish; }

xdotool key alt+1
poll 100 overlay_shown && poll 100 keyboard_taken || { problem="Alt+1 didn't open the capture overlay"; finish; }
xdotool key Escape
poll 100 overlay_gone || { problem="Escape didn't close the overlay"; finish; }
xdotool type --delay 20 after
xdotool key Return
poll 50 typed after || problem="what was typed after the overlay closed never reached the terminal"
finish

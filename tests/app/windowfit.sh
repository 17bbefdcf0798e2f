#!/usr/bin/env bash
# Usage: windowfit.sh PATH_TO_KESTRELCAPTURE   (inside a 1366x768 test desktop: DISPLAY set)
#
# The program's windows on a small screen, on the real program under icewm with its taskbar:
# a recording's card in the Library opens the Studio, and a picture handed to the running
# program opens the editor, each whole inside the work area (the screen less the taskbar),
# frame and all, and as large as its least size asks where that fits. Set KC_SHOTS to a folder
# to keep pictures of the screen.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "the Studio and the editor open inside the work area of a 1366x768 screen" \
        "windows on a small screen"
}
desktop_script_start xdotool xprop import convert icewm icewmbg python3 ffmpeg

editor_desktop || finish
studio_session "$root/data/Zephyrsnap/Recordings/2025-03-05-14-07-09.zephyrsnaprec" || finish
# Not the first launch: the program opens the Library.
mkdir -p "$history_folder"
convert -size 900x700 gradient:orange-purple -depth 8 "$root/page.png" || { problem="no picture to open"; finish; }

read -r work_x work_y work_w work_h < <(xprop -root _NET_WORKAREA | sed 's/.*= //; s/,//g' | awk '{ print $1, $2, $3, $4 }')
[[ -n "${work_h:-}" ]] || { problem="icewm gave no work area"; finish; }
((work_h < 768)) || { problem="the work area (${work_w}x${work_h}) leaves no room for a taskbar"; finish; }

# True once window $1 is mapped whole inside the work area, its frame included; its geometry
# is then in $X $Y $WIDTH $HEIGHT and the frame in $left $right $top $bottom.
inside_work_area() {
    eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null)" || return 1
    local frame
    frame=$(xprop -id "$1" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    [[ -n "$frame" ]] || return 1
    IFS=, read -r left right top bottom <<<"$frame"
    ((X - left >= work_x && Y - top >= work_y &&
        X + WIDTH + right <= work_x + work_w && Y + HEIGHT + bottom <= work_y + work_h))
}
# Our visible window titled exactly $1.
titled() { xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1; }
# Our visible window whose title starts with "Kestrel Capture 2" (an editor of an imported
# picture), other than the window $1.
editor_window() {
    local id
    for id in $(xdotool search --onlyvisible --name '^Kestrel Capture 2' 2>/dev/null); do
        [[ "$id" != "${1:-}" ]] && { echo "$id"; return 0; }
    done
    return 1
}

start_program_in_root DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" || finish

# --- the Studio, from the recording's card ------------------------------------------------------
open_library || finish
xdotool mousemove $((lx + 346)) $((ly + 161)) click --repeat 2 --delay 80 1
poll 150 titled "2025-03-05-14-07-09" >/dev/null || { problem="the recording's card opened no Studio"; finish; }
studio=$(titled "2025-03-05-14-07-09")
poll 100 inside_work_area "$studio" ||
    { problem="the Studio (${WIDTH}x${HEIGHT}+${X}+${Y}) reaches out of the work area ${work_w}x${work_h}"; finish; }
# As wide as it asks, or the room there is; as tall as there is room. Before icewm has framed a
# window the program allows a frame of 48 points in height, more than icewm's.
((WIDTH + left + right >= work_w - 16)) || { problem="the Studio is only ${WIDTH} wide"; finish; }
((HEIGHT + 48 >= work_h)) || { problem="the Studio is only ${HEIGHT} tall in ${work_h}"; finish; }
shoot 1-studio

# --- the editor, for a picture handed to the running program -----------------------------------
HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" timeout 10 "$binary" "$root/page.png" >/dev/null 2>&1
poll 150 editor_window >/dev/null || { problem="the picture opened no editor"; finish; }
editor=$(editor_window)
poll 100 inside_work_area "$editor" ||
    { problem="the editor (${WIDTH}x${HEIGHT}+${X}+${Y}) reaches out of the work area ${work_w}x${work_h}"; finish; }
# Its usual width, 1100, fits; its usual height, 760, doesn't: it takes the height there is.
((WIDTH == 1100)) || { problem="the editor is ${WIDTH} wide, not its usual 1100"; finish; }
((HEIGHT + 48 >= work_h)) || { problem="the editor is only ${HEIGHT} tall in ${work_h}"; finish; }
shoot 2-editor

stop_program
finish

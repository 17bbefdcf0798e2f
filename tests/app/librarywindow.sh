#!/usr/bin/env bash
# Usage: librarywindow.sh PATH_TO_KESTRELCAPTURE   (inside a 1366x768 test desktop: DISPLAY set)
#
# The Library window on a small screen, on the real program under icewm:
#  1. started with a damaged "history.json" (an entry without its size, named "Quarterly"), it
#     says so on screen, with the name that was lost, while the Library opens on what was read;
#  2. minimised, it comes back on screen and active with "kestrelcapture://library", as the
#     tray's All Captures brings it;
#  3. made larger than the screen and closed, it opens again whole on the screen, and so at the
#     next start.
# Set KC_SHOTS to a folder to keep pictures of the screen.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "the Library tells a damaged history, comes back from minimised and opens fitted to the screen" \
        "the Library window on a small screen"
}

desktop_script_start xdotool xprop xdpyinfo import convert icewm icewmbg tesseract

editor_desktop || finish
read -r screen_width screen_height < <(xdpyinfo | awk '/dimensions:/ { split($2, size, "x"); print size[1], size[2]; exit }')

# --- the storage: a picture, and an index whose second entry lost its size --------------------
mkdir -p "$history_folder"
convert -size 640x400 gradient:orange-purple -depth 8 "$history_folder/sunset.png" &&
    convert -size 640x400 gradient:green-navy -depth 8 "$history_folder/report.png" ||
    { problem="the History files could not be made"; finish; }
cat >"$root/data/Zephyrsnap/history.json" <<'JSON'
[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","createdAt":762872900,"updatedAt":762872900,"fileName":"sunset.png","pixelWidth":640,"pixelHeight":400,"kind":"image"},
 {"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3302","createdAt":762872800,"updatedAt":762872800,"fileName":"report.png","kind":"image","displayName":"Quarterly"}]
JSON

# The running program takes a later start's URL.
open_url() {
    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" timeout 10 "$binary" "$1" >/dev/null 2>&1
}
# The words at the top of the screen, where the notch shows its notices.
notice_words() {
    import -window root -crop "900x170+$(((screen_width - 900) / 2))+0" +repage "$root/notice.png" 2>/dev/null || return 1
    convert "$root/notice.png" -colorspace gray -negate -resize 200% "$root/notice-big.png" 2>/dev/null &&
        OMP_THREAD_LIMIT=1 tesseract "$root/notice-big.png" - --psm 6 2>/dev/null | tr '\n' ' '
}
tells_damage() { [[ "$(notice_words)" =~ damaged.*Quarterly ]]; }
# True while the Library window, title bar and all, lies on the screen.
library_on_screen() {
    local id frame
    id=$(library_window) || return 1
    [[ -n "$id" ]] || return 1
    eval "$(xdotool getwindowgeometry --shell "$id")"
    frame=$(xprop -id "$id" _NET_FRAME_EXTENTS 2>/dev/null | sed -n 's/.*= //p' | tr -d ' ')
    local left=0 right=0 top=0 bottom=0
    [[ -n "$frame" ]] && IFS=, read -r left right top bottom <<<"$frame"
    ((X - left >= 0 && Y - top >= 0 && X + WIDTH + right <= screen_width && Y + HEIGHT + bottom <= screen_height))
}

# --- 1. the damaged history is told -----------------------------------------------------------
start_program_in_root || finish
open_library || finish
poll 150 tells_damage || { problem="no notice of the damaged history on screen (it read: $(notice_words))"; finish; }
shoot 1-damaged-history
grep -q "Some Library entries couldn't be read" "$root/stderr" || { problem="the damage isn't logged"; finish; }

# --- 2. minimised, brought back --------------------------------------------------------------
library=$(library_window)
xdotool windowminimize "$library"
minimised() { [[ -z "$(library_window)" ]]; }
poll 100 minimised || { problem="the Library window could not be minimised"; finish; }
open_url "kestrelcapture://library" || { problem="the running program didn't take kestrelcapture://library"; finish; }
poll 100 library_window >/dev/null || { problem="kestrelcapture://library left the Library minimised"; finish; }
active() { [[ "$(xdotool getactivewindow 2>/dev/null)" == "$(library_window)" ]]; }
poll 100 active || { problem="the Library came back but isn't the active window"; finish; }
shoot 2-back-from-minimised

# --- 3. a frame larger than the screen opens fitted --------------------------------------------
library=$(library_window)
xdotool windowmove "$library" 200 60 windowsize "$library" 1280 950
too_large() { eval "$(xdotool getwindowgeometry --shell "$library")"; ((HEIGHT > screen_height - 40)); }
poll 50 too_large || { problem="the window manager kept the Library from growing past the screen"; finish; }
xdotool windowactivate --sync "$library" 2>/dev/null
xdotool key ctrl+w
poll 100 minimised || { problem="Ctrl+W left the Library open"; finish; }
open_url "kestrelcapture://library"
poll 100 library_on_screen || { problem="reopened, the Library lies off the screen: ${WIDTH}x${HEIGHT}+${X}+${Y}"; finish; }
shoot 3-reopened-fitted
stop_program
[[ -z "$problem" ]] || finish
start_program_in_root || finish
poll 150 library_window >/dev/null || { problem="the Library did not open at the next start"; finish; }
poll 100 library_on_screen || { problem="at the next start the Library lies off the screen: ${WIDTH}x${HEIGHT}+${X}+${Y}"; finish; }
shoot 4-next-start-fitted

stop_program
finish

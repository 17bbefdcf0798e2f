#!/usr/bin/env bash
# Usage: monitorchange.sh PATH_TO_KESTRELCAPTURE   (inside a 3200x1080 test desktop: DISPLAY set)
#
# The monitors change while the program runs, as a user's `xrandr --setmonitor` changes them:
# one 3200-wide output shown as 1920 + 1280, then as 1600 + 1600, then as one monitor. Each
# Alt+1 after a change covers the monitors as they are now, with the pick bar in the middle of
# the pointer's monitor; a change while the overlay is open closes it (its pictures show the
# old arrangement), and the next Alt+1 covers the new screen whole. Set KC_SHOTS to a folder to
# keep pictures of the overlay.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "a monitor change while running is followed by the next overlay"; }
desktop_script_start xdotool gdbus dbus-launch python3 convert display tesseract
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
mkdir -p "$root/home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"

split_screen LEFT:0:1920 RIGHT:1920:1280 || { problem="the screen couldn't be split into two monitors"; finish; }
convert -size 3200x1080 gradient:'#c03020'-'#2040c0' "$root/backdrop.png"
display -window root "$root/backdrop.png" 2>/dev/null

HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

# Our windows as tall as the screen, one "x:width" each, left to right.
overlay_panels() { our_windows | awk '$3 == 0 && $5 == 1080 { print $2 ":" $4 }' | sort -n | tr '\n' ' '; }
panels_are() { [[ "$(overlay_panels)" == "$1" ]]; }

# Alt+1 with the pointer at x $1: the overlay's panels are $2 ("x:width ..."); sets $area_x, where
# the pick bar's Area reads. Nonzero with $problem set.
overlay_covers() {
    xdotool mousemove "$1" 540
    xdotool key alt+1
    poll 100 overlay_shown && poll 100 keyboard_taken || { problem="Alt+1 didn't open the capture overlay ($3)"; return 1; }
    poll 50 panels_are "$2" || { problem="the overlay's panels are $(overlay_panels)rather than $2($3)"; return 1; }
    poll 50 word_at Area 0 120 >/dev/null || { problem="no pick bar with Area at the top ($3)"; return 1; }
    local at
    at=$(word_at Area 0 120)
    area_x=${at%% *}
    shoot "monitorchange-$3"
}

# 1920 + 1280: the bar is on the right monitor; how far Area lies from its middle is the
# bar's own layout, the same on every monitor.
overlay_covers 2500 "0:1920 1920:1280 " before || finish
offset=$((area_x - 2560))
dismiss_overlay || { problem="Escape left the overlay open"; finish; }

# 1600 + 1600 while running.
split_screen LEFT:0:1600 RIGHT:1600:1600 || { problem="the monitors couldn't be changed"; finish; }
overlay_covers 2500 "0:1600 1600:1600 " rearranged || finish
((area_x - 2400 - offset >= -8 && area_x - 2400 - offset <= 8)) ||
    problem="the pick bar isn't in the middle of the right monitor (Area at x $area_x, $((area_x - 2400)) from its middle; $offset before)"

# One monitor while the overlay is open: it closes, and the next covers the whole screen.
split_screen WHOLE:0:3200 || { problem="$problem; the monitors couldn't be joined"; finish; }
poll 100 overlay_gone || { problem="$problem; the overlay stayed open over monitors that went"; dismiss_overlay; finish; }
overlay_covers 2500 "0:3200 " joined || finish
((area_x - 1600 - offset >= -8 && area_x - 1600 - offset <= 8)) ||
    problem="$problem; the pick bar isn't in the middle of the joined screen (Area at x $area_x)"
dismiss_overlay
finish

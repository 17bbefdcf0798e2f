#!/usr/bin/env bash
# Usage: redaction-road.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_REDACTION_PAGE
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# Smart redaction on a real capture: an interface page with private details fills the screen,
# the real program captures it along the screenshot's road (Alt+1, an area dragged from the
# top-left corner, Return), and detection on the file in the screenshot history finds every
# detail where it was drawn. Set KC_REDACTION_SHOT to a file path to keep the capture.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
page_tool=$2
finish() { report_and_exit "private details found in a capture from the history"; }

overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }
page_shown() { xdotool search --onlyvisible --name 'page\.png' >/dev/null 2>&1; }
history_has_one_png() {
    local pngs=("$history_folder"/*.png)
    [[ ${#pngs[@]} -eq 1 && -f "${pngs[0]}" ]]
}

desktop_script_start xdotool display icewm

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
history_folder="$root/data/Zephyrsnap/History"

start_icewm || finish
"$page_tool" write "$root/page.png" || { problem="couldn't draw the page"; finish; }
display -geometry +0+0 -borderwidth 0 "$root/page.png" &
helpers+=("$!")
poll 100 page_shown || { problem="the page window never showed"; finish; }

XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" \
    "$binary" >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut Alt+1 was not grabbed"; finish; }

# The page window on top (the window manager may have stacked its panel over it).
xdotool search --onlyvisible --name 'page\.png' windowraise >/dev/null 2>&1
xdotool key alt+1
poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay"; finish; }
poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; finish; }
xdotool mousemove 0 0 mousedown 1 mousemove 900 500 mousemove 1919 1000 mouseup 1
xdotool key Return
poll 150 history_has_one_png || { problem="no PNG in the history within 15 s"; finish; }
png=("$history_folder"/*.png)
# Where the window manager put the page: the capture starts at the screen's corner.
page_position() {
    xdotool search --onlyvisible --name 'page\.png' getwindowgeometry 2>/dev/null |
        sed -n 's/^ *Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p' | head -n 1 | grep .
}
position=$(poll 50 page_position) || { problem="couldn't find where the page window is"; finish; }
[[ -n "${KC_REDACTION_SHOT:-}" ]] && cp "${png[0]}" "$KC_REDACTION_SHOT"

kill -s TERM "$pid"
poll 100 gone "$pid"
pid=""

# shellcheck disable=SC2086
"$page_tool" check "${png[0]}" $position >"$root/check" 2>&1 || { problem="$(cat "$root/check")"; finish; }
cat "$root/check"
finish

#!/usr/bin/env bash
# Usage: windowscreen.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# Windows open on the monitor of the work they show: on a screen split into two monitors under
# icewm, with the pointer on the right one and every capture set to open in its editor, a
# full-screen shot of the right monitor opens the screenshot editor there, and a recording of
# it opens the Studio there, while the left monitor is the primary one. Set KC_SHOTS to a
# folder to keep pictures of both.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the editor and the Studio open on the monitor of their capture"; }
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl python3 convert icewm icewmbg
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
split_screen LEFT:0:960 RIGHT:960:960 || { problem="the screen couldn't be split into two monitors"; finish; }
private_sound_server no-microphone || finish
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$(dirname "$settings")"
echo '{"afterCapture.screenshot": "openEditor", "afterCapture.recording": "openEditor"}' >"$settings"
start_program_in_root DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" --background || finish
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}

# Our large windows other than the cards' clear panel and the window $1, one "id x y width
# height" each.
work_windows() {
    local id x y w h
    while read -r id x y w h; do
        ((w >= 600 && h >= 400)) && [[ "$id" != "${1:-}" ]] || continue
        [[ "$(xdotool getwindowname "$id" 2>/dev/null)" == Preview ]] && continue
        echo "$id $x $y $w $h"
    done < <(our_windows)
}
# The one window (other than $1) the capture opened, once it stands still; its id then in
# $opened and its middle's x in $middle.
opened_window() {
    steady_reset
    poll 150 steady_for 500 work_windows "${1:-}" || return 1
    [[ -n "$steady_output" && "$(wc -l <<<"$steady_output")" == 1 ]] || return 1
    local x w
    read -r opened x _ w _ <<<"$steady_output"
    middle=$((x + w / 2))
}

xdotool mousemove 1440 540
answer=$(action TakeFullScreenScreenshot 2>&1)
[[ "$answer" == *".png"* ]] || { problem="the full-screen shot answered: $answer"; finish; }
opened_window || { problem="the screenshot opened no editor window"; finish; }
shoot windowscreen-editor
((middle > 960)) || problem="the editor of the right monitor's screenshot opened on the left one (its middle at x $middle)"
editor=$opened

xdotool mousemove 1440 540
[[ "$(action StartScreenRecording 2>&1)" == "()" ]] || { problem="$problem; the recording didn't start"; finish; }
recordings="$root/data/Zephyrsnap/Recordings"
session() { compgen -G "$recordings/*.zephyrsnaprec" | head -n 1 | grep .; }
poll 150 session >/dev/null || { problem="$problem; no session folder"; finish; }
poll 300 movie_longer_than "$(session)/screen.mov" 0.5 || { problem="$problem; the movie never grew"; finish; }
action StopScreenRecording >/dev/null 2>&1
opened_window "$editor" || { problem="$problem; the recording opened no Studio window"; finish; }
shoot windowscreen-studio
((middle > 960)) || problem="$problem; the Studio of the right monitor's recording opened on the left one (its middle at x $middle)"
finish

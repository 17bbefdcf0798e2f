#!/usr/bin/env bash
# Usage: capturebar.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The capture overlay's bars through the real program, under icewm (its taskbar at the
# bottom), with a private session bus and a private sound server:
#  1. Alt+1 shows the pick bar; its Ratio menu's 1:1 stores "square", and a drag is square;
#  2. an area near the taskbar gets the capture bar above it; its Timer menu's 3 s, then a
#     screenshot comes after the countdown.
# The controls are found on the screen by their words (OCR). Set KC_SHOTS to a folder to keep
# pictures of the pick bar, its ratio menu, the drag hints, the bar and its timer menu.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0

finish() {
    report "the capture bars" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl python3 convert tesseract \
    icewm icewmbg
eval "$(dbus-launch --sh-syntax)"
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
private_sound_server || finish
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$root/data/Zephyrsnap" "$(dirname "$settings")"

HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }
overlay_gone() { ! keyboard_taken; }
setting_is() { python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])).get(sys.argv[2]) != sys.argv[3])' "$settings" "$1" "$2" 2>/dev/null; }
shots() { compgen -G "$history_folder/*.png" | sort; }
new_shot() { comm -13 <(echo "$before") <(shots) | head -n 1 | grep .; }
# Clicks the word $1 found between the heights $2 and $3.
click_word() {
    local at
    at=$(word_at "$@") || return 1
    xdotool mousemove ${at% *} ${at#* } click 1
}
# The program with the test's folders, for a barrier: a second start hands over and ends once
# the running program has done everything queued before (a capture still being finished
# ignores the shortcut).
program() {
    echo env HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
        TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" "$binary"
}
open_overlay() {
    poll 100 answers "$root/runtime" $(program) || return 1
    xdotool key alt+1
    poll 100 overlay_shown && poll 100 keyboard_taken
}
# Escape until the overlay has let the keyboard go.
dismiss_overlay() {
    local i
    for i in 1 2 3; do
        keyboard_taken || return 0
        xdotool key Escape
        poll 20 overlay_gone && return 0
    done
    return 1
}

# --- 1. the pick bar and its ratio menu ---
problem=""
before=$(shots)
if ! open_overlay; then
    problem="Alt+1 didn't open the capture overlay"
elif ! poll 50 word_at Area 0 120 >/dev/null; then
    problem="no pick bar with Area at the top"
else
    shoot bar-1-pick-bar
    click_word Ratio 0 120 || problem="no Ratio tile"
    # The 1:1 row reads "Square · posts" under its title.
    poll 50 word_at Square 100 500 >/dev/null || problem="$problem; no ratio menu with 1:1"
    shoot bar-2-ratio-menu
    click_word Square 100 500
    poll 50 setting_is captureAspectLock square || problem="$problem; 1:1 did not store \"square\""
    xdotool mousemove 300 300 mousedown 1 mousemove 500 380 mousemove 700 420
    poll 50 word_at cancel 0 120 >/dev/null || problem="$problem; no hint strip while dragging"
    shoot bar-3-drag-hints
    xdotool mouseup 1
    poll 50 word_at Record 0 1080 >/dev/null || problem="$problem; no capture bar after the drag"
    xdotool key Return
    poll 100 new_shot >/dev/null || problem="$problem; no screenshot after Return"
    size=$(identify -format '%w %h' "$(new_shot)" 2>/dev/null)
    read -r w h <<<"$size"
    [[ -n "$size" && "$w" == "$h" ]] || problem="$problem; the square drag gave $size"
fi
dismiss_overlay
report "the pick bar's ratio 1:1 is stored and makes a square area" "$problem" "$root/stderr"

# --- 2. the capture bar above an area near the taskbar; the timer ---
problem=""
before=$(shots)
python3 - "$settings" <<'PYTHON'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["captureAspectLock"] = "free"
json.dump(settings, open(sys.argv[1], "w"))
PYTHON
if ! open_overlay; then
    problem="Alt+1 didn't open the capture overlay"
else
    xdotool mousemove 700 850 mousedown 1 mousemove 900 950 mousemove 1200 1040 mouseup 1
    if ! poll 50 word_at Record 0 1080 >/dev/null; then
        problem="no capture bar after the drag"
    else
        at=$(word_at Record 0 1080)
        ((${at#* } < 850)) || problem="the bar is not above the area: at $at"
        shoot bar-4-actions-step
        click_word Timer 600 850 || problem="$problem; no Timer tile"
        poll 50 word_at Off 300 800 >/dev/null || problem="$problem; no timer menu"
        shoot bar-5-timer-menu
        click_word "3*" 300 800 || problem="$problem; no 3 seconds in the timer menu"
        poll 50 word_at 3s 600 850 >/dev/null || problem="$problem; the Timer tile doesn't read 3s"
        xdotool key Return
        # The countdown runs first: no picture yet when it shows.
        [[ -z "$(new_shot)" ]] || problem="$problem; the screenshot came before the countdown"
        poll 150 new_shot >/dev/null || problem="$problem; no screenshot after the countdown"
    fi
fi
dismiss_overlay
report "an area near the taskbar gets the bar above it; the timer counts down to a screenshot" "$problem" "$root/stderr"

problem=""
kill -s TERM "$pid"
poll 100 gone "$pid" || problem="still running 10 s after SIGTERM"
wait "$pid" 2>/dev/null
pid=""
report "ends cleanly" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

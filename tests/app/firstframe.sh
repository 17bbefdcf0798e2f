#!/usr/bin/env bash
# Usage: firstframe.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording started from the capture bar, as a user starts one: Alt+1, Screen, Record, and
# Record again in its set-up step (its key, Return), under icewm with a private session bus and
# sound server, two other programs' windows open: a picture, and under the bar a window that
# draws itself 0.4 s after it is uncovered, as a busy program does. The system sound is off, so
# nothing else holds the recording back. The movie's first frame shows the desktop as it is
# once the overlay and its bar are gone and the windows beneath have drawn again: where the
# bar was it matches a frame taken two seconds later, and so does the rest of the screen below
# the notch.
# The controls are found on the screen by their words (OCR). Set KC_SHOTS to a folder to keep
# pictures of the set-up step and the two frames.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1

finish() {
    [[ -n "$problem" && -n "${DISPLAY:-}" ]] && shoot firstframe-failed
    report_and_exit "the first frame of a recording started from the capture bar" "first frame"
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl python3 convert compare tesseract \
    icewm icewmbg display ffmpeg ffprobe
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
private_sound_server || finish
recordings="$root/data/Zephyrsnap/Recordings"

# Another program's window, which draws its picture itself when it is uncovered: the
# overlay's going leaves it to repaint.
convert -size 640x400 pattern:checkerboard -fill '#2060c0' -draw 'circle 320,200 320,60' \
    "$root/picture.png" || { problem="no picture for the other window"; finish; }
display -geometry +560+300 -title picture "$root/picture.png" &
helpers+=("$!")
poll 100 xdotool search --onlyvisible --name '^picture$' >/dev/null 2>&1 ||
    { problem="the other program's window never showed"; finish; }

python3 "$(dirname "${BASH_SOURCE[0]}")/tools/late-window.py" 300 860 1300 180 0x30a040 0.4 \
    >"$root/late.log" 2>&1 &
helpers+=("$!")
poll 100 grep -q ready "$root/late.log" || { problem="the late window never showed"; finish; }
# Under where the bar comes; icewm places new windows itself.
late_in_place() { move_window late 300 860 && ((Y > 800)); }
poll 100 late_in_place || { problem="the late window couldn't be placed under the bar"; finish; }

mkdir -p "$root/config/kestrelcapture"
echo '{"recordingSystemAudio": false}' >"$root/config/kestrelcapture/settings.json"
start_program_in_root DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" --background || finish
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

open_screen_record_step || finish
shoot firstframe-1-setup
# The bar of the set-up step, from its first tile to its Record button and a margin around.
# The bar of the set-up step: the run of its dark grey across the screen at its words' height
# (the backdrop there is a strong blue), a margin above and below.
bar_run() {
    import -window root -crop "1920x1+0+$record_y" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[(),: ]+' 'NR > 1 { r = $3; g = $4; b = $5; x = $1 + 0
            if (r < 80 && g < 80 && b < 80 && b - r < 25) { if (first == "") first = x; last = x } }
            END { if (first == "") exit 1; print first, last }'
}
steady_reset
poll 100 steady_for 400 bar_run || { problem="the set-up step's bar couldn't be found"; finish; }
read -r bar_left bar_right <<<"$steady_output"
bar_left=$((bar_left - 10)) bar_right=$((bar_right + 10))
bar_top=$((record_y - 45)) bar_bottom=$((record_y + 45))
# Return is the set-up step's Record.
xdotool key Return

session() { compgen -G "$recordings/*.zephyrsnaprec" | head -n 1 | grep .; }
poll 150 session >/dev/null || { problem="the recording didn't start"; finish; }
folder=$(session)
# Two fragments on disk: more than two seconds of pictures.
poll 300 movie_longer_than "$folder/screen.mov" 2.5 || { problem="the movie never grew past 2.5 s"; finish; }
automation_action StopScreenRecording >/dev/null
poll 100 test -f "$folder/capture.json" || { problem="no capture.json after the stop"; finish; }

ffmpeg -nostdin -v error -i "$folder/screen.mov" -frames:v 1 "$root/frame-0.png" &&
    ffmpeg -nostdin -v error -ss 2 -i "$folder/screen.mov" -frames:v 1 "$root/frame-2s.png" ||
    { problem="the movie's frames couldn't be read"; finish; }
if [[ -n "${KC_SHOTS:-}" ]]; then cp "$root/frame-0.png" "$root/frame-2s.png" "$KC_SHOTS/"; fi
# Pixels of $1 that differ from the later frame's, beyond what the encoding changes.
differing() {
    convert "$root/frame-0.png" -crop "$1" +repage "$root/a.png" &&
        convert "$root/frame-2s.png" -crop "$1" +repage "$root/b.png" &&
        compare -metric AE -fuzz 12% "$root/a.png" "$root/b.png" null: 2>&1
}
bar_box="$((bar_right - bar_left))x$((bar_bottom - bar_top))+$bar_left+$bar_top"
in_bar=$(differing "$bar_box")
# Below the notch, whose pill counts the time.
below=$(differing 1920x900+0+150)
[[ "$in_bar" =~ ^[0-9]+$ ]] && ((in_bar < 200)) ||
    problem="the first frame differs from a later one where the bar was ($bar_box): ${in_bar} pixels"
[[ "$below" =~ ^[0-9]+$ ]] && ((below < 2000)) ||
    problem="$problem; the first frame differs from a later one below the notch: ${below} pixels"
finish

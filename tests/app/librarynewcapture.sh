#!/usr/bin/env bash
# Usage: librarynewcapture.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The Library's own captures, on the real program under icewm with a private session bus and
# sound server:
#  1. a recording with saved edits reads "Recording · Edited" under its card;
#  2. the window's New Capture opens the capture overlay as the shortcut does, not a
#     screenshot: an area dragged out, Record chosen on the capture bar and Return record the
#     screen, and the shortcut stops it.
# Set KC_SHOTS to a folder to keep pictures of the Library, the capture bar and the recording.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "an edited recording's card reads Recording · Edited, and New Capture records when Record is chosen" \
        "the Library's New Capture and card lines"
}

desktop_script_start xdotool import convert icewm icewmbg gdbus dbus-launch pulseaudio pactl ffmpeg tesseract

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
private_sound_server no-microphone || finish

# --- the storage: one recording with its saved edit; History exists, so the Library opens -----
recordings="$root/data/Zephyrsnap/Recordings"
studio_session "$recordings/2025-03-05-14-07-09.zephyrsnaprec" || finish
mkdir -p "$history_folder"
sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }
before=$(sessions)

# The words OCR reads in the Library's grid, right of its sidebar, each with its height: the
# faint second lines read best made black and white.
grid_words() {
    import -window root -crop "900x320+$((lx + 200))+$((ly + 80))" +repage "$root/grid.png" 2>/dev/null || return 1
    convert "$root/grid.png" -colorspace gray -resize 300% -threshold 80% "$root/grid-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/grid-big.png" - --psm 11 tsv 2>/dev/null |
        awk -F'\t' 'NR > 1 && $12 != "" { print int(($8 + $10 / 2) / 3), $12 }'
}
# True once a line of the grid reads "Recording" and then "Edited" at the same height.
reads_recording_edited() {
    grid_words | awk '$2 == "Recording" { r[$1] = 1 } $2 == "Edited" { e[$1] = 1 }
        END { for (y in r) for (z in e) if (y - z <= 4 && z - y <= 4) found = 1; exit !found }'
}

# --- 1. the edited recording's second line ----------------------------------------------------
start_program_in_root || finish
open_library || finish
shoot 1-library
poll 100 reads_recording_edited || { problem="no card reads \"Recording · Edited\" (the grid read: $(grid_words | awk '{ print $2 }' | tr '\n' ' '))"; finish; }

# --- 2. New Capture, Record, Return -----------------------------------------------------------
# The button is the one accent-blue capsule in the Library's toolbar: its middle.
new_capture_at() {
    local box
    box=$(import -window root -crop "$((WIDTH - 200))x60+$((lx + 200))+$((ly + 25))" +repage png:- 2>/dev/null |
        convert png:- -fuzz 12% -fill "#FF0000" -opaque "#007AFF" -fill white +opaque "#FF0000" -trim \
            -format '%w %h %X %Y' info: 2>/dev/null) || return 1
    local w h x y
    read -r w h x y <<<"$box"
    ((w > 60 && h > 20)) || return 1
    echo "$((lx + 200 + ${x#+} + w / 2)) $((ly + 25 + ${y#+} + h / 2))"
}
poll 50 new_capture_at >/dev/null || { problem="no New Capture button in the Library's toolbar"; finish; }
at=$(new_capture_at)
xdotool mousemove ${at% *} ${at#* } click 1
poll 100 overlay_shown && poll 100 keyboard_taken || { problem="New Capture opened no capture overlay"; finish; }
xdotool mousemove 300 200 mousedown 1 mousemove 700 450 mousemove 1100 700 mouseup 1
# The bar hangs 14 points under the area; its band is read alone, away from the Library's own
# words in the overlay's picture.
bar_top=690
bar_bottom=810
poll 50 word_at Record $bar_top $bar_bottom >/dev/null || { problem="New Capture took the area without showing the capture bar"; finish; }
new_shots() { compgen -G "$history_folder/*.png" >/dev/null; }
new_shots && { problem="New Capture took a screenshot as soon as the area was made"; finish; }
shoot 2-capture-bar
click_word Record $bar_top $bar_bottom || { problem="no Record on the capture bar"; finish; }
poll 50 word_at Camera $bar_top $bar_bottom >/dev/null || { problem="Record showed no record step"; finish; }
xdotool key Return
new_session() { comm -13 <(echo "$before") <(sessions) | head -n 1 | grep .; }
poll 150 new_session >/dev/null || { problem="Record and Return started no recording"; finish; }
folder=$(new_session)
poll 300 movie_longer_than "$folder/screen.mov" 0.9 || { problem="the recording's movie never grew past 0.9 s"; finish; }
shoot 3-recording
xdotool key alt+1
poll 150 test -f "$folder/capture.json" || { problem="the shortcut did not stop the recording"; finish; }

stop_program
finish

#!/usr/bin/env bash
# Usage: gifrecording.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A GIF recording through the real program on a private session bus: the capture shortcut, an
# area dragged, "G" and Return record it with the pointer drawn later from "input.json"; the stop
# leaves one GIF in History at the stored rate (15 a second) and the area's size, on the
# clipboard, with its card in the corner, and neither the session folder nor a temporary file.
# A second GIF recording is still being made when SIGTERM comes: the program ends without
# waiting for the GIF, and the recording stays, as an ordinary recording in the history.
# Set KC_SHOTS to a folder to keep pictures of the screen along the way.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
root=$(mktemp -d)
pid=""
flash_pid=""
problem=""

cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "$flash_pid" ]] && kill "$flash_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
finish() { report_and_exit "a GIF recording ends as a GIF in History, on the clipboard and on its card" "gif recording"; }

[[ -n "${DISPLAY:-}" ]] || { problem="no DISPLAY; run under xvfb-run"; finish; }
for tool in xdotool xclip gdbus dbus-launch ffprobe python3 convert animate import compare; do
    command -v "$tool" >/dev/null || { problem="$tool is missing"; finish; }
done
start_session_bus

mkdir -p "$root/data" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
# No sound server here: the recording takes the picture alone.
echo '{"recordingSystemAudio":false}' >"$root/config/kestrelcapture/settings.json"
recordings="$root/data/Zephyrsnap/Recordings"
history_folder="$root/data/Zephyrsnap/History"

# Something on screen that changes all the time, under the recorded area.
convert -size 400x300 xc:red xc:lime xc:blue -set delay 2 -loop 0 "$root/flash.gif" ||
    { problem="couldn't make the flashing picture"; finish; }
animate -geometry +300+200 "$root/flash.gif" &
flash_pid=$!
poll 100 xdotool search --onlyvisible --name 'flash' >/dev/null 2>&1 ||
    { problem="the flashing picture never showed"; finish; }

env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >>"$root/stdout" 2>>"$root/stderr" &
pid=$!
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the actions never appeared"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }
import -window root "$root/before.png"

sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }
gifs() { compgen -G "$history_folder/*.gif"; }

# A GIF recording of the area from (250, 150) to (850, 550), stopped once its movie lasts $1
# seconds: its session folder in $folder. Nonzero with $problem set.
record_gif() {
    local before
    before=$(sessions)
    new_session() { comm -13 <(echo "$before") <(sessions) | head -n 1; }
    xdotool key alt+1
    poll 100 keyboard_taken || { problem="Alt+1 didn't open the capture overlay"; return 1; }
    xdotool mousemove 250 150 mousedown 1 mousemove 500 350 mousemove 850 550 mouseup 1
    xdotool key g
    shoot gif-1-setup
    # The record step may ask once more before it starts.
    started() { [[ -n "$(new_session)" && -f "$(new_session)/screen.mov" ]]; }
    poll 30 started || xdotool key Return
    poll 150 started || { problem="the GIF recording didn't start"; return 1; }
    folder=$(new_session)
    xdotool mousemove 450 300 mousemove 800 520 click 1
    poll 300 movie_longer_than "$folder/screen.mov" "$1" || { problem="the movie never grew past $1 s"; return 1; }
    local answer
    answer=$(gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method com.quorvian.kestrelcapture.StopScreenRecording 2>&1)
    [[ "$answer" == "()" ]] || { problem="StopScreenRecording answered: $answer"; return 1; }
}

record_gif 1.6 || finish

poll 600 gifs >/dev/null || { problem="no GIF in History 60 s after the stop"; finish; }
gif=$(gifs | head -n 1)
poll 100 test ! -e "$folder" || problem="the session folder stayed"
shoot gif-2-card

# The area's size, at 15 pictures a second: every delay is a run of slots of 6 or 7 hundredths
# (a picture that didn't change extends the one before), and the shortest is one slot. The last
# picture lasts until the movie's end, which needn't fall on a slot, so its delay is left out.
facts=$(ffprobe -v error -show_entries stream=codec_name,width,height -of csv=p=0 "$gif" 2>/dev/null)
IFS=, read -r codec width height <<<"$facts"
[[ "$codec" == "gif" && "$width" == 600 && "$height" == 400 ]] || problem="$problem; the GIF is '$facts'"
delays=$(ffprobe -v error -select_streams v:0 -show_entries packet=duration -of csv=p=0 "$gif" 2>/dev/null |
    sed '$d' | sort -n | uniq | tr '\n' ' ')
shortest=${delays%% *}
[[ "$shortest" == 6 || "$shortest" == 7 ]] || problem="$problem; delays of $delays hundredths"
grep -q "$(basename "$gif")" "$root/data/Zephyrsnap/history.json" 2>/dev/null || problem="$problem; no history row"

clipboard_has_gif() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^image/gif$'; }
poll 50 clipboard_has_gif || problem="$problem; no GIF on the clipboard"
# The card in the bottom-right corner shows the GIF's picture over the dark desktop.
gif_card_shown() {
    import -window root "$root/screen.png" 2>/dev/null || return 1
    convert "$root/screen.png" -crop 260x164+1636+892 +repage "$root/card.png"
    convert "$root/before.png" -crop 260x164+1636+892 +repage "$root/under.png"
    local changed
    changed=$(compare -metric AE -fuzz 10% "$root/card.png" "$root/under.png" null: 2>&1)
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 260 * 164 / 4))
}
poll 50 gif_card_shown || problem="$problem; no card in the corner"

leftovers=$(find "$root/tmp" -type f \( -name '*.gif' -o -name '*.mov' -o -name '*.mp4' -o -name '*.m4a' \) 2>/dev/null)
[[ -z "$leftovers" ]] || problem="$problem; temporary files stayed: $leftovers"
grep -q "Couldn't make the GIF" "$root/stderr" && problem="$problem; the GIF failed: $(grep "GIF" "$root/stderr")"
[[ -z "$problem" ]] || finish

# --- SIGTERM while the next GIF is made ----------------------------------------------------------
record_gif 3 || finish
rendering() { compgen -G "$root/tmp/kestrelcapture-*/StudioExports/*" >/dev/null; }
poll 300 rendering || { problem="the second recording's GIF never began"; finish; }
kill -s TERM "$pid"
poll 150 gone "$pid" || { problem="still running 15 s after SIGTERM while a GIF was made"; finish; }
wait "$pid"
status=$?
pid=""
((status == 0)) || problem="SIGTERM while a GIF was made ended with status $status"
[[ -f "$folder/capture.json" && -f "$folder/screen.mov" ]] || problem="$problem; the recording didn't stay"
grep -q "$(basename "$folder")" "$root/data/Zephyrsnap/history.json" 2>/dev/null ||
    problem="$problem; the recording has no history row"
[[ "$(gifs | grep -c .)" == 1 ]] || problem="$problem; History holds $(gifs | grep -c .) GIFs, not the first alone"
finish

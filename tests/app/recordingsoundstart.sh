#!/usr/bin/env bash
# Usage: recordingsoundstart.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording started from the capture bar while a tone plays, with the system sound on, under
# icewm with a private session bus and sound server. The server's sink idles at the long latency
# the tone's player asks for, so a reader that starts at Return gets its first buffer up to two
# seconds late; the record step makes the sound ready meanwhile, and the movie's system sound
# holds the tone from its first quarter second.
# The controls are found on the screen by their words (OCR). Set KC_SHOTS to keep a picture of
# the set-up step.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1

finish() {
    [[ -n "$problem" && -n "${DISPLAY:-}" ]] && shoot recordingsoundstart-failed
    report_and_exit "the sound of a recording started from the capture bar" "sound from the start"
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl paplay python3 convert tesseract \
    icewm icewmbg ffmpeg ffprobe
eval "$(dbus-launch --sh-syntax)"
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
private_sound_server no-microphone || finish
recordings="$root/data/Zephyrsnap/Recordings"

ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:duration=120" "$root/tone.wav" ||
    { problem="no tone to play"; finish; }
paplay "$root/tone.wav" &
helpers+=("$!")

start_program_in_root DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" --background || finish
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

open_screen_record_step 880 1060 || finish
shoot recordingsoundstart-1-setup
# The moment a user spends at the step: until the sink has come to a short latency (with only
# the tone's player on it, it stays at its long one).
short_latency() {
    pactl list sinks | awk '/configured/ { for (i = 1; i <= NF; i++) if ($i == "configured") print $(i + 1) }' |
        awk '{ exit !($1 < 100000) }'
}
poll 300 short_latency || { problem="the record step left the sink at its long latency"; finish; }
xdotool key Return

session() { compgen -G "$recordings/*.zephyrsnaprec" | head -n 1 | grep .; }
poll 150 session >/dev/null || { problem="the recording didn't start"; finish; }
folder=$(session)
poll 300 movie_longer_than "$folder/screen.mov" 2.5 || { problem="the movie never grew past 2.5 s"; finish; }
automation_action StopScreenRecording >/dev/null
poll 100 test -f "$folder/capture.json" || { problem="no capture.json after the stop"; finish; }

# The loudness of each eighth of a second of the system sound over its first two seconds.
levels=$(ffmpeg -nostdin -v error -i "$folder/screen.mov" -map 0:a:0 -ac 1 -ar 8000 -t 2 -f s16le - |
    python3 -c '
import math, struct, sys
data = sys.stdin.buffer.read()
samples = struct.unpack("<%dh" % (len(data) // 2), data)
print(" ".join("%.0f" % math.sqrt(sum(x * x for x in samples[i:i + 1000]) / 1000)
               for i in range(0, len(samples) - 999, 1000)))')
read -r -a level <<<"$levels"
((${#level[@]} >= 16)) || { problem="the movie has no two seconds of system sound: $levels"; finish; }
for i in 0 1; do
    ((level[i] > 1000)) || problem="the tone is missing from the movie's first quarter second: $levels"
done
finish

#!/usr/bin/env bash
# Usage: recordingsoundstart.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording started from the capture bar while a tone plays, with the system sound on, under
# icewm with a private session bus and sound server. The server's sink idles at the long latency
# the tone's player asks for, so a reader that starts at Return gets its first buffer up to two
# seconds late; the record step makes the sound ready meanwhile, and the movie's system sound
# holds the tone from its first quarter second. Then one started over the session bus, with no
# record step: its picture waits for the sound, so the tone is there from the first quarter second
# too. Last one from the capture bar with its 5 s timer: the sink stays at its short latency
# through the countdown, so the recording's reader meets it there.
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
start_session_bus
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
short_latency() { sink_latency | awk '{ exit !($1 < 100000) }'; }
poll 300 short_latency || { problem="the record step left the sink at its long latency"; finish; }
sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }
# Records until the movie has 2.5 s and prints its system sound's loudness for each eighth of a
# second of its first two seconds into $levels; $1 is the folders there were before.
record_levels() {
    local before=$1 folder="" found
    found() { folder=$(comm -13 <(echo "$before") <(sessions) | head -n 1); [[ -n "$folder" ]]; }
    poll 150 found || { problem="the recording didn't start"; return 1; }
    poll 300 movie_longer_than "$folder/screen.mov" 2.5 || { problem="the movie never grew past 2.5 s"; return 1; }
    automation_action StopScreenRecording >/dev/null
    poll 100 test -f "$folder/capture.json" || { problem="no capture.json after the stop"; return 1; }
    levels=$(ffmpeg -nostdin -v error -i "$folder/screen.mov" -map 0:a:0 -ac 1 -ar 8000 -t 2 -f s16le - |
        python3 -c '
import math, struct, sys
data = sys.stdin.buffer.read()
samples = struct.unpack("<%dh" % (len(data) // 2), data)
print(" ".join("%.0f" % math.sqrt(sum(x * x for x in samples[i:i + 1000]) / 1000)
               for i in range(0, len(samples) - 999, 1000)))')
}
# $1 the way it was started, $2 the levels.
check_levels() {
    local -a level
    read -r -a level <<<"$2"
    ((${#level[@]} >= 16)) || { problem="$1: the movie has no two seconds of system sound: $2"; return 1; }
    for i in 0 1; do
        ((level[i] > 1000)) || { problem="$1: the tone is missing from the movie's first quarter second: $2"; return 1; }
    done
}

before=$(sessions)
xdotool key Return
record_levels "$before" || finish
check_levels "from the capture bar" "$levels" || finish

# Over the session bus once the sink is back at the tone's long latency.
long_latency() { ! short_latency; }
poll 300 long_latency ||
    { problem="the sink never went back to its long latency"; finish; }
before=$(sessions)
automation_action StartScreenRecording >/dev/null || { problem="StartScreenRecording failed"; finish; }
record_levels "$before" || finish
check_levels "over the session bus" "$levels" || finish

poll 300 long_latency || { problem="the sink never went back to its long latency"; finish; }
before=$(sessions)
open_screen_record_step 880 1060 || finish
# The bar's words, read in its own band with its grey ones made dark enough over a window.
bar_word_at() {
    import -window root "$root/screen.png" 2>/dev/null || return 1
    convert "$root/screen.png" -crop "1920x50+0+$((record_y - 25))" +repage -colorspace gray -negate \
        -level 30%,70% -resize 200% "$root/bar.png" 2>/dev/null || return 1
    local words
    words=$(OMP_THREAD_LIMIT=1 tesseract "$root/bar.png" - --psm 11 tsv 2>/dev/null) || return 1
    awk -F'\t' -v w="$1" -v top="$((record_y - 25))" '
        NR > 1 && $12 == w { printf "%d %d\n", ($7 + $9 / 2) / 2, top + ($8 + $10 / 2) / 2; found = 1; exit }
        END { exit !found }' <<<"$words"
}
at=$(bar_word_at Timer) || { problem="no Timer in the capture bar"; finish; }
xdotool mousemove ${at% *} ${at#* } click 1
poll 50 click_word "5*" 300 1060 || { problem="no 5 seconds in the timer menu"; finish; }
poll 50 bar_word_at 5s >/dev/null || { problem="the Timer tile doesn't read 5s"; finish; }
poll 300 short_latency || { problem="the record step left the sink at its long latency"; finish; }
xdotool key Return
new_session() { [[ -n "$(comm -13 <(echo "$before") <(sessions))" ]]; }
# Until the recording's folder comes, every look at the sink finds it at its short latency.
went_long=""
countdown_over() {
    new_session && return 0
    short_latency || { went_long=1; return 0; }
    return 1
}
poll 150 countdown_over || { problem="the recording didn't start after the countdown"; finish; }
[[ -z "$went_long" ]] || { problem="the sink went back to its long latency during the countdown"; finish; }
record_levels "$before" || finish
check_levels "after the timer" "$levels" || finish
finish

#!/usr/bin/env bash
# Usage: dbusrecording.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording started over the session bus, as a script or a desktop shortcut starts one, with
# the system sound on and a private sound server whose sink idles at its long latency (nothing
# plays on it), so its monitor gives a new reader its first buffer up to two seconds late.
# Once StartScreenRecording has answered, the desktop shows four colours for a second each, and
# the recording is stopped when the fourth has had its second: the movie lasts at least 3.5 s
# and shows every colour, so nothing the screen showed after the answer is missing from it.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1

finish() {
    [[ -n "$problem" && -n "${DISPLAY:-}" ]] && shoot dbusrecording-failed
    report_and_exit "a recording started over the session bus holds the screen from its answer on" \
        "the start of a recording over the session bus"
}
desktop_script_start gdbus dbus-launch pulseaudio pactl python3 ffmpeg ffprobe
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
home="$root/home"
mkdir -p "$home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
private_sound_server no-microphone || finish
recordings="$root/data/Zephyrsnap/Recordings"

tools="$(dirname "${BASH_SOURCE[0]}")/tools"
python3 "$tools/root-colours.py" 0 0x808080 || { problem="the root window's colour couldn't be set"; finish; }
ffmpeg -nostdin -v error -f lavfi -i "anullsrc=r=48000:cl=stereo" -t 0.2 "$root/quiet.wav" ||
    { problem="no sound to play"; finish; }

start_program_in_root DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" --background || finish
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
# With nothing playing the sink renders in blocks of seconds.
long_latency() { sink_latency | awk '{ exit !($1 >= 100000) }'; }
poll 100 long_latency || { problem="the idle sink isn't at its long latency"; finish; }
# A player that starts has the sink render a new block at once: the recording's reader, started
# just after, waits nearly a whole block for its first buffer.
paplay "$root/quiet.wav" &
helpers+=("$!")
playing() { [[ -n "$(pactl list sink-inputs short)" ]]; }
poll 100 playing || { problem="the quiet sound never played"; finish; }

answer=$(automation_action StartScreenRecording 2>&1)
[[ "$answer" == "()" ]] || { problem="StartScreenRecording answered: $answer"; finish; }
colours=(0xc03030 0x30c030 0x3030c0 0xc0c030)
python3 "$tools/root-colours.py" 1 "${colours[@]}"
automation_action StopScreenRecording >/dev/null
folder=$(compgen -G "$recordings/*.zephyrsnaprec" | head -n 1)
[[ -n "$folder" ]] || { problem="no session folder"; finish; }
poll 300 test -f "$folder/capture.json" || { problem="no capture.json after the stop"; finish; }

length=$(movie_seconds "$folder/screen.mov")
# Each tenth of a second of the movie: which of the colours the desktop shows in its lower left
# (0 to 3; - for none of them).
seen=$(ffmpeg -nostdin -v error -i "$folder/screen.mov" -map 0:v:0 -vf "fps=10,crop=8:8:200:800,scale=1:1" \
    -f rawvideo -pix_fmt rgb24 - | python3 -c '
import sys
colours = [int(c, 16) for c in sys.argv[1:]]
data = sys.stdin.buffer.read()
out = []
for i in range(0, len(data) - 2, 3):
    r, g, b = data[i:i + 3]
    distance = [abs(r - (c >> 16)) + abs(g - (c >> 8 & 255)) + abs(b - (c & 255)) for c in colours]
    best = min(range(len(colours)), key=distance.__getitem__)
    out.append(str(best) if distance[best] < 60 else "-")
print("".join(out))' "${colours[@]}")
awk -v l="${length:-0}" 'BEGIN { exit !(l >= 3.5) }' ||
    problem="the movie lasts ${length:-nothing} s of a recording of 4 s (colours seen: $seen)"
for i in 0 1 2 3; do
    [[ "$seen" == *$i* ]] || problem="${problem:+$problem; }colour $((i + 1)) of 4 is missing from the movie (colours seen: $seen)"
done
finish

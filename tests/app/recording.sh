#!/usr/bin/env bash
# Usage: recording.sh PATH_TO_KESTRELCAPTURE PATH_TO_FAKE_SCREENSAVER
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# A screen recording through the real program, on a private session bus and a private sound
# server with a null sink: StartScreenRecording records the display with its system sound, a
# click released over another application's window and a scripted circle of pointer moves after
# it land in "input.json" (the release, and a move sample for nearly every move),
# StopScreenRecording leaves one session folder with "screen.mov", "capture.json" and a history
# row, all of it readable by the user alone under umask 022, and the screen saver is
# held meanwhile and released after.
# Shift+Alt+1 during a recording throws the take away and records the same display again.
# SIGTERM during a recording saves it before the program ends. SIGKILL during a recording with
# the test microphone on and a tone playing leaves "input.json" with the pointer's path so far
# and "capture.json" with both sounds; the next launch recovers the recording with its start
# time and both sounds, the tone heard from the sound server's first buffer to the movie's end.
# With FFmpeg's test pattern as the camera, an area recording set up in the capture overlay shows
# the camera bubble inside the area, hides it while recording, and leaves "camera.mov" with the
# manifest's camera lead-in and size.
# Set KC_SHOTS to a folder to keep pictures of the screen along the way.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
screensaver=$2
root=$(mktemp -d)
pid=""
saver_pid=""
pulse_pid=""
flash_pid=""
taker_pid=""
tone_pid=""
passed=0
failed=0

cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "$saver_pid" ]] && kill "$saver_pid" 2>/dev/null
    [[ -n "$flash_pid" ]] && kill "$flash_pid" 2>/dev/null
    [[ -n "$taker_pid" ]] && kill "$taker_pid" 2>/dev/null
    [[ -n "$tone_pid" ]] && kill "$tone_pid" 2>/dev/null
    [[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

if [[ -z "${DISPLAY:-}" ]]; then
    echo "FAIL: no DISPLAY; run under xvfb-run"
    exit 1
fi
for tool in xdotool gdbus dbus-launch pulseaudio pactl paplay ffmpeg ffprobe python3 convert animate; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing"; exit 1; }
done
start_session_bus
# The usual umask: what the program makes in its data folder is private all the same.
umask 022

mkdir -p "$root/data" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime" "$root/pulse"
chmod 0700 "$root/runtime"
recordings="$root/data/Zephyrsnap/Recordings"
history_index="$root/data/Zephyrsnap/history.json"

# The private sound server: its null sink's monitor is the system sound, and the test
# microphone hears it too.
private_sound_server || { echo "FAIL: $problem"; exit 1; }

"$screensaver" >"$root/screensaver.log" 2>&1 &
saver_pid=$!
poll 100 grep -q ready "$root/screensaver.log" || { echo "FAIL: the fake screen saver didn't start"; exit 1; }

# Something on screen that changes all the time, so the movie gets frames and fragments.
convert -size 320x240 xc:red xc:lime xc:blue -set delay 2 -loop 0 "$root/flash.gif" ||
    { echo "FAIL: couldn't make the flashing picture"; exit 1; }
animate -geometry +200+200 "$root/flash.gif" &
flash_pid=$!
poll 100 xdotool search --onlyvisible --name 'flash' >/dev/null 2>&1 ||
    { echo "FAIL: the flashing picture never showed"; exit 1; }

# Another application's window that takes presses, as nearly every window does: the server
# holds the pointer for it from a press to the release.
python3 "$(dirname "${BASH_SOURCE[0]}")/tools/press-window.py" 900 600 200 200 0x808080 "press taker" \
    /dev/null >"$root/taker.log" 2>&1 &
taker_pid=$!
poll 100 grep -q ready "$root/taker.log" || { echo "FAIL: the window that takes presses never showed"; exit 1; }

launch() {
    env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" KESTRELCAPTURE_TEST_PATTERN_CAMERA=1 "$binary" --background >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1
}
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}
sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }
session_count() { sessions | grep -c . ; }
# True once $1 session folders hold a screen movie.
movies_written() { (($(compgen -G "$recordings/*.zephyrsnaprec/screen.mov" | grep -c .) >= $1)); }
in_history() { grep -q "$(basename "$1")" "$history_index" 2>/dev/null; }
# Stores the setting $1 as the text $2, for the program's next start.
set_setting() {
    python3 - "$root/config/kestrelcapture/settings.json" "$1" "$2" <<'PYTHON'
import json, os, sys
path, key, value = sys.argv[1:4]
settings = json.load(open(path)) if os.path.exists(path) else {}
settings[key] = value
json.dump(settings, open(path, "w"))
PYTHON
}
# A recording runs once its session folder has "capture.json": its pictures are coming.
runs() { [[ -f "$1/capture.json" ]]; }
# Ends the running program with SIGTERM, as the desktop does at log-out; a program still running
# 10 s later is a problem.
quit_program() {
    [[ -n "$pid" ]] || return 0
    kill -s TERM "$pid"
    poll 100 gone "$pid" || problem="$problem; still running 10 s after SIGTERM"
    wait "$pid" 2>/dev/null
    pid=""
}

launch || { echo "FAIL: the actions never appeared on the bus"; cat "$root/stderr"; exit 1; }

# --- a recording from D-Bus, stopped from D-Bus ---
problem=""
answer=$(action StartScreenRecording 2>&1)
if [[ "$answer" != "()" ]]; then
    problem="StartScreenRecording answered: $answer"
elif ! poll 100 movies_written 1; then
    problem="no screen.mov within 10 s"
else
    shoot recording-1-recording
    poll 50 grep -q "^Inhibit" "$root/screensaver.log" || problem="the screen saver was not held"
    # A click before the recording runs is not part of it.
    poll 100 runs "$(sessions | head -n 1)" || problem="$problem; the recording never ran"
    # On the window that takes presses.
    xdotool mousemove 1000 700 click 1
    # Two circles of 75 moves each, some 30 moves a second, as a script draws them (xdotool
    # warps the pointer: no device reports those moves).
    circle=$(awk 'BEGIN { for (i = 1; i <= 150; i++) {
        a = i * 2 * 3.14159265 / 75
        printf "mousemove %d %d sleep 0.03 ", 960 + 250 * cos(a), 540 + 250 * sin(a) } }')
    # shellcheck disable=SC2086
    xdotool $circle
    # The recording's length: its movie on disk holds more than 1.6 s of pictures.
    poll 300 movie_longer_than "$(sessions | head -n 1)/screen.mov" 1.6 ||
        problem="$problem; the movie never grew past 1.6 s"
    answer=$(action StopScreenRecording 2>&1)
    [[ "$answer" == "()" ]] || problem="StopScreenRecording answered: $answer"
    folder=$(sessions | head -n 1)
    poll 100 test -f "$folder/capture.json" || problem="$problem; no capture.json 10 s after the stop"
    poll 100 in_history "$folder" || problem="$problem; no history row"
    shoot recording-2-card
    poll 50 grep -q "^UnInhibit" "$root/screensaver.log" || problem="$problem; the screen saver was not released"
    [[ "$(session_count)" == 1 ]] || problem="$problem; $(session_count) session folders"
    [[ "$(basename "$folder")" =~ ^Kestrelcapture_[0-9]{4}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}-[0-9]{2}_[0-9A-Fa-f]{6}\.zephyrsnaprec$ ]] ||
        problem="$problem; folder named $(basename "$folder")"
    # Nearly every move of the circle is a travel sample (the pointer otherwise rests, leaving
    # one sample a second).
    travel=$(python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["travel"]))' \
        "$folder/input.json" 2>/dev/null)
    ((${travel:-0} >= 100)) || problem="$problem; ${travel:-no} travel samples in input.json for 150 moves"
    # The click is released, though another window held the pointer until then, and the circle
    # after it is travel with no button held.
    clicked=$(python3 -c 'import json, sys
capture = json.load(open(sys.argv[1]))
ups = [p["time"] for p in capture["presses"] if p["phase"] == "up"]
after = [t for t in capture["travel"] if ups and t["time"] > ups[0]]
print(len(ups), sum(t.get("kind") == "drag" for t in after))' "$folder/input.json" 2>/dev/null)
    [[ "$clicked" == "1 0" ]] ||
        problem="$problem; releases, and drag samples after the first, in input.json: ${clicked:-none}"
    for made in "$root/data/Zephyrsnap" "$recordings" "$folder" "$folder/screen.mov" "$folder/input.json" \
        "$folder/capture.json"; do
        mode=$(stat -c %a "$made" 2>/dev/null)
        [[ "$mode" == 700 || "$mode" == 600 ]] || problem="$problem; $(basename "$made") is ${mode:-missing}"
    done
    checked=$(manifest_problems "$folder" 1920 1080 1.5)
    [[ -z "$checked" ]] || problem="$problem; $checked"
    seconds=$(movie_seconds "$folder/screen.mov")
    duration=$(sed -n 's/.*"duration":\([0-9.]*\).*/\1/p' "$folder/capture.json")
    # The movie lasts what the manifest says, give or take a frame.
    awk -v movie="${seconds:-0}" -v manifest="${duration:-0}" \
        'BEGIN { d = movie - manifest; exit !(movie + 0 >= 1.5 && d < 0.05 && d > -0.05) }' ||
        problem="$problem; screen.mov lasts '${seconds}' s, the manifest says '${duration}' s"
fi
report "a D-Bus recording lands in one session folder, its manifest and the history" "$problem" "$root/stderr"

# --- the retake shortcut: the take is thrown away and the same display recorded again ---
problem=""
before=$(sessions)
answer=$(action StartScreenRecording 2>&1)
if [[ "$answer" != "()" ]] || ! poll 100 movies_written 2; then
    problem="the recording didn't start: $answer"
else
    first_take=$(comm -13 <(echo "$before") <(sessions))
    # The retake shortcut is there while the recording runs.
    poll 100 runs "$first_take" || problem="the second recording never ran"
    retaken() {
        local now
        now=$(comm -13 <(echo "$before") <(sessions))
        [[ -n "$now" && "$now" != "$first_take" && ! -e "$first_take" && -f "$now/screen.mov" ]]
    }
    # The new take records once its movie holds pictures; a stop before then throws it away.
    recording_again() {
        retaken && movie_longer_than "$(comm -13 <(echo "$before") <(sessions))/screen.mov" 0.5
    }
    xdotool key shift+alt+1
    poll 300 recording_again || problem="Shift+Alt+1 left: $(comm -13 <(echo "$before") <(sessions) | xargs -n1 basename)"
    answer=$(action StopScreenRecording 2>&1)
    second_take=$(comm -13 <(echo "$before") <(sessions))
    poll 100 in_history "$second_take" || problem="$problem; the second take is not in the history"
    (($(comm -13 <(echo "$before") <(sessions) | grep -c .) == 1)) || problem="$problem; not one new folder"
fi
report "the retake shortcut records the same source again and leaves one folder" "$problem" "$root/stderr"

# --- SIGTERM while recording: saved, then the program ends ---
problem=""
answer=$(action StartScreenRecording 2>&1)
if [[ "$answer" != "()" ]] || ! poll 100 movies_written 3; then
    problem="the second recording didn't start: $answer"
else
    poll 300 movie_longer_than "$(sessions | tail -n 1)/screen.mov" 0.9 ||
        problem="the movie never grew past 0.9 s"
    kill -s TERM "$pid"
    poll 100 gone "$pid" || problem="still running 10 s after SIGTERM"
    wait "$pid" 2>/dev/null
    pid=""
    saved=""
    for candidate in $(sessions); do
        [[ -f "$candidate/capture.json" ]] && in_history "$candidate" && saved="$saved $candidate"
    done
    (($(wc -w <<<"$saved") == 3)) || problem="$problem; saved and listed:$saved"
fi
report "SIGTERM while recording saves the recording before the program ends" "$problem" "$root/stderr"

# --- SIGKILL while recording, with the microphone and a tone: the next launch recovers it ---
problem=""
set_setting recordingMicrophoneDeviceID testmic
ffmpeg -nostdin -v error -f lavfi -i "sine=frequency=440:duration=60" "$root/tone.wav" ||
    problem="no tone to play"
paplay "$root/tone.wav" &
tone_pid=$!
launch || problem="$problem; the program didn't come back"
answer=$(action StartScreenRecording 2>&1)
if [[ -n "$problem" || "$answer" != "()" ]] || ! poll 100 movies_written 4; then
    problem="$problem; the third recording didn't start: $answer"
else
    newest=$(ls -td "$recordings"/*.zephyrsnaprec | head -n 1)
    poll 100 runs "$newest" || problem="the recording never ran"
    # The pointer travels left to right across the screen and again, a step each time it is
    # looked for; what the pointer did so far is on disk within a few seconds, a fragment of the
    # movie too.
    step=0
    travelled() {
        python3 -c 'import json, sys
travel = json.load(open(sys.argv[1]))["travel"]
xs = [t["x"] for t in travel]
sys.exit(0 if len(travel) >= 30 and min(xs) < 0.3 and max(xs) > 0.6 else 1)' "$newest/input.json" 2>/dev/null
    }
    move_on_and_look() {
        xdotool mousemove $((300 + step % 60 * 20)) 540
        step=$((step + 1))
        ((step >= 60)) && travelled
    }
    poll 300 move_on_and_look || problem="$problem; input.json never held the pointer's path"
    poll 300 movie_longer_than "$newest/screen.mov" 0.5 || problem="$problem; no fragment of the movie on disk"
    kill -s KILL "$pid"
    wait "$pid" 2>/dev/null
    pid=""
    started=$(python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))
print(m["createdAt"], m["includesSystemAudio"], m["includesMicrophone"], m["duration"])' "$newest/capture.json" 2>/dev/null)
    [[ "${started#* }" == "True True 0" ]] ||
        problem="$problem; capture.json after the kill: '${started:-unreadable}' (both sounds and no length wanted)"
    travelled || problem="$problem; input.json lost the pointer's path at the kill"
    in_history "$newest" && problem="$problem; listed before the relaunch"
    launch || problem="$problem; the relaunch didn't answer"
    poll 200 in_history "$newest" || problem="$problem; not recovered into the history"
    shoot recording-3-recovered
    recovered() {
        python3 -c 'import json, sys
m = json.load(open(sys.argv[1]))
sys.exit(0 if m["duration"] > 0 else 1)' "$newest/capture.json" 2>/dev/null
    }
    poll 100 recovered || problem="$problem; no manifest with a length written by the recovery"
    checked=$(python3 - "$newest" "${started%% *}" <<'PYTHON'
import json, sys
folder, createdAt = sys.argv[1], sys.argv[2]
m = json.load(open(folder + "/capture.json"))
problems = []
if m.get("createdAt") != createdAt: problems.append("createdAt %r, the recording began %r" % (m.get("createdAt"), createdAt))
if m.get("includesSystemAudio") is not True or m.get("includesMicrophone") is not True:
    problems.append("sounds %r %r" % (m.get("includesSystemAudio"), m.get("includesMicrophone")))
if m.get("pointerSynthesized") is not True: problems.append("pointerSynthesized %r" % m.get("pointerSynthesized"))
print("; ".join(problems))
PYTHON
)
    [[ -z "$checked" ]] || problem="$problem; the recovered capture.json: $checked"
    travelled || problem="$problem; the recovery lost input.json"
    tracks=$(ffprobe -v error -show_entries stream=codec_type,channels -of csv=p=0 "$newest/screen.mov" 2>/dev/null | sort | tr '\n' ' ')
    [[ "$tracks" == "audio,1 audio,2 video " ]] || problem="$problem; screen.mov holds: $tracks"
    # The picture starts at once; the tone joins where the sound server first gave it (an idle
    # null sink holds its first buffer back for up to two seconds) and is heard from there to
    # the movie's end without a gap.
    heard=$(ffmpeg -nostdin -v error -i "$newest/screen.mov" -map 0:a:0 -ac 1 -ar 48000 -f s16le - 2>/dev/null |
        python3 -c 'import array, sys
samples = array.array("h", sys.stdin.buffer.read())
step = 12000  # a quarter of a second
sounding = [sum(1 for s in samples[i:i + step] if abs(s) > 300) > step // 2
            for i in range(0, len(samples) - step + 1, step)]
first = sounding.index(True) if True in sounding else None
if first is None: print("never heard")
elif first * 0.25 > 2.25: print("first heard %.2f s in" % (first * 0.25))
elif not all(sounding[first:-1]): print("silent again %.2f s in" % ((first + sounding[first:].index(False)) * 0.25), "".join("#" if s else "." for s in sounding))')
    [[ -z "$heard" ]] || problem="$problem; the system sound in the movie: $heard"
    [[ -e "$newest/.reserved-space" ]] && problem="$problem; the space held for the stop is still there"
fi
kill "$tone_pid" 2>/dev/null
report "a recording cut by SIGKILL keeps its pointer and sounds and is recovered at the next launch" "$problem" "$root/stderr"

# --- the camera: the bubble while the recording is set up, its own movie while recording ---
problem=""
quit_program
set_setting recordingCameraDeviceID test-pattern
bubble_shown() { xdotool search --onlyvisible --name '^Camera$' >/dev/null 2>&1; }
overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }
before=$(sessions)
launch || problem="$problem; the program didn't come back"
if [[ -z "$problem" ]] && ! poll 100 key_grabbed 8 1; then
    problem="the capture shortcut was not grabbed"
fi
if [[ -z "$problem" ]]; then
    xdotool key alt+1
    poll 100 overlay_shown || problem="Alt+1 didn't open the capture overlay"
    poll 100 keyboard_taken || problem="$problem; the capture overlay never took the keyboard"
fi
if [[ -z "$problem" ]]; then
    xdotool mousemove 300 200 mousedown 1 mousemove 700 450 mousemove 1100 700 mouseup 1
    xdotool key r
    poll 100 bubble_shown || problem="no camera bubble in the record setup step"
    shoot camera-1-setup
    xdotool key Return
    new_movie() {
        local folder
        folder=$(comm -13 <(echo "$before") <(sessions) | head -n 1)
        [[ -n "$folder" && -f "$folder/screen.mov" ]]
    }
    poll 150 new_movie || problem="$problem; the area recording didn't start"
    folder=$(comm -13 <(echo "$before") <(sessions) | head -n 1)
    [[ -n "$folder" ]] || folder="$root/no-session"
    # Hidden before the screen's first picture was taken.
    bubble_shown && problem="$problem; the bubble shows over the recorded area"
    shoot camera-2-recording
    poll 300 movie_longer_than "$folder/camera.mov" 1.6 || problem="$problem; camera.mov never grew past 1.6 s"
    answer=$(action StopScreenRecording 2>&1)
    [[ "$answer" == "()" ]] || problem="$problem; StopScreenRecording answered: $answer"
    # capture.json is there from the start; the stop writes it again with the length and the
    # camera, once the movies are closed.
    finished_manifest() {
        python3 -c 'import json, sys; sys.exit(0 if json.load(open(sys.argv[1])).get("duration", 0) > 0 else 1)' \
            "$folder/capture.json" 2>/dev/null
    }
    poll 100 finished_manifest || problem="$problem; no finished capture.json 10 s after the stop"
    codec=$(ffprobe -v error -select_streams v:0 -show_entries stream=codec_name,width,height \
        -of csv=p=0 "$folder/camera.mov" 2>/dev/null)
    [[ "$codec" == "h264,1280,720" ]] || problem="$problem; camera.mov is '$codec'"
    [[ "$(stat -c %a "$folder/camera.mov" 2>/dev/null)" == 600 ]] ||
        problem="$problem; camera.mov is $(stat -c %a "$folder/camera.mov" 2>/dev/null) (umask 022)"
    checked=$(python3 - "$folder" <<'PYTHON'
import json, sys
manifest = json.load(open(sys.argv[1] + "/capture.json"))
problems = []
if (manifest.get("cameraWidth"), manifest.get("cameraHeight")) != (1280, 720):
    problems.append("camera size %r x %r" % (manifest.get("cameraWidth"), manifest.get("cameraHeight")))
lead = manifest.get("cameraLeadIn")
if not isinstance(lead, (int, float)) or abs(lead) > 2:
    problems.append("camera lead-in %r" % lead)
print("; ".join(problems))
PYTHON
)
    [[ -z "$checked" ]] || problem="$problem; $checked"
    # Closed before the manifest was written.
    bubble_shown && problem="$problem; the bubble stayed after the recording"
fi
report "the camera bubble during set-up, and camera.mov beside an area recording" "$problem" "$root/stderr"

problem=""
quit_program
report "ends cleanly" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

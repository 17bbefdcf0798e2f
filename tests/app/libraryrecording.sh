#!/usr/bin/env bash
# Usage: libraryrecording.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The Library during a recording, on the real program with a private session bus and sound
# server: StartScreenRecording records the display; a finished recording is put into the
# Recordings folder meanwhile; the Library opened with "kestrelcapture://library" then lists
# that one and no card for the recording in progress, whose folder and "screen.mov" exist all
# along. Once the recording stops, both are listed.
# Set KC_SHOTS to a folder to keep pictures of the Library.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "the Library opened during a recording lists no card for it" "the Library during a recording"
}

desktop_script_start xdotool import convert icewm icewmbg gdbus dbus-launch pulseaudio pactl ffmpeg tesseract

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
private_sound_server no-microphone || finish
recordings="$root/data/Zephyrsnap/Recordings"
mkdir -p "$history_folder"

action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}
on_bus() {
    gdbus introspect --session --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
        >/dev/null 2>&1
}
# The running program takes a later start's URL.
open_url() {
    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" timeout 10 "$binary" "$1" >/dev/null 2>&1
}
# The number the Library's sidebar shows beside "Recordings" (nothing while it is 0): the
# sidebar enlarged and made black and white, for its faint counts, and read as sparse text.
recordings_count() {
    import -window root -crop "250x180+$((lx + 10))+$((ly + 60))" +repage "$root/sidebar.png" 2>/dev/null || return 1
    convert "$root/sidebar.png" -colorspace gray -resize 300% -threshold 80% "$root/sidebar-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/sidebar-big.png" - --psm 6 2>/dev/null |
        awk '/Recordings/ { for (i = 1; i <= NF; i++) if ($i ~ /^[0-9]+$/) { print $i; exit } }'
}

# --- the program, its Library empty ------------------------------------------------------------
start_program_in_root || finish
poll 100 on_bus || { problem="the program never answered on the bus"; finish; }
open_library || finish
empty_grid=$(grid_sum)

# --- a recording, and a finished one beside it -------------------------------------------------
start_live_recording || finish

finished="$recordings/Kestrelcapture_2025-03-05-14-07-09_AAAAAA.zephyrsnaprec"
mkdir -p "$finished"
ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=size=640x400:rate=30:duration=1" -c:v libx264 \
    -preset ultrafast -pix_fmt yuv420p "$finished/screen.mov" || { problem="the finished recording could not be made"; finish; }
cat >"$finished/capture.json" <<'JSON'
{"version":1,"createdAt":"2025-03-05T13:07:09Z","duration":1,"pixelWidth":640,"pixelHeight":400,
 "pixelScale":1,"includesSystemAudio":false,"includesMicrophone":false}
JSON

# --- the Library during the recording: the finished one only ------------------------------------
open_url "kestrelcapture://library" || { problem="the running program didn't take kestrelcapture://library"; finish; }
poll 100 library_window >/dev/null || { problem="the Library did not come up"; finish; }
a_card() { [[ "$(grid_sum)" != "$empty_grid" ]]; }
poll 100 a_card || { problem="the Library shows no card for the finished recording"; finish; }
steady_reset
poll 100 steady_for 600 grid_sum || true
shoot library-during-recording
count_is() { [[ "$(recordings_count)" == "$1" ]]; }
poll 150 count_is 1 || { problem="during the recording the sidebar counts $(recordings_count) recordings, not 1"; finish; }
[[ -d "$live" ]] || { problem="the folder being recorded is gone"; finish; }

# --- stopped: both are listed ------------------------------------------------------------------
answer=$(action StopScreenRecording 2>&1)
[[ "$answer" == "()" ]] || { problem="StopScreenRecording answered: $answer"; finish; }
poll 300 test -f "$live/capture.json" || { problem="no capture.json 30 s after the stop"; finish; }
open_url "kestrelcapture://library"
poll 300 count_is 2 || { problem="after the stop the sidebar counts $(recordings_count) recordings, not 2"; finish; }
shoot library-after-recording

stop_program
finish

#!/usr/bin/env bash
# Usage: firstrunpill.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A recording started on a first launch, while the first-run notice is up: the notice gives way
# and the recording pill shows at the top of the screen, so the way to stop is in sight.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "a recording started on a first launch shows its pill in place of the first-run notice" \
        "the first-run recording's pill"
}

desktop_script_start xdotool xprop convert import icewm icewmbg python3 gdbus dbus-launch tesseract

editor_desktop || finish
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
# No sound server here: the recording takes the picture alone. The finished recording is saved
# beside its card.
mkdir -p "$root/config/kestrelcapture"
echo '{"recordingSystemAudio":false,"afterCapture.recording":"saveToFolder"}' >"$root/config/kestrelcapture/settings.json"

# The notice's title, read off the top of the screen.
top_text() {
    import -window root -crop 900x260+510+0 +repage "$root/top.png" 2>/dev/null || return 1
    convert "$root/top.png" -colorspace gray -negate -resize 200% "$root/top-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/top-big.png" - --psm 11 2>/dev/null | tr '\n' ' '
}
notice_shown() { [[ "$(top_text)" == *"lives up"* ]]; }
# The pill: black across the middle of the screen's top edge, where the backdrop is red.
pill_shown() {
    import -window root -crop 200x24+860+2 +repage "$root/pill.png" 2>/dev/null || return 1
    awk -v mean="$(convert "$root/pill.png" -colorspace gray -format '%[fx:mean]' info: 2>/dev/null)" \
        'BEGIN { exit !(mean + 0 < 0.12) }'
}

start_program_in_root || finish
poll 150 notice_shown || { problem="a first launch showed no first-run notice (the top read: $(top_text))"; finish; }
shoot 1-first-run-notice

gdbus call --session --timeout 30 --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
    --method com.quorvian.kestrelcapture.StartScreenRecording >"$root/answer" 2>&1 ||
    { problem="StartScreenRecording failed: $(cat "$root/answer")"; finish; }
recording_pill() { ! notice_shown && pill_shown; }
poll 100 recording_pill || { problem="the recording runs but the pill never showed (the top read: $(top_text))"; shoot 2-no-pill; finish; }
shoot 2-recording-pill

gdbus call --session --timeout 30 --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
    --method com.quorvian.kestrelcapture.StopScreenRecording >"$root/answer" 2>&1 ||
    problem="StopScreenRecording failed: $(cat "$root/answer")"

finish

#!/usr/bin/env bash
# Usage: diskfull.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The program's data folder on a small disk of its own (a tmpfs in a mount namespace of this
# script's own), under icewm with a private session bus and sound server:
#  1. a recording that fills the disk stops by itself with one alert, which says the disk is
#     full and that everything captured was saved; the movie plays to its end
#     without a damaged part and lasts what its manifest says; "input.json" holds the pointer,
#     "capture.json" its start time and length, the history its row; nothing else is left, and
#     the recording opens in the Studio;
#  2. a recording finished while the history index can't be written still opens in the Studio
#     as the after-recording setting says, and a notice says it is not in History and where it
#     is kept;
#  3. a screenshot taken while the index can't be written is kept in "Kept Captures", and what
#     the after-capture setting asks (the picture on the clipboard and its card) is done to the
#     kept copy, with a notice that it is not in History.
# Set KC_SHOTS to a folder to keep pictures of the alert, the Studio, the notices and the card.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The small disk is seen by this script and what it starts alone.
own_mount_namespace "$0" "$@"

binary=$1
passed=0
failed=0

finish() {
    report "a full disk while recording" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl python3 convert compare ffmpeg \
    ffprobe icewm icewmbg animate tesseract mount xclip
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
private_sound_server no-microphone || finish

# The data folder on a disk of 96 MB.
mount -t tmpfs -o size=96m,mode=0700 kc-small-disk "$root/data" ||
    { problem="no small disk could be mounted"; finish; }
trap 'umount -l "$root/data" 2>/dev/null; desktop_script_cleanup' EXIT
recordings="$root/data/Zephyrsnap/Recordings"
history_index="$root/data/Zephyrsnap/history.json"

# A screen that changes everywhere all the time, so the movie fills the disk in seconds.
convert -size 960x540 xc: +noise Random xc: +noise Random xc: +noise Random -set delay 3 -loop 0 \
    "$root/noise.gif" || { problem="no changing picture"; finish; }
animate -geometry +200+150 "$root/noise.gif" &
helpers+=("$!")
poll 100 xdotool search --onlyvisible --name 'noise' >/dev/null 2>&1 || { problem="the changing picture never showed"; finish; }

# The desktop before anything of the program shows: where a card goes, it shows the backdrop.
import -window root "$root/desktop.png"
start_program_in_root DBUS_SESSION_BUS_ADDRESS="$DBUS_SESSION_BUS_ADDRESS" --background || finish
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
session() { ls -td "$recordings"/*.zephyrsnaprec 2>/dev/null | head -n 1 | grep .; }
alert_shown() { message_box; }

# --- 1. the disk fills up while recording ---
problem=""
# All but 30 MB of the disk taken by something else: room for a few fragments of the movie.
fallocate -l $((66 * 1024 * 1024)) "$root/data/other-files" || problem="the disk couldn't be filled"
automation_action StartScreenRecording >/dev/null 2>&1 || problem="$problem; StartScreenRecording failed"
poll 100 session >/dev/null || problem="$problem; the recording didn't start"
folder=$(session)
folder=${folder:-$root/none}
poll 100 test -f "$folder/capture.json" || problem="$problem; no capture.json as the recording started"
ours_before=$(our_window_ids)
# The pointer moves meanwhile, for "input.json".
xdotool mousemove 400 400 mousemove 800 500 mousemove 1200 600
if ! poll 600 alert_shown >/dev/null; then
    problem="$problem; no alert as the disk filled"
else
    shoot diskfull-1-alert
    alert=$(alert_shown)
    eval "$(xdotool getwindowgeometry --shell "$alert")"
    # Its words, read on the screen (dark on light), its lines joined by spaces.
    import -window root -crop "${WIDTH}x${HEIGHT}+$X+$Y" +repage -colorspace gray -resize 200% "$root/alert.png"
    said=$(OMP_THREAD_LIMIT=1 tesseract "$root/alert.png" - --psm 6 2>/dev/null | tr '\n' ' ' | tr -s ' ')
    [[ "$said" == *"Recording stopped"*"The disk is full"*"Everything captured"*"saved."* ]] ||
        problem="$problem; the alert says: $said"
    [[ "$said" == *"couldn"*"be written"* || "$said" == *"could not be saved"* ]] &&
        problem="$problem; the alert says something was lost: $said"
    xdotool windowactivate --sync "$alert" key Return 2>/dev/null
    alert_gone() { ! alert_shown >/dev/null; }
    poll 100 alert_gone || problem="$problem; the alert stayed after Return"
fi
in_history() { grep -q "$(basename "$folder")" "$history_index" 2>/dev/null; }
poll 100 in_history || problem="$problem; no history row"
# Then it opens in the Studio, as a finished recording does.
studio_window() { xdotool search --onlyvisible --name '^Recording · ' 2>/dev/null | head -1 | grep .; }
if poll 200 studio_window >/dev/null; then
    shoot diskfull-2-studio
    xdotool windowactivate --sync "$(studio_window)" key alt+F4 2>/dev/null
    poll 100 bash -c "! xdotool search --onlyvisible --name '^Recording · ' >/dev/null 2>&1" ||
        problem="$problem; the Studio stayed open"
else
    problem="$problem; the recording didn't open in the Studio"
fi
checked=$(python3 - "$folder" <<'PYTHON'
import json, os, subprocess, sys
folder = sys.argv[1]
problems = []
try:
    manifest = json.load(open(folder + "/capture.json"))
except Exception as error:
    manifest = {}
    problems.append("capture.json: %s" % error)
try:
    travel = json.load(open(folder + "/input.json"))["travel"]
    if not travel: problems.append("no travel in input.json")
except Exception as error:
    problems.append("input.json: %s" % error)
# Every packet read and decoded: a cut-off part shows as "partial file" or a damaged picture.
decoded = subprocess.run(["ffprobe", "-v", "error", "-count_frames", "-show_entries", "stream=nb_read_frames",
                          "-of", "csv=p=0", folder + "/screen.mov"], capture_output=True, text=True).stderr.strip()
if decoded: problems.append("screen.mov decodes with: " + decoded.splitlines()[0])
probed = subprocess.run(["ffprobe", "-v", "error", "-show_entries", "format=duration", "-of", "csv=p=0",
                         folder + "/screen.mov"], capture_output=True, text=True).stdout.strip()
seconds = float(probed or 0)
if seconds < 1: problems.append("screen.mov lasts %r s" % probed)
if abs(manifest.get("duration", -9) - seconds) > 0.2:
    problems.append("the manifest says %r s, the movie lasts %r s" % (manifest.get("duration"), seconds))
if not manifest.get("createdAt"): problems.append("no start time")
# The Studio's own files come as it opens the recording.
left = sorted(set(os.listdir(folder)) - {"screen.mov", "capture.json", "input.json", "project.json", "edit.draft.json"})
if left: problems.append("also left: %s" % left)
print("; ".join(problems))
PYTHON
)
[[ -z "$checked" ]] || problem="$problem; $checked"
report "a recording that fills the disk is kept whole, and one alert says the footage was saved" "$problem" "$root/stderr"

# --- 2. the history index can't be written ---
problem=""
rm -f "$root/data/other-files"
# A folder where the index goes: the next write of it fails.
mv "$history_index" "$root/data/history.json.kept"
mkdir "$history_index"
automation_action StartScreenRecording >/dev/null 2>&1 || problem="StartScreenRecording failed"
second() { [[ "$(session)" != "$folder" ]]; }
poll 100 second || problem="$problem; the second recording didn't start"
poll 300 movie_longer_than "$(session)/screen.mov" 1.5 || problem="$problem; the movie never grew past 1.5 s"
automation_action StopScreenRecording >/dev/null 2>&1
notice_says() { notice_text | grep -q "not saved to History"; }
poll 100 notice_says || problem="$problem; no notice that it is not in History: $(notice_text)"
shoot diskfull-3-notice
poll 200 studio_window >/dev/null || problem="$problem; the recording didn't open in the Studio"
report "a recording whose history row can't be written opens all the same, with a notice" "$problem" "$root/stderr"

# --- 3. a screenshot the history can't take ---
problem=""
# The index is still a folder. The Studio goes first, so the card's corner shows the desktop.
if studio_window >/dev/null; then
    xdotool windowactivate --sync "$(studio_window)" key alt+F4 2>/dev/null
    poll 100 bash -c "! xdotool search --onlyvisible --name '^Recording · ' >/dev/null 2>&1" ||
        problem="the Studio stayed open"
fi
# The recordings' cards go by themselves after a while.
cp "$root/desktop.png" "$root/before.png"
poll 300 card_folded || problem="$problem; the recordings' cards stayed"
answer=$(automation_action TakeFullScreenScreenshot 2>&1)
[[ "$answer" == *"Error.captureNotSaved"* ]] || problem="$problem; TakeFullScreenScreenshot answered: $answer"
kept=$(compgen -G "$root/data/Zephyrsnap/Kept Captures/*.png" | head -n 1)
[[ -n "$kept" ]] || problem="$problem; nothing in Kept Captures"
clipboard_has_picture() { xclip -selection clipboard -t TARGETS -o 2>/dev/null | grep -q '^image/png$'; }
poll 100 clipboard_has_picture || problem="$problem; the picture isn't on the clipboard"
poll 100 card_visible || problem="$problem; no card shows"
screenshot_notice() { notice_text | grep -q "Screenshot not saved to History"; }
poll 100 screenshot_notice || problem="$problem; no notice that the screenshot is not in History: $(notice_text)"
shoot diskfull-4-card
report "a screenshot the history can't take is kept, copied and shown as a card" "$problem" "$root/stderr"

stop_program
echo "$passed passed, $failed failed"
((failed == 0))

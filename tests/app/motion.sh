#!/usr/bin/env bash
# Usage: motion.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# Motion mode on the real program, under icewm with a private sound server: a generated
# screenshot in History opens from the Library in the editor; Ctrl+Shift+M turns it to Motion,
# where the film is planned (its Motion is stored) and plays; Space pauses it; a click on the
# scrubber moves the still frame; the built-in song "Sunrise" plays through the speakers; Ctrl+E
# shows the export card and then the "Video saved" notice; "<name>.mp4" (H.264 and AAC, as long
# as the planned film) lands in the export folder and a Motion video in History; opened again,
# the same Motion comes back. The movie carries its poster, and the Library names it "report".
# A damaged Motion file is kept aside and the notch says so when the picture is opened again.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() {
    report_and_exit "Motion mode: planned, played, paused, scrubbed, with music, exported with its poster, reopened, a damaged Motion kept aside" "Motion mode"
}

desktop_script_start xdotool xprop convert compare import icewm icewmbg python3 ffprobe tesseract \
    pulseaudio pactl parec od

editor_desktop || finish
private_sound_server || finish
export_folder="$home/Pictures/Kestrel Capture"
motion_folder="$root/data/Zephyrsnap/Motion"

# --- the screenshot in History ----------------------------------------------------------------
mkdir -p "$history_folder"
convert -size 1200x750 gradient:'#f4f6fb'-'#dde3ee' \
    -fill '#1d1d1f' -pointsize 64 -annotate +80+140 "Quarterly report" \
    -fill '#6e6e73' -pointsize 28 -annotate +80+200 "Revenue, costs and the year ahead" \
    -fill '#007aff' -draw "roundrectangle 80,280 560,640 24,24" \
    -fill '#ff9500' -draw "roundrectangle 640,280 1120,460 24,24" \
    -fill '#34c759' -draw "roundrectangle 640,490 1120,640 24,24" \
    "$history_folder/report.png" || { problem="the screenshot could not be made"; finish; }
cat >"$root/data/Zephyrsnap/history.json" <<'JSON'
[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3311","createdAt":762872900,"updatedAt":762872900,"fileName":"report.png","pixelWidth":1200,"pixelHeight":750,"kind":"image"}]
JSON

# --- the program ------------------------------------------------------------------------------
start_program_in_root KC_MOTION_TIMING=1 || finish
open_library || finish
# The first card of the grid (newest first), and the second.
first_card=("$((lx + 346))" "$((ly + 161))")
second_card=("$((lx + 590))" "$((ly + 161))")
shoot 1-library

editor_window() { xdotool search --onlyvisible --name '^report' 2>/dev/null | head -1; }
# Opens the screenshot's card ($1 $2) in the editor and turns it to Motion; sets $editor and the
# window's geometry ($ex $ey $ew $eh).
open_in_motion() {
    xdotool mousemove "$1" "$2" click --repeat 2 --delay 80 1
    poll 100 editor_window >/dev/null || { problem="double-clicking the card opened no editor"; return 1; }
    editor=$(editor_window)
    xdotool windowactivate --sync "$editor" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$editor")"
    ex=$X ey=$Y ew=$WIDTH eh=$HEIGHT
    # The picture must be in before the mode can change.
    canvas_sum() { import -window root -crop 400x300+$((ex + 200))+$((ey + 200)) png:- 2>/dev/null | md5sum; }
    steady_reset
    poll 100 steady_for 400 canvas_sum || true
    xdotool key ctrl+shift+m
}

# The canvas's middle, where the film shows.
film_sum() { import -window root -crop 500x340+$((ex + 150))+$((ey + 170)) png:- 2>/dev/null | md5sum; }
# True once the film has shown $1 different pictures since `film_reset`.
declare -A pictures=()
film_reset() { pictures=(); }
film_moving() {
    pictures[$(film_sum)]=1
    ((${#pictures[@]} >= $1))
}
# The words on the window's band $1 (top, from the window's top) $2 (height) read by OCR.
window_words() {
    import -window root -crop "${ew}x$2+${ex}+$((ey + $1))" +repage "$root/band.png" 2>/dev/null || return 1
    convert "$root/band.png" -colorspace gray -resize 300% "$root/band-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/band-big.png" - --psm 11 2>/dev/null | tr '\n' ' '
}

# Prints "x y", the screen point at the middle of the word $1 that OCR reads in the window's
# rectangle $2 $3 $4 $5 (left, top, width, height from the window's corner).
word_in_window() {
    local word=$1 left=$((ex + $2)) top=$((ey + $3))
    import -window root -crop "$4x$5+$left+$top" +repage "$root/word.png" 2>/dev/null || return 1
    convert "$root/word.png" -colorspace gray -resize 300% "$root/word-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/word-big.png" - --psm 11 tsv 2>/dev/null |
        awk -F'\t' -v w="$word" -v left="$left" -v top="$top" '
        NR > 1 && $12 == w { printf "%d %d\n", left + ($7 + $9 / 2) / 3, top + ($8 + $10 / 2) / 3; found = 1; exit }
        END { exit !found }'
}
click_in_window() {
    local at
    at=$(word_in_window "$@") || return 1
    xdotool mousemove ${at% *} ${at#* } click 1
}

open_in_motion "${first_card[@]}" || finish
stored() { compgen -G "$motion_folder/*.json" | head -1; }
poll 300 stored >/dev/null || { problem="turned to Motion, no Motion was planned and stored"; finish; }
film_reset
poll 100 film_moving 3 || { problem="the planned film doesn't play (${#pictures[@]} pictures)"; finish; }

# Space pauses: the picture holds still.
xdotool key space
steady_reset
poll 50 steady_for 600 film_sum || { problem="Space didn't pause the film"; finish; }
paused=$steady_output
shoot 2-paused

# A click on the scrubber, a third of the way along: the playhead moves there and stays.
# The scrubber's played part is the only accent blue on the canvas bar: its left end is the
# scrubber's (it is 150 wide).
scrubber_start() {
    local left=$ex top=$((ey + 40)) width=$((ew - 320)) height=100
    import -window root -crop "${width}x${height}+${left}+${top}" +repage -depth 8 rgb:- 2>/dev/null |
        python3 -c '
import sys
width, left, top = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
data = sys.stdin.buffer.read()
hits = [(i // 3 % width, i // 3 // width) for i in range(0, len(data) - 2, 3)
        if abs(data[i] - 0) < 40 and abs(data[i + 1] - 122) < 40 and data[i + 2] > 215]
if not hits: sys.exit(1)
x = min(h[0] for h in hits)
ys = sorted(h[1] for h in hits if h[0] == x)
print(left + x, top + ys[len(ys) // 2])' "$width" "$left" "$top"
}
scrub_at=$(poll 30 scrubber_start) || { problem="no scrubber on the canvas bar"; finish; }
xdotool mousemove $((${scrub_at% *} + 50)) "${scrub_at#* }" click 1
moved() { [[ "$(film_sum)" != "$paused" ]]; }
poll 50 moved || { problem="a click on the scrubber left the picture where it was"; finish; }
steady_reset
poll 50 steady_for 600 film_sum || { problem="the film plays on after a scrub"; finish; }
shoot 3-scrubbed

# The song "Sunrise" from the Music page plays the film with its sound.
# The rail's tabs lie left of the inspector's page, at the window's right.
poll 30 click_in_window Music $((ew - 420)) 40 140 $((eh - 80)) || { problem="no Music tab in the inspector"; finish; }
poll 50 word_in_window Sunrise $((ew - 320)) 40 320 $((eh - 80)) >/dev/null || { problem="the Music page shows no Sunrise"; finish; }
parec -d speakers.monitor --format=s16le --channels=1 --rate=48000 --raw --latency-msec=20 >"$root/heard.raw" &
recorder=$!
helpers+=("$recorder")
recording() { pactl list source-outputs short 2>/dev/null | grep -q protocol-native; }
poll 100 recording || { problem="the speakers' recording never started"; finish; }
click_in_window Sunrise $((ew - 320)) 40 320 $((eh - 80)) || { problem="Sunrise could not be clicked"; finish; }
heard=0
checked=0
heard_a_while() { heard_at_least "$root/heard.raw" 24000; }  # half a second of sound
poll 200 heard_a_while || { shoot music-unheard; problem="the speakers heard $heard sounding samples of Sunrise"; finish; }
kill "$recorder" 2>/dev/null
film_reset
poll 100 film_moving 3 || { problem="choosing Sunrise didn't play the film"; finish; }
xdotool key space
steady_reset
poll 50 steady_for 600 film_sum || { problem="Space didn't pause the film with music"; finish; }
shoot 4-music

# Ctrl+E: the export card over the canvas, then the notice; the movie and its History item.
notch_strip() { import -window root png:- 2>/dev/null | convert - -crop 480x90+720+0 +repage "$1"; }
notch_strip "$root/notch-before.png"
notice_shown() {
    notch_strip "$root/notch-now.png" || return 1
    local changed
    changed=$(compare -metric AE -fuzz 5% "$root/notch-now.png" "$root/notch-before.png" null: 2>&1)
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 2000))
}
xdotool key ctrl+e
card_shown() { [[ "$(window_words 150 $((eh - 300)))" == *Exporting* ]]; }
poll 100 card_shown || { problem="Ctrl+E showed no export card"; finish; }
shoot 5-exporting
movie="$export_folder/report.mp4"
saved_movie() { [[ -s "$movie" ]]; }
poll 3000 saved_movie || { problem="no report.mp4 in the export folder"; finish; }
poll 100 notice_shown || { problem="the notch showed no notice after the export"; finish; }
[[ "$(word_at saved 0 100 >/dev/null && echo yes)" == yes ]] || { problem="the notice doesn't read \"Video saved\""; finish; }
shoot 6-saved
card_gone() { [[ "$(window_words 150 $((eh - 300)))" != *Exporting* ]]; }
poll 100 card_gone || { problem="the export card stayed after the export"; finish; }

# Its tracks, the cover picture apart.
streams=$(ffprobe -v error -show_entries stream=codec_name:stream_disposition=attached_pic -of csv=p=0 "$movie" |
    awk -F, '$2 == 0 { print $1 }' | sort | tr '\n' ' ')
[[ "$streams" == "aac h264 " ]] || { problem="the movie's streams are: $streams"; finish; }
# The exporter counts the plan's frames: 60 a second.
frames=$(grep -o 'frames [0-9]*/[0-9]*' "$root/stderr" | tail -1 | cut -d/ -f2)
[[ -n "$frames" ]] || { problem="the export told no frame count"; finish; }
seconds=$(movie_seconds "$movie")
awk -v s="$seconds" -v f="$frames" 'BEGIN { exit !(s - f / 60 < 0.1 && f / 60 - s < 0.1) }' ||
    { problem="the movie lasts $seconds s, the plan $frames frames"; finish; }
motion_item() {
    python3 - "$root/data/Zephyrsnap/history.json" <<'PYTHON'
import json, sys
items = json.load(open(sys.argv[1]))
sys.exit(0 if any(i.get("isMotion") and i.get("fileName", "").endswith(".mp4") for i in items) else 1)
PYTHON
}
poll 50 motion_item || { problem="History has no Motion video"; finish; }
# The movie's cover is its poster, and the Library calls it after its screenshot.
covers=$(ffprobe -v error -show_entries stream_disposition=attached_pic -of csv=p=0 "$movie" | grep -c 1)
[[ "$covers" == 1 ]] || { problem="the movie carries $covers cover pictures"; finish; }
motion_named() {
    python3 - "$root/data/Zephyrsnap/history.json" <<'PYTHON'
import json, sys
items = json.load(open(sys.argv[1]))
sys.exit(0 if any(i.get("isMotion") and i.get("displayName") == "report" for i in items) else 1)
PYTHON
}
poll 50 motion_named || { problem="the Motion video isn't named \"report\" in History"; finish; }

# Opened again, the same Motion: its stored file as it was, the song chosen, "Saved" shown.
stored_file=$(stored)
cp "$stored_file" "$root/stored-before.json"
grep -q 'music-sunrise' "$stored_file" || { problem="the stored Motion has no Sunrise"; finish; }
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+w
editor_gone() { [[ -z "$(editor_window)" ]]; }
poll 100 editor_gone || { problem="Ctrl+W left the editor open"; finish; }
xdotool windowactivate --sync "$library" 2>/dev/null
steady_reset
poll 100 steady_for 500 grid_sum || true
# The Motion video is the newest capture now: the screenshot is the second card.
open_in_motion "${second_card[@]}" || finish
saved_shown() { [[ "$(window_words 0 60)" == *Saved* ]]; }
poll 100 saved_shown || { problem="reopened in Motion, the toolbar shows no \"Saved\" (read: $(window_words 0 60))"; finish; }
poll 30 click_in_window Music $((ew - 420)) 40 140 $((eh - 80)) || { problem="no Music tab after reopening"; finish; }
shoot 7-reopened
cmp -s "$stored_file" "$root/stored-before.json" ||
    { problem="reopening changed the stored Motion: $(diff <(tr ',' '\n' <"$root/stored-before.json") <(tr ',' '\n' <"$stored_file") | head -5)"; finish; }

# A Motion file damaged on disk: opened again, the notch says it couldn't be read and where
# the old file is kept; the copy holds the damaged bytes, and a new Motion replaces the file.
xdotool windowactivate --sync "$editor" 2>/dev/null
xdotool key ctrl+w
poll 100 editor_gone || { problem="Ctrl+W left the editor open"; finish; }
printf '{ "shots": [ damaged' >"$stored_file"
cp "$stored_file" "$root/damaged.json"
xdotool windowactivate --sync "$library" 2>/dev/null
steady_reset
poll 100 steady_for 500 grid_sum || true
open_in_motion "${second_card[@]}" || finish
# The editor's toolbar lies in the notch's band beside and under the notice, and read with it
# its rows run into the notice's lines: only the notice's black plate is read, found by
# flooding its black from the top of the screen's middle.
notice_plate_text() {
    import -window root -crop 1000x140+460+0 +repage "$root/notice.png" 2>/dev/null || return 1
    local plate
    plate=$(convert "$root/notice.png" -fuzz 12% -fill magenta -draw "color 500,1 floodfill" \
        -fill black +opaque magenta -fill white -opaque magenta -format '%@' info: 2>/dev/null)
    [[ "$plate" =~ ^[1-9][0-9]*x[1-9][0-9]*\+[0-9]+\+[0-9]+$ ]] || return 1
    convert "$root/notice.png" -crop "$plate" +repage -colorspace gray -negate -resize 200% \
        "$root/notice-big.png" &&
        OMP_THREAD_LIMIT=1 tesseract "$root/notice-big.png" - --psm 6 2>/dev/null | tr '\n' ' '
}
told_unreadable() { [[ "$(notice_plate_text)" == *"kept aside"* ]]; }
poll 100 told_unreadable || { problem="no notice of the unreadable Motion (read: $(notice_plate_text))"; finish; }
shoot 8-unreadable
kept_copy() { compgen -G "$motion_folder/*-unreadable-*.json" | head -1; }
poll 50 kept_copy >/dev/null || { problem="the unreadable Motion file wasn't kept aside"; finish; }
cmp -s "$(kept_copy)" "$root/damaged.json" || { problem="the kept copy isn't the damaged file"; finish; }
replaced() { ! cmp -s "$stored_file" "$root/damaged.json"; }
poll 300 replaced || { problem="the damaged Motion file was never replaced"; finish; }

stop_program
finish

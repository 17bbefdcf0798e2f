#!/usr/bin/env bash
# Usage: private-keyring.sh bash slowupload.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop)
#
# Uploads to an endpoint on this computer that takes them slowly (tests/cloud/slow_endpoint.py),
# as a user meets a far or busy endpoint, all with real clicks:
#  1. a card's "Link": the button shows how much the endpoint has taken, never "100%" while it
#     still reads; clicked, it cancels the upload (its tooltip says so) and reads "Link" again;
#  2. "Copy link" after a screenshot, set in settings.json by hand while the program runs: the
#     "Uploading…" notice shows how far the upload got and has a "Cancel" that stops it, after
#     which the notice says "Upload cancelled";
#  3. "Quit Kestrel Capture" from the tray menu during an upload: the program ends (status 0)
#     and the endpoint sees the upload cut, rather than the program waiting for it;
#  4. the same while a recording's side files go (its movie uploaded by "Copy link" after a
#     recording, the side files' form taken very slowly), in a program started again: it ends
#     at once rather than when the form is through.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
binary=$1
finish() { report_and_exit "uploads to a slow endpoint show their progress, cancel from the card and the notice, and quit at once"; }
desktop_script_start xdotool import convert xclip secret-tool python3 tesseract icewm icewmbg gdbus pulseaudio pactl ffprobe
[[ "${KC_PRIVATE_KEYRING:-}" == "1" ]] || { problem="run through tests/support/private-keyring.sh"; finish; }
program_bus=$DBUS_SESSION_BUS_ADDRESS

endpoint="$root/endpoint"
mkdir -p "$endpoint"
python3 "$(dirname "${BASH_SOURCE[0]}")/../cloud/slow_endpoint.py" "$endpoint" 20000 >"$root/endpoint.out" 2>"$root/endpoint.err" &
helpers+=("$!")
endpoint_up() { [[ -s "$root/endpoint.out" ]]; }
poll 300 endpoint_up || { problem="the slow endpoint never started: $(cat "$root/endpoint.err")"; finish; }
read -r port <"$root/endpoint.out"
private_sound_server no-microphone || finish
printf 'test-token' | secret-tool store --label=upload service com.quorvian.zephyrsnap account cloud_upload_token ||
    { problem="secret-tool couldn't store the token"; finish; }

# The editor's desktop, its backdrop a dark grey with fine noise: a capture of it is a PNG of some hundred
# kilobytes, which the endpoint takes in tens of seconds.
home="$root/home"
mkdir -p "$home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
history_folder="$root/data/Zephyrsnap/History"
start_icewm || finish
convert -seed 7 -size 1920x1080 xc:'#404a58' -attenuate 0.4 +noise Gaussian -depth 8 "$root/backdrop.png" || { problem="no backdrop"; finish; }
icewmbg --image="$root/backdrop.png" >/dev/null 2>&1 &
helpers+=("$!")
painted() {
    import -window root "$root/bg.png" 2>/dev/null &&
        convert "$root/bg.png" -crop 1x1+960+100 txt:- 2>/dev/null | tail -1 | grep -qv '#000000'
}
poll 100 painted || { problem="icewmbg never painted the backdrop"; finish; }
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$(dirname "$settings")"
printf '{"afterCapture.screenshot":"copyAndShowCard","cloudWorkerURL":"http://127.0.0.1:%s"}' "$port" >"$settings"
editor_program || finish

# The light words (a notice's, a card button's) in the screen's rectangle $2x$3+$4+$5, as
# "word x y" lines at their middles on the screen: the dark, noisy desktop is thresholded away.
light_words() {
    local geometry="$2x$3+$4+$5" left=$4 top=$5
    import -window root -crop "$geometry" +repage "$root/light.png" 2>/dev/null || return 1
    convert "$root/light.png" -colorspace gray -threshold 62% -negate -resize 300% "$root/light-big.png" || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/light-big.png" - --psm 11 tsv 2>/dev/null |
        awk -F'\t' -v left="$left" -v top="$top" 'NR > 1 && $12 != "" { printf "%s %d %d\n", $12, left + ($7 + $9 / 2) / 3, top + ($8 + $10 / 2) / 3 }'
}
# "x y" of the first light word matching the pattern $1 in the rectangle of the rest.
light_word_at() {
    local pattern=$1
    shift
    light_words "" "$@" | awk -v p="$pattern" '$1 ~ p { print $2, $3; found = 1; exit } END { exit !found }'
}
notice_words() { light_words "" 1000 70 460 0 | awk '{ printf "%s ", $1 }'; }
card_words() { light_words "" 300 200 1620 860 | awk '{ printf "%s ", $1 }'; }
taken() { cat "$endpoint/taken" 2>/dev/null || echo 0; }
requests() { wc -l <"$endpoint/requests.log" 2>/dev/null || echo 0; }
reading() { (($(taken) > 0)); }
cut_after() { tail -n +$(($1 + 1)) "$endpoint/requests.log" 2>/dev/null | grep -q '^cut'; }
clipboard() { xclip -selection clipboard -o 2>/dev/null; }
# "Quit Kestrel Capture" from the tray menu (its last entry); nonzero with $problem set unless
# the program then ends, with status 0, within 10 s. $1 says what ran meanwhile.
quit_from_tray() {
    local tx ty tw th status
    read -r _ tx ty tw th <<<"$(tray_item)"
    [[ -n "${tx:-}" ]] || { problem="no tray item"; return 1; }
    xdotool mousemove $((tx + tw / 2)) $((ty + th / 2)) click 3
    poll 50 open_menu >/dev/null || { problem="no tray menu"; return 1; }
    poll 50 keyboard_taken || { problem="the tray menu never took the keyboard"; return 1; }
    xdotool key Up Return
    poll 100 gone "$pid" || { problem="still running 10 s after Quit $1"; return 1; }
    wait "$pid"
    status=$?
    pid=""
    ((status == 0)) || { problem="exit status $status after Quit $1"; return 1; }
}

# 1. The card's Link.
editor_capture || finish
poll 100 card_settled || { problem="the screenshot left no card"; shoot slow-1-no-card; finish; }
# The pointer comes onto the card from beside it until the card answers with its buttons.
hover_card() {
    xdotool mousemove 1700 950 mousemove 1766 948
    light_word_at '^Lin' 300 200 1620 860 >/dev/null
}
poll 50 hover_card ||
    { problem="the hovered card has no Link button: $(card_words)"; shoot slow-1-no-link; finish; }
link=$(light_word_at '^Lin' 300 200 1620 860)
xdotool mousemove ${link% *} ${link#* } click 1
poll 100 reading || { problem="the endpoint was sent nothing"; finish; }
size=$(stat -c %s "$shot")
# While the endpoint has taken less than half, the button shows a share below "100%".
percent_shown() { [[ "$(card_words)" =~ ([0-9]+)% ]] && ((BASH_REMATCH[1] < 100)); }
poll 100 percent_shown || { problem="the Link button shows no share below 100% ($(card_words)); size $(stat -c %s "$shot"), log: $(cat "$endpoint/requests.log" 2>/dev/null), taken $(taken)"; shoot slow-1-percent; finish; }
(($(taken) * 2 < size)) || { problem="the endpoint read $(taken) of $size bytes before the percent was seen; too fast to tell"; finish; }
shoot slow-1-percent
before=$(requests)
# The percent stands where "Link" stood.
xdotool mousemove ${link% *} ${link#* } click 1
poll 100 cut_after "$before" || { problem="clicking the percent didn't stop the upload: $(cat "$endpoint/requests.log" 2>/dev/null)"; finish; }
poll 50 light_word_at '^Lin' 300 200 1620 860 >/dev/null ||
    { problem="after the cancel the button doesn't read Link: $(card_words)"; shoot slow-1-after; finish; }
clipboard | grep -q 'share.example' && { problem="a cancelled upload put a link on the clipboard"; finish; }
xdotool key Escape

# 2. "Copy link" set by hand in settings.json while the program runs; the notice's Cancel.
python3 - "$settings" <<'PYTHON'
import json, os, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["afterCapture.screenshot"] = "copyLink"
with open(path + ".edited", "w") as f:
    json.dump(settings, f)
os.replace(path + ".edited", path)
PYTHON
editor_capture || finish
uploading_notice() { [[ "$(notice_words)" == *Uploading* ]]; }
poll 100 uploading_notice || { problem="no \"Uploading…\" notice: the hand edit was not taken up, or no upload ($(notice_words))"; shoot slow-2-no-notice; finish; }
poll 100 reading || { problem="the endpoint was sent nothing"; finish; }
notice_percent() { [[ "$(notice_words)" =~ Uploading.*[^0-9]([0-9]+)% ]] && ((BASH_REMATCH[1] < 100)); }
poll 100 notice_percent || { problem="the \"Uploading…\" notice shows no figure ($(notice_words))"; shoot slow-2-no-figure; finish; }
shoot slow-2-notice
before=$(requests)
cancel=$(light_word_at '^Cancel$' 1000 70 460 0) || { problem="the notice has no Cancel ($(notice_words))"; finish; }
xdotool mousemove ${cancel% *} ${cancel#* } click 1
poll 100 cut_after "$before" || { problem="the notice's Cancel didn't stop the upload"; finish; }
notice_gone() { [[ "$(notice_words)" != *Uploading* ]]; }
poll 50 notice_gone || { problem="the notice stayed after Cancel"; shoot slow-2-stayed; finish; }
said_cancelled() { [[ "$(notice_words)" == *cancelled* ]]; }
poll 50 said_cancelled || { problem="no \"Upload cancelled\" after Cancel ($(notice_words))"; shoot slow-2-unsaid; finish; }

# 3. Quit from the tray menu while an upload runs.
editor_capture || finish
poll 100 uploading_notice || { problem="no upload to quit during"; finish; }
poll 100 reading || { problem="the endpoint was sent nothing"; finish; }
before=$(requests)
quit_from_tray "during an upload" || finish
poll 100 cut_after "$before" || { problem="the endpoint didn't see the upload cut"; finish; }

# 4. Quit while a recording's side files go, to an endpoint that takes the movie at once and
# its side files very slowly.
endpoint="$root/endpoint-2"
mkdir -p "$endpoint"
python3 "$(dirname "${BASH_SOURCE[0]}")/../cloud/slow_endpoint.py" "$endpoint" 50000000 200 >"$root/endpoint-2.out" 2>>"$root/endpoint.err" &
helpers+=("$!")
second_up() { [[ -s "$root/endpoint-2.out" ]]; }
poll 300 second_up || { problem="the second endpoint never started"; finish; }
read -r port <"$root/endpoint-2.out"
python3 - "$settings" "$port" <<'PYTHON'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["afterCapture.recording"] = "copyLink"
settings["cloudWorkerURL"] = "http://127.0.0.1:" + sys.argv[2]
json.dump(settings, open(sys.argv[1], "w"))
PYTHON
start_program_in_root DBUS_SESSION_BUS_ADDRESS="$program_bus" --background || finish
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the actions never appeared on the bus"; finish; }
sessions() { compgen -G "$root/data/Zephyrsnap/Recordings/*.zephyrsnaprec" | head -1; }
[[ "$(action StartScreenRecording 2>&1)" == "()" ]] || { problem="the recording didn't start"; finish; }
poll 150 sessions >/dev/null || { problem="no session folder"; finish; }
poll 300 movie_longer_than "$(sessions)/screen.mov" 1 || { problem="the movie never grew past 1 s"; finish; }
before=$(requests)
action StopScreenRecording >/dev/null 2>&1
side_files_going() { tail -n +$((before + 1)) "$endpoint/requests.log" 2>/dev/null | grep -q '^start POST'; }
poll 600 side_files_going || { problem="the recording's side files never went: $(cat "$endpoint/requests.log")"; finish; }
quit_from_tray "while the side files went"
finish

#!/usr/bin/env bash
# Usage: recordingcards.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A card on screen when a recording of the whole display starts is left out of it: X11 can't keep
# a window out of the frames, so the cards leave the screen while the recording runs, and the
# movie shows the desktop where the card was; after the recording cards show again. A notice in
# the notch then ("Couldn't open the picture", for a file that isn't one) goes as the recording
# starts: the notch shows the pill alone in the frames. With "recordingShowsOwnControls" on, the
# card stays and is recorded. A recording that opens in the Studio folds the cards away behind
# it, and their clear panel leaves the screen until a card comes back. A known picture fills
# the screen underneath, so a card in the frames shows up as a difference from it.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "a card and a notice on screen are left out of a display recording, the card shown with our controls on, and no clear panel stays behind the Studio"; }
desktop_script_start xdotool xprop gdbus dbus-launch pulseaudio pactl convert display import compare ffmpeg python3 tesseract
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
private_sound_server no-microphone || finish

action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}

# The card's place: 260 x 164, 24 from the right and bottom edges of the 1920x1080 screen.
card_geometry=260x164+1636+892
# How many pixels of the card's place in the picture $1 differ from the backdrop there.
differing_at_card() {
    convert "$1" -crop $card_geometry +repage "$root/at-card.png"
    compare -metric AE -fuzz 12% "$root/at-card.png" "$root/under-card.png" null: 2>&1
}
card_shown() {
    import -window root "$root/screen.png" 2>/dev/null || return 1
    local changed
    changed=$(differing_at_card "$root/screen.png")
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 260 * 164 * 9 / 10))
}
card_gone() {
    import -window root "$root/screen.png" 2>/dev/null || return 1
    [[ "$(differing_at_card "$root/screen.png")" == "0" ]]
}

# The notch's words in the picture $1, read as notice_text reads them on the screen.
notch_words() {
    convert "$1" -crop 1000x140+460+0 +repage -colorspace gray -negate -resize 200% "$root/notch-big.png" &&
        OMP_THREAD_LIMIT=1 tesseract "$root/notch-big.png" - --psm 6 2>/dev/null | tr '\n' ' '
}
refused_notice_shown() { notice_text | grep -q "open the picture"; }
# The running program is handed a file that isn't a picture: the notch says so for 8 s.
post_refused_notice() {
    echo "no picture" >"$root/notes.png"
    env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" timeout 10 "$binary" "$root/notes.png" >/dev/null 2>&1
    poll 50 refused_notice_shown
}

movie() { compgen -G "$recordings/*.zephyrsnaprec/screen.mov" | sort | tail -n 1; }
longer_than() { local m; m=$(movie) && [[ -n "$m" && "$m" != "$1" ]] && movie_longer_than "$m" "$2"; }

# Records the whole display for a good second with the card on screen, and the notice too when
# $2 is "with-notice"; $1 names the case. The frames are then in $root/frame-*.png.
record_with_card() {
    local before
    before=$(movie)
    [[ "$(action TakeFullScreenScreenshot 2>&1)" == *".png"* ]] || { problem="$1: the screenshot failed"; return 1; }
    poll 50 card_shown || { problem="$1: no card after the screenshot"; return 1; }
    if [[ "${2:-}" == with-notice ]]; then
        post_refused_notice || { problem="$1: no notice for a file that isn't a picture: $(notice_text)"; return 1; }
    fi
    [[ "$(action StartScreenRecording 2>&1)" == "()" ]] || { problem="$1: the recording didn't start"; return 1; }
    poll 150 longer_than "$before" 1.5 || { problem="$1: the movie never grew past 1.5 s"; return 1; }
    shoot "recordingcards-$1"
    [[ "$(action StopScreenRecording 2>&1)" == "()" ]] || { problem="$1: the recording didn't stop"; return 1; }
    local folder
    folder=$(dirname "$(movie)")
    poll 150 test -f "$folder/capture.json" || { problem="$1: the recording never finished"; return 1; }
    rm -f "$root"/frame-*.png
    ffmpeg -nostdin -v error -i "$folder/screen.mov" -vf "fps=4" "$root/frame-%02d.png" ||
        { problem="$1: the movie's frames can't be read"; return 1; }
}

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
recordings="$root/data/Zephyrsnap/Recordings"
gradient_backdrop || finish
convert "$root/backdrop.png" -crop $card_geometry +repage "$root/under-card.png"
xdotool mousemove 900 500

# After a recording its card, rather than the Studio's window over the desktop.
mkdir -p "$root/config/kestrelcapture"
echo '{"afterCapture.recording": "saveToFolder"}' >"$root/config/kestrelcapture/settings.json"
env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background \
    >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the actions never appeared on the bus"; finish; }

record_with_card "left-out" with-notice || finish
frames=("$root"/frame-*.png)
((${#frames[@]} >= 4)) || { problem="the movie has ${#frames[@]} frames at 4 a second"; finish; }
for frame in "${frames[@]}"; do
    changed=$(differing_at_card "$frame")
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed < 260 * 164 / 100)) ||
        { problem="$(basename "$frame") shows $changed pixels of the card"; finish; }
    words=$(notch_words "$frame")
    [[ "$words" != *picture* ]] || { problem="$(basename "$frame") shows the notice: $words"; finish; }
done
# The screenshot's card may have had its seconds meanwhile: a new one shows, the panel is back.
[[ "$(action TakeFullScreenScreenshot 2>&1)" == *".png"* ]] || { problem="the screenshot after the recording failed"; finish; }
poll 50 card_shown || { problem="no card shows after the recording"; finish; }

# With our own controls let into recordings, the card stays on screen and is recorded.
python3 - "$root/config/kestrelcapture/settings.json" <<'PYTHON'
import json, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["recordingShowsOwnControls"] = True
json.dump(settings, open(path, "w"))
PYTHON
record_with_card "shown" || finish
# Early in the movie, well within the card's seconds on screen.
changed=$(differing_at_card "$root/frame-02.png")
[[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 260 * 164 * 8 / 10)) ||
    { problem="with our controls on, the card is not in the movie ($changed pixels differ)"; finish; }

# A recording that opens in the Studio while a card is up: the cards fold away behind the
# Studio, and no clear window of the program stays mapped over the desktop meanwhile (nor asks
# for attention); a new card brings it back.
python3 - "$root/config/kestrelcapture/settings.json" <<'PYTHON'
import json, sys
path = sys.argv[1]
settings = json.load(open(path))
settings["afterCapture.recording"] = "openEditor"
json.dump(settings, open(path, "w"))
PYTHON
record_with_card "studio" || finish
studio_window() { xdotool search --onlyvisible --name '^Recording · ' 2>/dev/null | head -1; }
poll 150 studio_window >/dev/null || { problem="the recording didn't open in the Studio"; finish; }
# Besides the Studio only the tray item may stay (a pill still leaving goes by itself).
others_mapped() { our_windows | awk -v studio="$(studio_window)" '$1 != studio && !($4 <= 64 && $5 <= 64)' | grep .; }
only_the_studio() { ! others_mapped >/dev/null; }
poll 100 only_the_studio || { problem="besides the Studio the program keeps mapped: $(others_mapped | tr '\n' ' ')"; shoot recordingcards-studio; finish; }
for window in $(our_windows | awk '{ print $1 }'); do
    xprop -id "$window" _NET_WM_STATE 2>/dev/null | grep -q DEMANDS_ATTENTION &&
        { problem="window $window asks for attention"; finish; }
done
# A new card while the Studio is in front unfolds the stack, and the panel is back with it.
[[ "$(action TakeFullScreenScreenshot 2>&1)" == *".png"* ]] || { problem="the screenshot over the Studio failed"; finish; }
poll 50 card_shown || { problem="no card shows over the Studio after a screenshot"; shoot recordingcards-over-studio; finish; }
finish

#!/usr/bin/env bash
# Usage: mainroad.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The screenshot's road through the real program: the capture shortcut (Alt+1) opens the
# overlay, an area dragged out and confirmed with Return is written, entered in the screenshot
# history, and shows exactly the pixels that were on screen there (not the overlay); then the
# program ends cleanly on SIGTERM. A known picture fills the screen underneath, so a capture
# of the wrong place, of our own overlay or of nothing at all shows up as a pixel difference.
# The capture then leaves its preview card in the bottom-right corner, and the desktop shows
# beside it; a second capture over the card holds the desktop, not the card. Set KC_MAINROAD_SHOT to a file path to keep a picture of the screen with the card.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
root=$(mktemp -d)
pid=""
backdrop_pid=""
problem=""

cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "$backdrop_pid" ]] && kill "$backdrop_pid" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

finish() { report_and_exit "area screenshot into the history, with its preview card"; }


overlay_shown() {
    xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1
}

backdrop_shown() {
    xdotool search --onlyvisible --name 'backdrop\.png' >/dev/null 2>&1
}

history_has_one_png() {
    local pngs=("$history_folder"/*.png)
    [[ -f "$index" && ${#pngs[@]} -eq 1 && -f "${pngs[0]}" ]]
}

if [[ -z "${DISPLAY:-}" ]]; then
    problem="no DISPLAY; run under xvfb-run"
    finish
fi
# ImageMagick's own convert, not a wrapper of the same name earlier on the PATH.
if [ -x /usr/bin/convert ]; then convert() { /usr/bin/convert "$@"; }; fi
for tool in xdotool convert display identify compare import python3; do
    if ! command -v "$tool" >/dev/null; then
        problem="$tool is missing (xdotool, imagemagick)"
        finish
    fi
done

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
index="$root/data/Zephyrsnap/history.json"
history_folder="$root/data/Zephyrsnap/History"

# A picture that differs along both axes, shown as a borderless window over the whole screen.
convert -size 1920x1080 gradient:red-blue \
    \( -size 1080x1920 gradient:black-lime -rotate 90 \) -compose plus -composite -depth 8 \
    "$root/backdrop.png" || { problem="couldn't make the backdrop picture"; finish; }
display -geometry +0+0 -borderwidth 0 "$root/backdrop.png" &
backdrop_pid=$!
poll 100 backdrop_shown || { problem="the backdrop window never showed"; finish; }

# No session bus: the test must not reach (or start) the desktop's real one.
XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" \
    "$binary" >"$root/stdout" 2>"$root/stderr" &
pid=$!

# Up: the signal handler is in place, which main() installs before the hotkey is registered,
# and the capture shortcut Alt+1 (modifier mask 8) is held for the whole desktop.
if ! poll 100 catches "$pid" 15; then
    problem="never installed a SIGTERM handler"
    finish
fi
if ! poll 100 key_grabbed 8 1; then
    gone "$pid" && { problem="died during start-up"; finish; }
    problem="the capture shortcut Alt+1 was not grabbed within 10 s of the start"
    finish
fi

xdotool key alt+1
poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay within 10 s"; finish; }
# Mapped is not yet ready: the overlay takes the keyboard and pointer once its panels are
# exposed, and input sent before that goes to the window below.
poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; finish; }

xdotool mousemove 200 200 mousedown 1 mousemove 400 300 mousemove 600 500 mouseup 1
xdotool key Return

poll 150 history_has_one_png || {
    problem="no history.json with one PNG in History/ within 15 s"
    finish
}

# The capture leaves its card in the bottom-right corner: 260 x 164, 24 from the right and
# bottom edges of the 1920x1080 screen, with the desktop showing beside it.
card_shown() {
    xdotool search --onlyvisible --name '^Preview$' >/dev/null 2>&1 || return 1
    import -window root "$root/screen.png" 2>/dev/null || return 1
    convert "$root/screen.png" -crop 260x164+1636+892 +repage "$root/card.png"
    convert "$root/backdrop.png" -crop 260x164+1636+892 +repage "$root/under-card.png"
    local changed
    changed=$(compare -metric AE -fuzz 2% "$root/card.png" "$root/under-card.png" null: 2>&1)
    # The card is opaque: nearly every pixel of its rectangle differs from the desktop.
    [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 260 * 164 * 9 / 10))
}
beside_card_is_desktop() {
    convert "$root/screen.png" -crop 40x164+1590+892 +repage "$root/beside.png"
    convert "$root/backdrop.png" -crop 40x164+1590+892 +repage "$root/under-beside.png"
    [[ "$(compare -metric AE "$root/beside.png" "$root/under-beside.png" null: 2>&1)" == "0" ]]
}
poll 50 card_shown || { problem="no preview card in the bottom-right corner within 5 s"; finish; }
beside_card_is_desktop || { problem="the preview panel covers the desktop beside the card"; finish; }
if [[ -n "${KC_MAINROAD_SHOT:-}" ]]; then
    cp "$root/screen.png" "$KC_MAINROAD_SHOT"
fi

rows=$(grep -o '"fileName"' "$index" | wc -l)
[[ $rows -eq 1 ]] || { problem="history.json has $rows rows, expected 1"; finish; }
png=("$history_folder"/*.png)
grep -qF "\"fileName\":\"$(basename "${png[0]}")\"" "$index" ||
    { problem="history.json doesn't name $(basename "${png[0]}")"; finish; }

# A second capture over the card: our own windows stay out of it, so it holds the desktop's
# pixels where the card is on screen. It comes before the slower checks of the first picture,
# while the card is surely within its seconds on screen.
card_shown || { problem="the preview card left before the second capture"; finish; }
first_png=${png[0]}
history_has_two_pngs() {
    local pngs=("$history_folder"/*.png)
    [[ ${#pngs[@]} -eq 2 ]]
}
xdotool key alt+1
poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay a second time"; finish; }
poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; finish; }
xdotool mousemove 1560 820 mousedown 1 mousemove 1700 950 mousemove 1900 1060 mouseup 1
xdotool key Return
poll 150 history_has_two_pngs || { problem="the second capture never reached the history"; finish; }

size=$(identify -format '%wx%h' "${png[0]}")
[[ "$size" == "400x300" ]] || { problem="the screenshot is $size, expected 400x300"; finish; }

# The dragged area of the backdrop, pixel for pixel. Each colour step of the gradients is a few
# pixels wide, so an area off by one pixel already differs.
convert "$root/backdrop.png" -crop 400x300+200+200 +repage "$root/expected.png"
differing=$(compare -metric AE "${png[0]}" "$root/expected.png" null: 2>&1)
[[ "$differing" == "0" ]] ||
    { problem="$differing pixels differ from the screen's pixels in the dragged area"; finish; }

no_temporary_png() { ! compgen -G "$root/tmp/kestrelcapture-*/*.png" >/dev/null; }
poll 50 no_temporary_png || { problem="the temporary PNG was left behind after the import"; finish; }

for candidate in "$history_folder"/*.png; do
    [[ "$candidate" != "$first_png" ]] && second_png=$candidate
done
convert "$root/backdrop.png" -crop 340x240+1560+820 +repage "$root/expected-corner.png"
differing=$(compare -metric AE "$second_png" "$root/expected-corner.png" null: 2>&1)
[[ "$differing" == "0" ]] ||
    { problem="the capture over the card shows $differing pixels of our own windows"; finish; }

kill -s TERM "$pid"
poll 100 gone "$pid" || { problem="still running 10 s after SIGTERM"; finish; }
wait "$pid"
status=$?
pid=""
[[ $status -eq 0 ]] || { problem="exit status $status after SIGTERM"; finish; }
finish

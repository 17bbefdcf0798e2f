#!/usr/bin/env bash
# Usage: studio-waveform.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The clip strip's waveform on the real program: a recording of one plain colour whose sound is
# a tone for its first half and silence for its second opens in the Studio from the Library, and
# the clip shows the loudness over the half with the tone (brighter there than over the silent
# half) once the sound has been read, and again in a window opened after the first was closed.
# Set KC_SHOTS to a folder to keep pictures.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the Studio's clip strip draws the recording's waveform" "the Studio's waveform"; }

desktop_script_start xdotool xprop convert import icewm icewmbg python3 ffmpeg

editor_desktop || finish
session="$root/data/Zephyrsnap/Recordings/2025-03-05-14-07-09.zephyrsnaprec"
studio_session "$session" || finish
rm -f "$session/camera.mov" "$session/edit.json"
ffmpeg -nostdin -y -v error -f lavfi -i "color=c=0x305070:size=1920x1080:rate=30:duration=6" \
    -f lavfi -i "sine=frequency=330:duration=3,apad=whole_dur=6" -c:v libx264 -preset ultrafast -pix_fmt yuv420p \
    -c:a aac -t 6 "$session/screen.mov" || { problem="the recording could not be made"; finish; }
# Not the first launch: the program opens the Library.
mkdir -p "$history_folder"

studio_window() { xdotool search --onlyvisible --name '^2025-03-05-14-07-09' 2>/dev/null | head -1; }

# Opens the Studio with a double click on the Library's one card and finds the two places of
# its clip strip compared below: $studio, its geometry, $left and $right.
open_studio() {
    open_library || return 1
    xdotool mousemove $((X + 346)) $((Y + 161)) click --repeat 2 --delay 80 1
    poll 150 studio_window >/dev/null || { problem="the card's double click opened no Studio"; return 1; }
    studio=$(studio_window)
    xdotool windowactivate --sync "$studio" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$studio")"
    # The clip strip runs along the bottom of the window, from beside the lane's icon to near
    # the right edge: a quarter and three quarters along it.
    left=$((X + 465 + (WIDTH - 494) / 4))
    right=$((X + 465 + (WIDTH - 494) * 3 / 4))
}
# Over the tone the waveform fills most of the clip's height; over the silence it is a hairline
# at the middle, so a row above the middle is brighter over the first half (the clip's pictures
# are all of one colour, and the same under both halves).
# The brightness (0 to 255) of each pair of rows of a strip 40 wide at x $1, over the bottom of the window.
strip() {
    convert "$root/lane.png" -crop "40x96+$1+$((Y + HEIGHT - 112))" +repage -colorspace gray -resize '1x48!' \
        -depth 8 txt:- 2>/dev/null | awk -F'[(),]' 'NR > 1 { print $3 }'
}
louder_over_the_tone() {
    import -window root "$root/lane.png" 2>/dev/null || return 1
    paste <(strip "$left") <(strip "$right") | awk '$1 > $2 + 20 { found = 1 } END { exit !found }'
}
studio_gone() { [[ -z "$(studio_window)" ]]; }

start_program_in_root DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" || finish
open_studio || finish
poll 150 louder_over_the_tone || { shoot studio-waveform-missing; problem="the clip shows no waveform over the tone"; finish; }
shoot studio-waveform

# Closed and opened again, the new window reads the sound afresh.
xdotool windowactivate --sync "$studio" key ctrl+w 2>/dev/null
poll 100 studio_gone || { problem="Ctrl+W left the Studio open"; finish; }
open_studio || finish
poll 150 louder_over_the_tone || { shoot studio-waveform-reopened; problem="opened again, the clip shows no waveform"; finish; }
kill -0 "$pid" 2>/dev/null || problem="the program ended"
finish

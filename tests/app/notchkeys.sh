#!/usr/bin/env bash
# Usage: notchkeys.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The notch's sheets by the keyboard alone, under icewm with the Library and settings set to
# open in the notch, once a tray click has opened the home:
#  1. Tab walks the home: the three tabs, New Capture and Close along the top, then the five
#     tiles left to right, each wearing the focus ring where Tab left it; Return on the Text
#     tile collapses the home and starts capturing text;
#  2. Tab and Return on All Captures open the Library sheet, where Tab walks down every filter
#     of the sidebar and Settings, Return on Screenshots chooses that filter and Return on
#     Settings opens the notch's settings.
# Where the ring is comes from the screen itself: the part of the sheet that differs from the
# sheet before any Tab. Set KC_SHOTS to a folder to keep pictures of the rings.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0

finish() {
    report "the notch by the keyboard" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool dbus-launch python3 convert tesseract icewm icewmbg
notch_desktop || finish
mkdir -p "$history_folder"
convert -size 800x500 xc:white "$history_folder/shot.png" || { problem="no History file"; finish; }
cat >"$root/data/Zephyrsnap/history.json" <<'JSON'
[{"id":"3F2504E0-4F89-11D3-9A0C-0305E82C3301","createdAt":762872900,"updatedAt":762872900,"fileName":"shot.png","pixelWidth":800,"pixelHeight":500,"kind":"image"}]
JSON

start_program_in_root --background || finish
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }

# The sheet as it stands, in $root/$1.png, once it has held still for a tenth of a second (or
# after three seconds of moving).
sheet_grab() { import -window root -crop 1200x700+360+0 +repage png:- 2>/dev/null | md5sum; }
sheet_still() {
    steady_reset
    poll 30 steady_for 100 sheet_grab
    import -window root -crop 1200x700+360+0 +repage "$root/$1.png" 2>/dev/null
}
# Where the sheet in $root/$1.png differs from the one in $root/$2.png, as "x y width height"
# on the screen; nothing when they are the same.
changed_box() {
    local box
    box=$(convert "$root/$1.png" "$root/$2.png" -compose difference -composite -colorspace gray \
        -threshold 12% -format '%@' info: 2>/dev/null) || return 1
    [[ "$box" =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
    ((BASH_REMATCH[1] > 0 && BASH_REMATCH[2] > 0)) || return 1
    echo "$((BASH_REMATCH[3] + 360)) ${BASH_REMATCH[4]} ${BASH_REMATCH[1]} ${BASH_REMATCH[2]}"
}
# Presses Tab $1 times from the sheet as it was in $root/$2.png, and prints where the ring is
# after each press, one "x y width height" line each (or "none").
tab_rings() {
    local count=$1 base=$2 i
    for ((i = 1; i <= count; i++)); do
        xdotool key Tab
        sheet_still "tab-$i"
        changed_box "$base" "tab-$i" || echo none
        [[ -n "${KC_SHOTS:-}" ]] && cp "$root/tab-$i.png" "$KC_SHOTS/notchkeys-$base-$i.png"
    done
}

# --- 1. the home ---
problem=""
if ! open_home; then
    problem="a tray click opened no notch home"
else
    sheet_still home
    mapfile -t rings < <(tab_rings 10 home)
    # Along the top bar first, then the tiles, 132 high, left to right.
    for i in 0 1 2 3 4; do
        read -r x y w h <<<"${rings[$i]}"
        [[ "${rings[$i]}" != none ]] && ((y < 50 && h < 40)) ||
            problem="$problem; Tab $((i + 1)) put no ring on the top bar (${rings[$i]})"
    done
    last_x=0
    for i in 5 6 7 8 9; do
        read -r x y w h <<<"${rings[$i]}"
        if [[ "${rings[$i]}" == none ]] || ((h < 120 || h > 145 || x <= last_x)); then
            problem="$problem; Tab $((i + 1)) put no ring on the next tile (${rings[$i]})"
        fi
        last_x=${x:-0}
    done
    xdotool key Return
    poll 50 no_notch_sheet || problem="$problem; Return on the Text tile left the home open"
    poll 100 keyboard_taken || problem="$problem; Return on the Text tile opened no capture overlay"
fi
problem=${problem#; }
dismiss_overlay || problem="$problem; Escape left the overlay open"
report "Tab walks the home's bar and tiles, each ringed, and Return starts its capture" "$problem" "$root/stderr"

# --- 2. the Library sheet ---
problem=""
if ! open_home; then
    problem="the home did not open again"
else
    xdotool key Tab Tab Return
    if ! settled_sheet; then
        problem="Return on All Captures closed the notch"
    else
        read -r _ _ _ w h <<<"$sheet"
        ((w > 1000 && h > 500)) || problem="Return on All Captures showed a sheet of $w x $h"
        xdotool mousemove 960 1000
        sheet_still library
        # The bar's three tabs, the size toggle, New Capture and Close, then the six rows.
        mapfile -t rings < <(tab_rings 12 library)
        last_y=0
        for i in 6 7 8 9 10 11; do
            read -r x y w h <<<"${rings[$i]}"
            if [[ "${rings[$i]}" == none ]] || ((x > 700 || h < 24 || h > 40 || y <= last_y)); then
                problem="$problem; Tab $((i + 1)) put no ring on the next row of the sidebar (${rings[$i]})"
            fi
            last_y=${y:-0}
        done
        # Back up from Settings to Screenshots, the second row.
        xdotool key shift+Tab shift+Tab shift+Tab shift+Tab Return
        poll 50 word_at Screenshots 60 140 >/dev/null ||
            problem="$problem; Return on the Screenshots row did not choose it"
        xdotool key Tab Tab Tab Tab Return
        # The settings sheet is narrower than the Library's.
        settings_sheet() { notch_sheet | awk '{ exit !($4 < 1000 && $5 > 500) }'; }
        poll 100 settings_sheet || problem="$problem; Return on Settings showed no settings sheet: $(notch_sheet)"
        poll 50 word_at Saving >/dev/null || problem="$problem; the settings sheet shows no Saving section"
        shoot notchkeys-settings
    fi
fi
problem=${problem#; }
report "Tab walks the Library sheet's filters, and Return chooses one and opens Settings" "$problem" "$root/stderr"

problem=""
stop_program
[[ -z "$problem" ]] || report "the program ends on SIGTERM" "$problem" "$root/stderr"
echo "$passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# Usage: notch.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The notch's sheets through the real program, under icewm with a private session bus and the
# Library and settings set to open in the notch ("surfacePlacement" "notch"):
#  1. a tray click drops the home at the top centre of the screen;
#  2. its tabs switch to the Library sheet and the settings sheet, and back home;
#  3. the Text tile collapses the home, and only then the capture overlay takes the keyboard;
#  4. New Capture collapses the home and opens the capture overlay; Close collapses the home;
#  5. a click below the home collapses it and reaches the window there;
#  6. under a compositing manager (xcompmgr) the home still drops in and collapses.
# Controls are found by their words (OCR) or by the sheet's layout. Set KC_SHOTS to a folder to
# keep pictures of the three sheets and of a frame of the home dropping in under xcompmgr.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0

finish() {
    report "the notch's sheets" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool gdbus dbus-launch python3 convert tesseract icewm icewmbg xcompmgr
notch_desktop || finish

program() {
    echo env HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
        TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" "$binary"
}
start_program() {
    $(program) --background >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 100 answers "$root/runtime" $(program) || { problem="the program never came up"; return 1; }
    poll 100 tray_item >/dev/null || { problem="no tray item"; return 1; }
}

# Clicks the point $2 points right of the left edge of the sheet's content (which is $1 wide,
# centred on the 1920-wide screen) and $3 down: the top bar's controls are small symbols and
# key caps that OCR can't read, found by where the bar lays them out.
click_in_sheet() {
    xdotool mousemove $((960 - $1 / 2 + $2)) "$3" click 1
}
# The sheet in $sheet: its size, and whether it is centred at the top of the 1920-wide screen.
sheet_size() { echo "$sheet" | awk '{ print $4 "x" $5 }'; }
sheet_centred() { echo "$sheet" | awk '{ c = $2 + $4 / 2; exit !(c >= 958 && c <= 962 && $3 <= 2) }'; }

# --- 1. a tray click drops the home at the top centre ---
start_program || finish
problem=""
if ! open_home; then
    problem="a tray click opened no notch home"
else
    sheet_centred || problem="the home is not at the top centre: $sheet"
    # The home is 760 x 218 inside the panel's margins: shorter than either other sheet.
    read -r _ _ _ home_w home_h <<<"$sheet"
    ((home_h < 400)) || problem="$problem; the home is $(sheet_size)"
    poll 50 word_at Text 0 300 >/dev/null || problem="$problem; no Text tile on the home"
    shoot notch-1-home
fi
report "a tray click drops the home at the top centre" "$problem" "$root/stderr"

# --- 2. the tabs switch sheets ---
# The selected tab shows its title, the others their symbol alone; the home's content is 760
# wide, the Library's 900 and the settings' 780.
problem=""
if ! notch_sheet >/dev/null; then
    problem="no home to switch from"
else
    click_in_sheet 760 116 19
    if ! settled_sheet; then
        problem="the All Captures tab closed the notch"
    else
        # The Library sheet is the widest of the three.
        read -r _ _ _ w h <<<"$sheet"
        ((w > 1000 && h > 500)) || problem="All Captures showed a sheet of $(sheet_size)"
        sheet_centred || problem="$problem; the Library sheet is not at the top centre: $sheet"
        shoot notch-2-library
        click_in_sheet 900 188 19
        if settled_sheet; then
            read -r _ _ _ w h <<<"$sheet"
            ((w < 1000 && h > 500)) || problem="$problem; Settings showed a sheet of $(sheet_size)"
            shoot notch-3-settings
            click_in_sheet 780 43 19
            if ! settled_sheet; then
                problem="$problem; the Home tab closed the notch"
            else
                read -r _ _ _ w h <<<"$sheet"
                [[ "$w $h" == "$home_w $home_h" ]] || problem="$problem; Home showed a sheet of $(sheet_size)"
            fi
        else
            problem="$problem; the Settings tab closed the notch"
        fi
    fi
fi
report "the tabs switch between the home, the Library and the settings" "$problem" "$root/stderr"

# --- 3. Text: the home collapses, then the overlay takes the keyboard ---
# The overlay shows the screen as it was when it opened: with the home already gone, the
# tiles' place shows the red backdrop (dimmed), not the dark sheet.
red_where_tiles_were() {
    local red
    import -window root "$root/overlay.png" 2>/dev/null || return 1
    red=$(convert "$root/overlay.png" -crop 600x100+660+60 +repage -scale 1x1\! -depth 8 txt:- |
        awk -F'[(),]' 'NR == 2 { print int($3) }')
    ((red > 80))
}
problem=""
notch_sheet >/dev/null || open_home
if ! click_word Text 40 300; then
    problem="no Text tile to click"
elif ! poll 100 keyboard_taken; then
    problem="the Text tile opened no capture overlay"
else
    poll 30 red_where_tiles_were || problem="the capture overlay shows the home it was opened from"
    shoot notch-4-text-overlay
fi
dismiss_overlay || problem="$problem; Escape left the overlay open"
report "the Text tile collapses the home, then the overlay takes the keyboard" "$problem" "$root/stderr"

# --- 4. New Capture opens the overlay; Close collapses ---
problem=""
if ! open_home; then
    problem="the home did not open again"
else
    click_in_sheet 760 602 19
    poll 50 no_notch_sheet || problem="New Capture left the home open"
    poll 100 keyboard_taken || problem="$problem; New Capture opened no capture overlay"
fi
dismiss_overlay || problem="$problem; Escape left the overlay open"
report "New Capture opens the capture overlay" "$problem" "$root/stderr"

problem=""
if ! open_home; then
    problem="the home did not open again"
else
    click_in_sheet 760 720 19
    poll 50 no_notch_sheet || problem="Close left the home open"
    poll 30 keyboard_taken && problem="$problem; Close opened the capture overlay"
fi
dismiss_overlay
report "Close collapses the home" "$problem" "$root/stderr"

# --- 5. a click below the home collapses it and reaches the window there ---
# A window of another program below the sheet that writes down each press it gets.
python3 "$(dirname "${BASH_SOURCE[0]}")/tools/press-window.py" 160 300 1600 600 0x406080 "click catcher" \
    "$root/clicks" >/dev/null 2>&1 &
catcher_pid=$!
helpers+=("$catcher_pid")
catcher_window() { xdotool search --onlyvisible --name '^click catcher$' 2>/dev/null | head -n 1 | grep .; }
pressed() { [[ -s "$root/clicks" ]]; }
problem=""
if ! poll 100 catcher_window >/dev/null; then
    problem="the window below never showed"
else
    catcher=$(catcher_window)
    xdotool windowmove "$catcher" 160 300 windowsize "$catcher" 1600 600
    if ! open_home; then
        problem="the home did not open over the window"
    else
        read -r _ x y w h <<<"$sheet"
        xdotool mousemove 960 $((y + h + 150)) click 1
        poll 50 no_notch_sheet || problem="a click below the home left it open"
        poll 50 pressed || problem="$problem; the click below the home never reached the window there"
    fi
fi
report "a click below the home collapses it and reaches the window there" "$problem" "$root/stderr"
kill "$catcher_pid" 2>/dev/null

# --- 6. under a compositing manager ---
problem=""
stop_program
xcompmgr -n >/dev/null 2>&1 &
helpers+=("$!")
if [[ -n "$problem" ]]; then
    :
elif ! poll 100 selection_owned _NET_WM_CM_S0; then
    problem="xcompmgr never took the compositing selection"
elif start_program; then
    # A frame of the drop-in: the first picture of the top centre that differs from before.
    import -window root -crop 900x300+510+0 "$root/still.png"
    item=$(tray_item)
    read -r _ x y w h <<<"$item"
    xdotool mousemove $((x + w / 2)) $((y + h / 2)) click 1
    if [[ -n "${KC_SHOTS:-}" ]]; then
        for ((i = 0; i < 40; i++)); do
            import -window root "$root/frame.png"
            convert "$root/frame.png" -crop 900x300+510+0 +repage "$root/top.png"
            changed=$(compare -metric AE -fuzz 2% "$root/top.png" "$root/still.png" null: 2>&1)
            if [[ "$changed" =~ ^[0-9]+$ ]] && ((changed > 1000)); then
                cp "$root/frame.png" "$KC_SHOTS/notch-5-drop-in-frame.png"
                break
            fi
        done
    fi
    if ! settled_sheet; then
        problem="under xcompmgr a tray click opened no notch home"
    else
        sheet_centred || problem="under xcompmgr the home is not at the top centre: $sheet"
        shoot notch-6-home-composited
        xdotool key Escape
        poll 50 no_notch_sheet || problem="$problem; under xcompmgr Escape left the home open"
    fi
fi
report "under a compositing manager the home drops in and collapses" "$problem" "$root/stderr"

problem=""
[[ -n "$pid" ]] && stop_program
report "ends cleanly" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# Usage: capturebar.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The capture overlay's bars through the real program, under icewm (its taskbar at the
# bottom), with a private session bus and a private sound server:
#  1. Alt+1 shows the pick bar; its Ratio menu's 1:1 stores "square", and a drag is square;
#  2. settings.json edited by hand back to a free ratio is taken up: an area near the taskbar
#     is drawn free and gets the capture bar above it; its Timer menu's 3 s, then a screenshot
#     comes after the countdown;
#  3. Text over two lines of words copies them: "Copied 2 lines" shows and the clipboard
#     holds both;
#  4. Record's microphone menu lists the test microphone; choosing it stores its id, and the
#     menu shows it chosen when it opens again, after a restart too; the camera menu lists the
#     test pattern camera; the hand edit of step 2 is still in the file after these writes.
# The controls are found on the screen by their words (OCR). Set KC_SHOTS to a folder to keep
# pictures of the pick bar, its ratio menu, the drag hints, the bar, its timer menu, the Text
# notice and the microphone and camera menus, and frames taken right after Record while the
# bar cross-fades into its recording step.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0

finish() {
    report "the capture bars" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool gdbus dbus-launch pulseaudio pactl python3 convert tesseract \
    icewm icewmbg display xclip
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
editor_desktop || finish
private_sound_server || finish
settings="$root/config/kestrelcapture/settings.json"
mkdir -p "$root/data/Zephyrsnap" "$(dirname "$settings")"

# The program, with a test pattern camera among its cameras.
start_program() {
    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" KESTRELCAPTURE_TEST_PATTERN_CAMERA=1 "$binary" --background \
        >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; return 1; }
    poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; return 1; }
}
start_program || finish

setting_is() { python3 -c 'import json,sys; sys.exit(json.load(open(sys.argv[1])).get(sys.argv[2]) != sys.argv[3])' "$settings" "$1" "$2" 2>/dev/null; }
# Frames of a movement under way, taken one right after the other: unlike `shoot`, nothing
# waits for the screen to settle.
shoot_moving() {
    [[ -n "${KC_SHOTS:-}" ]] || return 0
    local i
    for i in 1 2 3; do import -window root "$KC_SHOTS/$1-$i.png"; done
}
shots() { compgen -G "$history_folder/*.png" | sort; }
new_shot() { comm -13 <(echo "$before") <(shots) | head -n 1 | grep .; }
# The program with the test's folders, for a barrier: a second start hands over and ends once
# the running program has done everything queued before (a capture still being finished
# ignores the shortcut).
program() {
    echo env HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" \
        TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" "$binary"
}
open_overlay() {
    poll 100 answers "$root/runtime" $(program) || return 1
    xdotool key alt+1
    poll 100 overlay_shown && poll 100 keyboard_taken
}

# --- 1. the pick bar and its ratio menu ---
problem=""
before=$(shots)
if ! open_overlay; then
    problem="Alt+1 didn't open the capture overlay"
elif ! poll 50 word_at Area 0 120 >/dev/null; then
    problem="no pick bar with Area at the top"
else
    shoot bar-1-pick-bar
    click_word Ratio 0 120 || problem="no Ratio tile"
    # The 1:1 row reads "Square · posts" under its title.
    poll 50 word_at Square 100 500 >/dev/null || problem="$problem; no ratio menu with 1:1"
    shoot bar-2-ratio-menu
    click_word Square 100 500
    poll 50 setting_is captureAspectLock square || problem="$problem; 1:1 did not store \"square\""
    xdotool mousemove 300 300 mousedown 1 mousemove 500 380 mousemove 700 420
    poll 50 word_at cancel 0 120 >/dev/null || problem="$problem; no hint strip while dragging"
    shoot bar-3-drag-hints
    xdotool mouseup 1
    poll 50 word_at Record 0 1080 >/dev/null || problem="$problem; no capture bar after the drag"
    xdotool key Return
    poll 100 new_shot >/dev/null || problem="$problem; no screenshot after Return"
    size=$(identify -format '%w %h' "$(new_shot)" 2>/dev/null)
    read -r w h <<<"$size"
    [[ -n "$size" && "$w" == "$h" ]] || problem="$problem; the square drag gave $size"
fi
dismiss_overlay
report "the pick bar's ratio 1:1 is stored and makes a square area" "$problem" "$root/stderr"

# --- 2. the capture bar above an area near the taskbar; the timer ---
problem=""
before=$(shots)
python3 - "$settings" <<'PYTHON'
import json, sys
settings = json.load(open(sys.argv[1]))
settings["captureAspectLock"] = "free"
json.dump(settings, open(sys.argv[1], "w"))
PYTHON
if ! open_overlay; then
    problem="Alt+1 didn't open the capture overlay"
else
    xdotool mousemove 700 850 mousedown 1 mousemove 900 950 mousemove 1200 1040 mouseup 1
    if ! poll 50 word_at Record 0 1080 >/dev/null; then
        problem="no capture bar after the drag"
    else
        at=$(word_at Record 0 1080)
        ((${at#* } < 850)) || problem="the bar is not above the area: at $at"
        shoot bar-4-actions-step
        click_word Timer 600 850 || problem="$problem; no Timer tile"
        poll 50 word_at Off 300 800 >/dev/null || problem="$problem; no timer menu"
        shoot bar-5-timer-menu
        click_word "3*" 300 800 || problem="$problem; no 3 seconds in the timer menu"
        poll 50 word_at 3s 600 850 >/dev/null || problem="$problem; the Timer tile doesn't read 3s"
        xdotool key Return
        # The countdown runs first: no picture yet when it shows.
        [[ -z "$(new_shot)" ]] || problem="$problem; the screenshot came before the countdown"
        if poll 150 new_shot >/dev/null; then
            size=$(identify -format '%w %h' "$(new_shot)" 2>/dev/null)
            # A free drag of 500 by 190 points (one pixel each on this desktop).
            [[ "$size" == "500 190" ]] || problem="$problem; the ratio edited to free by hand was not taken up: the drag gave $size"
        else
            problem="$problem; no screenshot after the countdown"
        fi
    fi
fi
dismiss_overlay
report "a hand edit to a free ratio is taken up; an area near the taskbar gets the bar above it; the timer counts down to a screenshot" "$problem" "$root/stderr"

# --- 3. Text copies the words in the area ---
problem=""
convert -size 760x200 xc:white -fill black -font DejaVu-Sans -pointsize 44 \
    -annotate +30+80 "Kestrel reads this" -annotate +30+160 "and the second line" "$root/words.png"
display -geometry +400+300 "$root/words.png" &
words_pid=$!
helpers+=("$words_pid")
words_window() { xdotool search --onlyvisible --name 'words.png' 2>/dev/null | head -n 1 | grep .; }
# Sets $notice to the notice's "Copied N lines" once it reads so; the picture is kept.
copied_notice() {
    notice=$(notice_text | grep -Eo 'Copied [0-9]+ lines?') || return 1
    [[ -n "${KC_SHOTS:-}" ]] && cp "$root/notice.png" "$KC_SHOTS/bar-6-text-notice.png"
    return 0
}
if ! poll 100 words_window >/dev/null; then
    problem="the window with words never showed"
else
    eval "$(xdotool getwindowgeometry --shell "$(words_window)")"
    xdotool windowactivate --sync "$WINDOW" 2>/dev/null
    if ! open_overlay; then
        problem="Alt+1 didn't open the capture overlay"
    else
        xdotool mousemove $((X + 10)) $((Y + 10)) mousedown 1 mousemove $((X + 300)) $((Y + 100)) \
            mousemove $((X + 750)) $((Y + 190)) mouseup 1
        # The bar sits below the area, or above it when there is no room: it is waited for.
        text_tile() { word_at Text $((Y + 190)) $((Y + 330)) || word_at Text 0 $((Y + 10)); }
        if ! at=$(poll 50 text_tile); then
            problem="no Text tile on the capture bar"
        elif ! xdotool mousemove ${at% *} ${at#* } click 1; then
            problem="the Text tile couldn't be clicked"
        # The clipboard is looked at first (quick), so the notice, shown for a few seconds, is read
        # as it comes rather than after a reading that began before it.
        elif ! poll 150 bash -c 'xclip -o -selection clipboard 2>/dev/null | grep -q Kestrel'; then
            problem="nothing with the words reached the clipboard"
        elif ! poll 30 copied_notice; then
            problem="no \"Copied N lines\" notice; the top of the screen read: $(notice_text)"
        else
            clipboard=$(xclip -o -selection clipboard 2>/dev/null)
            lines=$(printf '%s\n' "$clipboard" | grep -c .)
            [[ "$notice" == "Copied $lines lines" && "$lines" == 2 ]] ||
                problem="the notice read \"$notice\" for a clipboard of: $clipboard"
            [[ "$clipboard" == *Kestrel* && "$clipboard" == *second* ]] ||
                problem="$problem; the clipboard holds: $clipboard"
        fi
    fi
    kill "$words_pid" 2>/dev/null
fi
dismiss_overlay
report "Text copies the area's lines and says how many" "$problem" "$root/stderr"

# --- 4. the microphone and camera menus ---
# The Record step's input tiles sit on the bar below an area in the upper half; $tiles_top and
# $tiles_bottom bound the bar's words. A menu opens below the bar or above it, where there is
# room: $menu_top and $menu_bottom bound its rows once it is found by its title.
open_record_step() {
    local at y
    open_overlay || { problem="Alt+1 didn't open the capture overlay"; return 1; }
    xdotool mousemove 600 200 mousedown 1 mousemove 800 300 mousemove 1100 450 mouseup 1
    poll 50 word_at Record 450 1000 >/dev/null || { problem="no capture bar below the area"; return 1; }
    at=$(word_at Record 450 1000)
    y=${at#* }
    tiles_top=$((y - 30)) tiles_bottom=$((y + 30))
    # Clicked where it was read: OCR of the bar's band alone can miss the words beside the lit tile.
    xdotool mousemove ${at% *} "$y" click 1 && shoot_moving bar-6b-record-step-fade
    poll 50 word_at Camera "$tiles_top" "$tiles_bottom" >/dev/null || { problem="Record showed no camera tile"; return 1; }
}
# Finds the open menu by its title $1 (in capitals) within 400 points of the bar.
menu_titled() {
    local at y
    at=$(word_at "$1" $((tiles_top - 400)) $((tiles_bottom + 400))) || return 1
    y=${at#* }
    menu_top=$((y + 10)) menu_bottom=$((y + 300))
}
# True when the menu row with the word $1 (between the heights $2 and $3) is drawn chosen:
# its symbol and check mark take the accent blue, which no other row and no backdrop has.
row_chosen() {
    local at x y blue
    at=$(word_at "$@") || return 1
    x=${at% *}
    y=${at#* }
    blue=$(convert "$root/ocr.png" -crop "320x16+$((x - 90))+$((y - 8))" +repage -depth 8 txt:- |
        awk -F'[(),]' 'NR > 1 && $3 < 70 && $4 > 100 && $4 < 170 && $5 > 210 { n++ } END { print n + 0 }')
    ((blue > 10))
}
# Opens the microphone menu from its tile, which reads $1 ("Mic" with none chosen, else the
# microphone's short name), and waits for the test microphone's row.
open_microphone_menu() {
    click_word "$1" "$tiles_top" "$tiles_bottom" || { problem="$problem; no microphone tile reading $1"; return 1; }
    poll 50 menu_titled MICROPHONE || { shoot bar-no-microphone-menu; problem="$problem; no microphone menu"; return 1; }
    poll 50 word_at Test "$menu_top" "$menu_bottom" >/dev/null || { problem="$problem; the microphone menu doesn't list Test Mic"; return 1; }
}
problem=""
if open_record_step && open_microphone_menu Mic; then
    shoot bar-7-microphone-menu
    row_chosen Off "$menu_top" "$menu_bottom" || problem="Off is not shown chosen with no microphone stored"
    click_word Test "$menu_top" "$menu_bottom"
    poll 50 setting_is recordingMicrophoneDeviceID testmic ||
        problem="$problem; choosing Test Mic did not store \"testmic\""
    poll 50 word_at Test "$tiles_top" "$tiles_bottom" >/dev/null || problem="$problem; the microphone tile doesn't name Test Mic"
    if open_microphone_menu Test; then
        row_chosen Test "$menu_top" "$menu_bottom" || problem="$problem; the reopened menu doesn't show Test Mic chosen"
        row_chosen Off "$menu_top" "$menu_bottom" && problem="$problem; the reopened menu still shows Off chosen"
        shoot bar-8-microphone-menu-chosen
    fi
    if click_word Camera "$tiles_top" "$tiles_bottom" && poll 50 menu_titled CAMERA &&
        poll 50 word_at Pattern "$menu_top" "$menu_bottom" >/dev/null; then
        shoot bar-9-camera-menu
    else
        problem="$problem; the camera menu doesn't list the test pattern"
    fi
    setting_is captureAspectLock free || problem="$problem; the ratio edited by hand was overwritten"
fi
dismiss_overlay
report "the microphone menu stores the chosen microphone and shows it chosen" "$problem" "$root/stderr"

problem=""
stop_program
if [[ -z "$problem" ]] && start_program && open_record_step && open_microphone_menu Test; then
    row_chosen Test "$menu_top" "$menu_bottom" || problem="after a restart the menu doesn't show Test Mic chosen"
fi
dismiss_overlay
report "after a restart the microphone menu shows the stored microphone chosen" "$problem" "$root/stderr"

problem=""
stop_program
report "ends cleanly" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

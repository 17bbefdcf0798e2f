#!/usr/bin/env bash
# Usage: tray.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The tray item on a real desktop, with a private session bus:
#  1. under icewm (an XEmbed system tray) the item appears in the tray, small and mapped;
#  2. a full-screen capture leaves it in the tray; a right click on it opens the program's
#     menu, and Escape closes it;
#  3. a left click on it opens the notch's home, a second one closes it;
#  4. Ctrl+Q, the key its menu shows beside "Quit Kestrel Capture", ends the program with
#     status 0 while the menu is open;
#  5. without any tray host the program starts, stays up and ends cleanly on SIGTERM;
#  6. while a recording runs the item shows a red dot and its tool tip the time recorded, and
#     the idle mark again once it stops.
# Set KC_SHOTS to a folder to keep pictures of the tray and the open menu.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
root=$(mktemp -d)
pid=""
wm=""
pulse_pid=""
passed=0
failed=0

cleanup() {
    [[ -n "$pid" ]] && kill -s KILL "$pid" 2>/dev/null
    [[ -n "$wm" ]] && kill "$wm" 2>/dev/null
    [[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT


menu_closed() { ! open_menu >/dev/null; }

# How many pixels of the tray item look red (the recording dot): its window's picture, as
# "R,G,B" lines, counted where red is strong and green and blue are weak.
red_in_tray() {
    local item
    item=$(tray_item) || { echo 0; return; }
    import -window "${item%% *}" -depth 8 rgb:- 2>/dev/null |
        od -An -v -tu1 -w3 | awk '$1 > 170 && $2 < 110 && $3 < 110 { n++ } END { print n + 0 }'
}
tray_shows_red() { (($(red_in_tray) >= 8)); }
# The text of the tool tip: our window wider than the tray item and lower than a menu, read
# enlarged and negated (light text on a dark tip).
tip_text() {
    local tip
    tip=$(our_windows | awk '$4 > 64 && $5 < 60 { print $1; exit }')
    [[ -n "$tip" ]] || return 1
    import -window "$tip" "$root/tip.png" 2>/dev/null || return 1
    convert "$root/tip.png" -colorspace gray -negate -resize 300% "$root/tip-big.png" 2>/dev/null || return 1
    OMP_THREAD_LIMIT=1 tesseract "$root/tip-big.png" - --psm 7 2>/dev/null | tr '\n' ' '
}
tip_reads_the_time() { [[ "$(tip_text)" =~ Recording\ [0-9]+:[0-9]{2} ]]; }
tray_shows_no_red() { (($(red_in_tray) == 0)); }
action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}

home=$root/home

# The program's command with its folders in $home.
program() {
    echo env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" TMPDIR="$home/tmp" \
        XDG_RUNTIME_DIR="$home/runtime" "$binary"
}

# True once the program is past its launch and handles what it is sent.
settled() { answers "$home/runtime" $(program); }

start_program() {
    rm -rf "$home"
    mkdir -p "$home/data/Zephyrsnap" "$home/config/kestrelcapture" "$home/tmp" "$home/runtime"
    chmod 0700 "$home/runtime"
    # A later launch (the data folder exists): not the first-run notice. Started as an
    # autostart entry, so it opens no Library window either and the desktop stays clear.
    $(program) --background >"$root/stdout" 2>"$root/stderr" &
    pid=$!
}

# Ends the program with SIGTERM; sets `problem` unless it ended at once with status 0.
stop_program() {
    kill -s TERM "$pid" 2>/dev/null
    if ! poll 100 gone "$pid"; then
        problem="still running 10 s after SIGTERM"
        kill -s KILL "$pid" 2>/dev/null
    fi
    wait "$pid"
    local status=$?
    pid=""
    [[ -z "$problem" && $status -ne 0 ]] && problem="exit status $status"
}

if [[ -z "${DISPLAY:-}" ]]; then
    echo "FAIL: no DISPLAY; run under xvfb-run"
    exit 1
fi
start_session_bus

# 5 first, while no tray host runs yet.
start_program
problem=""
# The item is shown, if at all, during the launch: once the program answers, it would be up.
if ! poll 100 catches "$pid" 15 || ! poll 100 settled; then
    problem="didn't come up without a tray host"
    gone "$pid" && problem="died without a tray host"
elif tray_item >/dev/null; then
    problem="showed a tray item with no tray to hold it"
fi
[[ -z "$problem" ]] && stop_program
report "no tray host: runs without an item" "$problem" "$root/stderr"

icewm >/dev/null 2>&1 &
wm=$!
if ! poll 100 selection_owned _NET_SYSTEM_TRAY_S0; then
    echo "FAIL: icewm's tray never took the tray selection"
    exit 1
fi

start_program
problem=""
if ! poll 100 tray_item >/dev/null; then
    problem="no tray item appeared"
fi
item=$(tray_item)
report "tray item appears" "$problem" "$root/stderr"

if [[ -n "$item" ]]; then
    read -r _ x y w h <<<"$item"
    cx=$((x + w / 2))
    cy=$((y + h / 2))
    shoot tray

    # A full-screen capture takes our windows off the screen for the grab, but the tray icon
    # is the panel's: it stays, and the tray never maps it back if it went.
    problem=""
    answer=$(gdbus call --session --timeout 30 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture \
        --method com.quorvian.kestrelcapture.TakeFullScreenScreenshot 2>&1)
    [[ "$answer" == *".png'"* ]] || problem="the capture answered: $answer"
    # Anything the capture changed on the screen has reached the server once it answers again.
    poll 100 settled || problem="stopped answering after the capture"
    tray_item >/dev/null || problem="the tray icon was gone after a full-screen capture"
    report "a full-screen capture leaves the tray icon in the tray" "$problem" "$root/stderr"

    xdotool mousemove "$cx" "$cy" click 3
    problem=""
    poll 50 open_menu >/dev/null || problem="no menu opened on a right click"
    # An open menu takes the keyboard; keys sent before then go elsewhere.
    [[ -z "$problem" ]] && ! poll 50 keyboard_taken && problem="the menu never took the keyboard"
    shoot tray-menu
    xdotool key Escape
    if [[ -z "$problem" ]] && ! poll 50 menu_closed; then
        problem="the menu stayed open after Escape"
    fi
    report "right click opens the menu" "$problem" "$root/stderr"

    xdotool mousemove "$cx" "$cy" click 1
    problem=""
    poll 50 notch_sheet >/dev/null || problem="a left click opened no notch home"
    # The second click finds the first one's work done.
    [[ -z "$problem" ]] && ! poll 100 settled && problem="stopped answering after a left click"
    shoot tray-home
    xdotool mousemove "$cx" "$cy" click 1
    if [[ -z "$problem" ]] && ! poll 50 no_notch_sheet; then
        problem="a second left click left the notch home open"
    fi
    report "left click toggles the notch home" "$problem" "$root/stderr"

    # The menu's last entry is "Quit Kestrel Capture", with Ctrl+Q beside it. The click comes
    # once the program has handled the closing of the notch home, so it is not taken as part
    # of that.
    problem=""
    if ! poll 100 settled; then
        problem="stopped answering after the notch home closed"
    elif ! xdotool mousemove "$cx" "$cy" click 3 || ! poll 50 open_menu >/dev/null; then
        problem="no menu to quit from"
    elif ! poll 50 keyboard_taken; then
        problem="the menu to quit from never took the keyboard"
    else
        xdotool key ctrl+q
        if poll 100 gone "$pid"; then
            wait "$pid"
            status=$?
            pid=""
            ((status == 0)) || problem="exit status $status after Quit"
        else
            problem="still running 10 s after Ctrl+Q in the menu"
        fi
    fi
    report "Ctrl+Q in the menu ends the program" "$problem" "$root/stderr"
fi

if [[ -n "$pid" ]]; then
    problem=""
    stop_program
    report "ends cleanly" "$problem" "$root/stderr"
fi

# A recording records the system sound: a private sound server with a null sink gives it one.
problem=""
private_sound_server
start_program
if [[ -n "$problem" ]]; then
    :  # the sound server's own failure, said by private_sound_server
elif ! poll 100 tray_item >/dev/null || ! poll 100 settled; then
    problem="no tray item to show a recording"
elif ! tray_shows_no_red; then
    problem="the idle item showed red"
else
    answer=$(action StartScreenRecording 2>&1)
    if [[ "$answer" != "()" ]]; then
        problem="StartScreenRecording answered: $answer"
    elif ! poll 100 tray_shows_red; then
        problem="no red dot in the tray while recording ($(red_in_tray) red pixels)"
    elif ! command -v tesseract >/dev/null; then
        problem="tesseract is missing"
    else
        # The pointer on the item shows its tool tip, which has the time recorded.
        item=$(tray_item)
        read -r _ item_x item_y _ _ <<<"$item"
        # The tip waits for a move over the item after the pointer came in, and each move starts
        # its delay again: so a one-pixel move only once a second while no tip has come.
        tries=0
        tip_after_a_move() {
            ((tries++ % 10 == 0)) && xdotool mousemove $((item_x + 12 + tries % 2)) $((item_y + 12))
            tip_reads_the_time
        }
        xdotool mousemove $((item_x + 12)) $((item_y + 12))
        poll 100 tip_after_a_move || problem="the tray item's tool tip doesn't read the time: '$(tip_text)'"
        xdotool mousemove 960 540
    fi
    shoot tray-recording
    answer=$(action StopScreenRecording 2>&1)
    [[ "$answer" == "()" ]] || problem="$problem; StopScreenRecording answered: $answer"
    [[ -z "$problem" ]] && ! poll 100 tray_shows_no_red && problem="the red dot stayed after the stop"
fi
[[ -n "$pid" ]] && stop_program
report "the tray item shows a running recording" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

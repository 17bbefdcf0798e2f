#!/usr/bin/env bash
# Usage: screenheads.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# One RandR output shown as two monitors side by side, as a split wide monitor or a remote
# desktop shows it: RandR lists one output, Xinerama two heads. With the pointer on the right
# head, Alt+1 covers both heads and puts the pick bar on the right one; a full-screen shot over
# D-Bus is the right head's 960x1080 pixels. Set KC_SHOTS to a folder to keep a picture of the
# overlay.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "the heads of one output are screens of their own"; }
desktop_script_start xdotool gdbus dbus-launch python3 convert display identify tesseract
start_session_bus
helpers+=("$DBUS_SESSION_BUS_PID")
mkdir -p "$root/home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"

# The two monitors: the left one holds the output, the right one none.
split_screen LEFT:0:960 RIGHT:960:960 || { problem="the screen couldn't be split into two monitors"; finish; }

# The desktop behind: a red left head, a blue right one.
convert -size 960x1080 xc:'#c03020' xc:'#2040c0' +append "$root/backdrop.png"
display -window root "$root/backdrop.png" 2>/dev/null

HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 || { problem="the program never came up"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }
# Our windows covering a whole head, one "x width" each.
head_panels() { our_windows | awk '$3 == 0 && $4 == 960 && $5 == 1080 { print $2 }' | sort -n | tr '\n' ' '; }
both_heads_covered() { [[ "$(head_panels)" == "0 960 " ]]; }

xdotool mousemove 1440 540
xdotool key alt+1
poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay"; finish; }
poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; finish; }
poll 50 both_heads_covered || problem="the overlay's panels cover the heads at x = $(head_panels)"
if ! poll 50 word_at Area 0 120 >/dev/null; then
    problem="$problem; no pick bar with Area at the top"
else
    shoot screenheads-overlay
    at=$(word_at Area 0 120)
    ((${at%% *} > 960)) || problem="$problem; the pick bar is on the left head (Area at $at)"
fi
xdotool key Escape
poll 100 bash -c "! xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1" ||
    problem="$problem; Escape left the overlay open"

# The pointer is still on the right head, and nothing of ours is frontmost.
answer=$(gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
    --object-path /com/quorvian/kestrelcapture \
    --method com.quorvian.kestrelcapture.TakeFullScreenScreenshot 2>&1)
shot=$(sed -n "s/^('\(.*\)',)$/\1/p" <<<"$answer")
if [[ ! -f "$shot" ]]; then
    problem="$problem; the full-screen shot answered: $answer"
else
    size=$(identify -format '%wx%h' "$shot")
    colour=$(convert "$shot" -crop 1x1+480+540 -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}')
    [[ "$size" == 960x1080 && "$colour" == "#2040C0" ]] ||
        problem="$problem; the full-screen shot is $size showing $colour, not the right head"
fi
finish

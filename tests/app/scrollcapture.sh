#!/usr/bin/env bash
# Usage: scrollcapture.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# The overlay's mode keys and the scrolling capture's outline on the real program: an area
# dragged out and S pressed starts a scrolling capture, and while it runs an outline marks the
# area on screen (with no compositing manager, a ring just outside the area) while the area
# itself stays as it is; Alt+1 finishes the capture and the outline goes. Then the same with a
# Russian keyboard layout set (setxkbmap ru), where the key right of A types "ы": the key is
# pressed by its place on the keyboard, and it still starts the scrolling capture.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "S starts a scrolling capture (also on a Russian layout) and its outline shows"; }
desktop_script_start xdotool convert display import python3 setxkbmap

# Presses and releases the key with the X keycode $1, as the keyboard sends it.
press_keycode() { python3 "$(dirname "${BASH_SOURCE[0]}")/tools/keycode.py" press "$1"; }
# The X keycode of the key that types the keysym named $1 in the layout set now.
keycode_of() { python3 "$(dirname "${BASH_SOURCE[0]}")/tools/keycode.py" of "$1"; }

overlay_gone() { ! keyboard_taken; }

# The area dragged out below: 600 x 400 at (500, 300).
area_x=500 area_y=300 area_w=600 area_h=400

# How many of the pixels of the one-pixel ring just outside the area, and of the area itself,
# differ from the backdrop there: "ring area".
outline_counts() {
    import -window root "$root/screen.png" 2>/dev/null || return 1
    python3 - "$root/screen.png" "$root/backdrop.png" $area_x $area_y $area_w $area_h <<'PYTHON'
import subprocess, sys
screen, backdrop = sys.argv[1], sys.argv[2]
x, y, w, h = map(int, sys.argv[3:7])
def pixels(path, gx, gy, gw, gh):
    raw = subprocess.run(["convert", path, "-crop", "%dx%d+%d+%d" % (gw, gh, gx, gy), "+repage",
                          "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
    return [raw[i:i + 3] for i in range(0, len(raw), 3)]
def differing(gx, gy, gw, gh):
    a, b = pixels(screen, gx, gy, gw, gh), pixels(backdrop, gx, gy, gw, gh)
    return sum(1 for p, q in zip(a, b) if max(abs(p[i] - q[i]) for i in range(3)) > 24)
ring = (differing(x, y - 1, w, 1) + differing(x, y + h, w, 1) +
        differing(x - 1, y, 1, h) + differing(x + w, y, 1, h))
inside = differing(x + 2, y + 2, w - 4, h - 4)
print(ring, inside)
PYTHON
}
outline_shown() {
    local counts
    counts=$(outline_counts) || return 1
    read -r ring inside <<<"$counts"
    # Nearly the whole ring is drawn over, nothing inside the area is.
    ((ring > 2 * (area_w + area_h) * 9 / 10 && inside == 0))
}
outline_gone() {
    local counts
    counts=$(outline_counts) || return 1
    read -r ring inside <<<"$counts"
    ((ring == 0))
}

# A scrolling capture started from the overlay by pressing the key with keycode $1; $2 names
# the case in the problem.
scroll_capture_with_key() {
    xdotool key alt+1
    poll 100 keyboard_taken || { problem="$2: Alt+1 didn't open the capture overlay"; return 1; }
    xdotool mousemove $area_x $area_y mousedown 1 mousemove 800 500 \
        mousemove $((area_x + area_w)) $((area_y + area_h)) mouseup 1
    # The selection is adjusted once the drag has ended: the mode keys work then.
    press_keycode "$1"
    poll 100 overlay_gone || { problem="$2: the overlay stayed after S"; return 1; }
    poll 100 outline_shown || {
        problem="$2: no outline around the area during the scrolling capture ($(outline_counts))"
        return 1
    }
    shoot "scrollcapture-$2"
    xdotool key alt+1
    poll 100 outline_gone || { problem="$2: the outline stayed after Alt+1 finished the capture"; return 1; }
}

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
gradient_backdrop || finish

setxkbmap us
s_key=$(keycode_of s) || { problem="no key types s on the US layout"; finish; }

XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" \
    "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 key_grabbed 8 1 || { problem="the capture shortcut Alt+1 was not grabbed"; finish; }

scroll_capture_with_key "$s_key" "us" || finish

setxkbmap ru
[[ "$(keycode_of Cyrillic_yeru)" == "$s_key" ]] ||
    { problem="the Russian layout doesn't put ы on the key right of A"; setxkbmap us; finish; }
scroll_capture_with_key "$s_key" "ru"
setxkbmap us
finish

#!/usr/bin/env bash
# Usage: desktop-screenshot.sh KESTRELCAPTURE OUT.png   (inside a desktop: DISPLAY set, e.g.
#        xvfb-run -a -s "-screen 0 3840x2160x24" bench/tools/desktop-screenshot.sh ...)
#
# A real desktop for the PNG figures (stills-figures.sh): icewm and its task bar over a shaded
# backdrop, the program's Library and settings windows, and some of X's own programs (a font
# chooser, message windows holding source files of this project), the whole screen then grabbed
# by ImageMagick into OUT.png.
set -uo pipefail

binary=$1
out=$2
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(mktemp -d)
pids=()
cleanup() {
    local p
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
poll() {
    local tenths=$1 i
    shift
    for ((i = 0; i < tenths; i++)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}
convert=/usr/bin/convert

read -r width height < <(xdpyinfo | awk '/dimensions:/ { split($2, s, "x"); print s[1], s[2] }')
icewm >/dev/null 2>&1 &
pids+=("$!")
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
poll 100 wm_up || { echo "icewm never came up" >&2; exit 1; }
"$convert" -size "${width}x${height}" gradient:'#204060'-'#6080a0' -depth 8 "$root/backdrop.png"
icewmbg --image="$root/backdrop.png" >/dev/null 2>&1 &
pids+=("$!")

eval "$(dbus-launch --sh-syntax)"
mkdir -p "$root/home" "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
program() {
    HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" "$binary" "$@" >/dev/null 2>&1
}
program &
pids+=("$!")
# The program's largest window, as "<id> <width>".
largest() {
    local w best="" most=0
    for w in $(xdotool search --onlyvisible --classname '^kestrelcapture$' 2>/dev/null); do
        eval "$(xdotool getwindowgeometry --shell "$w")"
        ((WIDTH > most)) && { best=$w; most=$WIDTH; }
    done
    [[ -n "$best" ]] && echo "$best $most"
}
started() { [[ -n "$(largest)" ]]; }
poll 200 started || { echo "the program never showed a window" >&2; exit 1; }
# A second start hands the link to the first, which opens its Library.
program kestrelcapture://LIBRARY &
library=""
library_shown() {
    local width
    read -r library width < <(largest) && ((width >= 600))
}
poll 200 library_shown || { echo "the Library never showed" >&2; exit 1; }
xdotool windowsize "$library" 1800 1200 windowmove "$library" 120 160
xdotool windowactivate --sync "$library" key ctrl+comma 2>/dev/null

xfontsel >/dev/null 2>&1 &
pids+=("$!")
sources=("$here/BenchDriver.cpp" "$here/../../src/platform/linux/BandedPngEncoder.cpp"
         "$here/../../src/platform/linux/TesseractTextRecognizer.cpp")
x=1700
for source in "${sources[@]}"; do
    head -90 "$source" | xmessage -file - -geometry 1500x1300+$x+$((x / 5)) >/dev/null 2>&1 &
    pids+=("$!")
    x=$((x + 260))
done
# Every window drawn: the screen stays the same for a second.
previous=""
steady() {
    local now
    now=$(import -window root -depth 8 rgb:- 2>/dev/null | md5sum)
    [[ "$now" == "$previous" ]] && return 0
    previous=$now
    sleep 1
    return 1
}
poll 30 steady
import -window root -depth 8 "$out"

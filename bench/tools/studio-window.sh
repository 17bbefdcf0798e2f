#!/usr/bin/env bash
# Usage: studio-window.sh PATH_TO_KESTRELCAPTURE [MINUTES] [CYCLES]
#
# The Studio's memory and its answer to Space on the real program, on a private 1920x1080 Xvfb
# with icewm and a private sound server (a null sink). A recording of
# MINUTES (10) as the recorder writes it (1080p60, a key frame a second, fragmented, a mono
# microphone and a stereo system-sound track; the pointer moving and clicking, so zooms and
# click sounds are made) lies in the Recordings folder; the program opens the Library, and a
# double click on the card opens the Studio. Measured, as resident memory (VmRSS) in MB: idle
# before the Studio opened, with the Studio open (10 s after its window came), and 20 s after
# its window closed, over CYCLES (3) openings; then the peak (VmHWM, reset when the export
# starts) of an MP4 export of the whole recording, from Ctrl+E and Return to the movie in the
# export folder. The goals: closed ≤ 1.25x idle, the export's peak ≤ 400 MB at any length.
# Space: at ten places a second apart (Shift+Right), paused and left to rest for a second, the
# time from the key (sent through XTest) to the first change of the preview on screen, read
# every millisecond; the goal: within one frame (16.7 ms) of the key.
# PROGRAM_CORES ("2,3") for the program, the server on the others. RECORDINGS names a folder that
# keeps each length's movie once made (a long one takes minutes to make), for the next run.
# PROGRAM_WRAPPER ("heaptrack" or another command) runs the program under it. KEEP_EXPORT names
# a file the exported movie is copied to, to compare exports.
set -uo pipefail
binary=$1
minutes=${2:-10}
cycles=${3:-3}
program_cores=${PROGRAM_CORES:-2,3}
for tool in ffmpeg xdotool icewm Xvfb xdpyinfo dbus-launch python3 taskset pulseaudio pactl; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

root=$(mktemp -d)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    # The program saves its settings as it ends: the folder goes once it and the others are gone.
    for p in "${pids[@]}"; do
        for ((i = 0; i < 50; i++)); do kill -0 "$p" 2>/dev/null || break; sleep 0.1; done
    done
    # KC_SHOTS names a folder for what is left to look at: the program's standard error.
    [[ -n "${KC_SHOTS:-}" && -f "$root/stderr" ]] && cp "$root/stderr" "$KC_SHOTS/stderr.txt"
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
wait_for() {  # TENTHS COMMAND...
    local tenths=$1
    shift
    for ((i = 0; i < tenths; i++)); do "$@" && return 0; sleep 0.1; done
    return 1
}
rss() { awk -v key="$1:" '$1 == key { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
load() { cut -d' ' -f1-3 /proc/loadavg; }

# The server takes the first free display itself, so two runs at once never share one.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$root/display" >/dev/null 2>&1 &
pids+=("$!")
display_named() { [[ -s "$root/display" ]]; }
wait_for 100 display_named || { echo "Xvfb took no display" >&2; exit 1; }
export DISPLAY=":$(head -1 "$root/display")"
wait_for 100 xdpyinfo >/dev/null 2>&1 || { echo "Xvfb never answered" >&2; exit 1; }
eval "$(dbus-launch --sh-syntax)"
icewm >/dev/null 2>&1 &
pids+=("$!")
mkdir -p "$root/pulse"
export PULSE_SERVER="unix:$root/pulse/native"
HOME="$root" XDG_RUNTIME_DIR="$root/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=false \
    --log-level=error --disable-shm=true --load="module-native-protocol-unix socket=$root/pulse/native" \
    --load="module-null-sink sink_name=speakers rate=48000" --load="module-always-sink" >/dev/null 2>&1 &
pids+=("$!")
wait_for 100 pactl info >/dev/null 2>&1 || { echo "the sound server never answered" >&2; exit 1; }
wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
wait_for 600 wm_up || { echo "icewm never came up" >&2; exit 1; }

# The recording.
session="$root/data/Zephyrsnap/Recordings/Kestrelcapture_2025-03-05-14-07-09_A1B2C3.zephyrsnaprec"
mkdir -p "$session" "$root/data/Zephyrsnap/History" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime" \
    "$root/export" "$root/home"
chmod 0700 "$root/runtime"
seconds=$((minutes * 60))
kept=${RECORDINGS:+$RECORDINGS/screen-$minutes-min.mov}
if [[ -n "$kept" && -s "$kept" ]]; then
    ln -s "$kept" "$session/screen.mov"
else
    nice ffmpeg -nostdin -y -v error -f lavfi -i "testsrc2=s=1920x1080:d=$seconds:r=60" \
        -f lavfi -i "sine=f=300:d=$seconds" -f lavfi -i "sine=f=500:d=$seconds" -map 0 -map 1 -map 2 \
        -c:v libx264 -preset ultrafast -g 60 -bf 0 -sc_threshold 0 -pix_fmt yuv420p \
        -c:a aac -ac:a:0 1 -ac:a:1 2 -movflags +frag_keyframe+empty_moov+default_base_moof "$session/screen.mov" ||
        { echo "ffmpeg could not make the recording" >&2; exit 1; }
    if [[ -n "$kept" ]]; then
        mkdir -p "$RECORDINGS" && cp "$session/screen.mov" "$kept.part" && mv "$kept.part" "$kept"
    fi
fi
cat >"$session/capture.json" <<JSON
{"version":1,"createdAt":"2025-03-05T13:07:09Z","duration":$seconds,"pixelWidth":1920,"pixelHeight":1080,
 "pixelScale":1,"includesSystemAudio":true,"includesMicrophone":true,"pointerSynthesized":true}
JSON
python3 - "$session/input.json" "$seconds" <<'PY'
import json, math, sys
seconds = int(sys.argv[2])
travel = [{"time": i / 30, "x": 960 + 700 * math.sin(i / 97), "y": 540 + 400 * math.cos(i / 61)}
          for i in range(seconds * 30)]
presses = []
for t in range(3, seconds, 7):
    presses += [{"time": t, "x": 960, "y": 540, "button": 0, "phase": "down"},
                {"time": t + 0.1, "x": 960, "y": 540, "button": 0, "phase": "up"}]
json.dump({"formatVersion": 1, "travel": travel, "presses": presses, "keystrokes": [], "artwork": []},
          open(sys.argv[1], "w"))
PY
# MP4 at the recording's size as the export's settings.
python3 "$(dirname "${BASH_SOURCE[0]}")/../../tests/app/tools/mp4-export-settings.py" \
    "$root/config/kestrelcapture/settings.json" "$root/export"

HOME="$root/home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" taskset -c "$program_cores" ${PROGRAM_WRAPPER:-} "$binary" >"$root/stdout" 2>"$root/stderr" &
pid=$!
pids+=("$pid")
if [[ -n "${PROGRAM_WRAPPER:-}" ]]; then  # the program is the wrapper's child
    program() { pgrep -P "$pid" -x "$(basename "$binary" | cut -c1-15)"; }
    wait_for 300 program >/dev/null || { echo "the wrapper started no program" >&2; exit 1; }
    pid=$(program)
    pids=("$pid" "${pids[@]}")
fi
library_window() { xdotool search --onlyvisible --name '^Library$' 2>/dev/null | head -1; }
wait_for 300 library_window >/dev/null || { echo "the Library did not open" >&2; exit 1; }
sleep 5
library=$(library_window)
studio_window() { xdotool search --onlyvisible --name "^Recording" 2>/dev/null | head -1; }
studio_gone() { [[ -z "$(studio_window)" ]]; }
open_studio() {
    xdotool windowactivate --sync "$library" 2>/dev/null
    eval "$(xdotool getwindowgeometry --shell "$library")"
    xdotool mousemove $((X + 346)) $((Y + 161)) click --repeat 2 --delay 80 1
    wait_for 300 studio_window >/dev/null || {
        [[ -n "${KC_SHOTS:-}" ]] && import -window root "$KC_SHOTS/no-studio.png"
        echo "the card's double click opened no Studio" >&2
        exit 1
    }
    studio=$(studio_window)
    xdotool windowactivate --sync "$studio" 2>/dev/null
}

idle=$(rss VmRSS)
echo "studio.memory.idle $idle MB before the Studio opened; load $(load)"
for ((cycle = 1; cycle <= cycles; cycle++)); do
    open_studio
    sleep 10
    open=$(rss VmRSS)
    xdotool key ctrl+w
    wait_for 100 studio_gone || { echo "Ctrl+W left the Studio open" >&2; exit 1; }
    # Off the Library's card, whose hover preview would play the recording meanwhile.
    xdotool mousemove 1910 500
    sleep 20
    closed=$(rss VmRSS)
    echo "studio.memory.cycle$cycle $open MB open, $closed MB 20 s after closing;" \
        "$(awk -v a="$closed" -v b="$idle" 'BEGIN { printf "%.2f", a / b }')x idle; load $(load)"
done

# Space: the key through XTest, then the preview's middle read until it changes; Space again.
space_to_picture() {  # X Y WIDTH HEIGHT of the region to watch
    python3 - "$@" <<'PY'
import ctypes, sys, time
x = ctypes.cdll.LoadLibrary("libX11.so.6")
xt = ctypes.cdll.LoadLibrary("libXtst.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XOpenDisplay.argtypes = [ctypes.c_char_p]
x.XDefaultRootWindow.restype = ctypes.c_ulong
x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
x.XGetImage.restype = ctypes.c_void_p
x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint, ctypes.c_uint,
                        ctypes.c_ulong, ctypes.c_int]
x.XDestroyImage.argtypes = [ctypes.c_void_p]
x.XKeysymToKeycode.restype = ctypes.c_ubyte
x.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XFlush.argtypes = [ctypes.c_void_p]
xt.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
class Image(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                ("bytes_per_line", ctypes.c_int)]
display = x.XOpenDisplay(None)
root = x.XDefaultRootWindow(display)
left, top, width, height = map(int, sys.argv[1:5])
def grab():
    image = x.XGetImage(display, root, left, top, width, height, 0xFFFFFFFF, 2)
    info = Image.from_address(image)
    data = ctypes.string_at(info.data, info.bytes_per_line * info.height)
    x.XDestroyImage(image)
    return data
space = x.XKeysymToKeycode(display, 0x20)
def key():
    xt.XTestFakeKeyEvent(display, space, 1, 0)
    xt.XTestFakeKeyEvent(display, space, 0, 0)
    x.XFlush(display)
before = grab()
started = time.monotonic()
key()
while grab() == before:
    if time.monotonic() - started > 10:
        break
print("%.1f" % ((time.monotonic() - started) * 1000))
time.sleep(0.3)
key()
PY
}
open_studio
sleep 10
eval "$(xdotool getwindowgeometry --shell "$studio")"
latencies=""
for ((place = 0; place < 10; place++)); do
    xdotool key shift+Right
    sleep 1
    latencies+=" $(space_to_picture $((X + 500)) $((Y + 282)) 400 240)"
    sleep 1
done
echo "studio.space $(echo "$latencies" | awk '{ for (i = 1; i <= NF; i++) { s += $i; if ($i > m) m = $i } printf "%.1f ms mean, %.1f ms worst", s / NF, m }')" \
    "from Space to the first new picture on screen (ms:$latencies); load $(load)"
xdotool key ctrl+w
wait_for 100 studio_gone || { echo "Ctrl+W left the Studio open" >&2; exit 1; }

[[ "${EXPORT:-1}" == 0 ]] && exit 0
open_studio
sleep 10
before=$(rss VmRSS)
exported() { compgen -G "$root/export/*.mp4" >/dev/null; }
echo 5 >"/proc/$pid/clear_refs"
started=$(date +%s.%N)
xdotool key ctrl+e
sheet() { xdotool search --onlyvisible --name '^Export$' 2>/dev/null | head -1; }
wait_for 100 sheet >/dev/null || { echo "Ctrl+E opened no export sheet" >&2; exit 1; }
xdotool windowactivate --sync "$(sheet)" 2>/dev/null
xdotool key Return
wait_for $((seconds * 100)) exported || { echo "no movie in the export folder" >&2; exit 1; }
ended=$(date +%s.%N)
# The movie reads once the program has closed it (its index is written last).
whole() { ffprobe -v error "$root"/export/*.mp4 >/dev/null 2>&1; }
[[ -n "${KEEP_EXPORT:-}" ]] && { wait_for 300 whole && cp "$root"/export/*.mp4 "$KEEP_EXPORT"; }
echo "studio.memory.export $(rss VmHWM) MB peak (goal ≤ 400 at any length; from $before MB open) exporting $minutes min to MP4 in" \
    "$(awk -v s="$started" -v e="$ended" 'BEGIN { printf "%.1f", e - s }') s; load $(load)"

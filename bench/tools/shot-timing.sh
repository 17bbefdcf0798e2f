#!/usr/bin/env bash
# Usage: shot-timing.sh PATH_TO_KESTRELCAPTURE [RUNS]   (inside a test desktop: DISPLAY set)
#
# Full-screen shots as a script takes them, timed from the call to its answer: ours over D-Bus
# (TakeFullScreenScreenshot answers once the file and its history row are written) and, when
# installed, Flameshot's "flameshot full -p FOLDER" against its running daemon, alternated so
# both see the same machine. Then the program's resident memory: idle before its first shot, and
# fifteen seconds after twenty more shots, each also as its anonymous part alone. The shots play
# their sound through a private sound server (a null sink, whose long latency holds what it is
# handed for a second or two) when pulseaudio is installed; the same shot alone, after the
# sound before it has long played out, is timed too. One figure per line: "<figure> <value>
# <unit>".
set -uo pipefail

binary=$1
runs=${2:-10}
root=$(mktemp -d)
pid=""
flameshot_pid=""
pulse_pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    [[ -n "$flameshot_pid" ]] && kill "$flameshot_pid" 2>/dev/null
    [[ -n "$pulse_pid" ]] && kill "$pulse_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

eval "$(dbus-launch --sh-syntax)"
if command -v pulseaudio >/dev/null; then
    mkdir -p "$root/pulse"
    export PULSE_SERVER="unix:$root/pulse/native"
    HOME="$root" XDG_RUNTIME_DIR="$root/pulse" pulseaudio --daemonize=no -n --exit-idle-time=-1 \
        --use-pid-file=false --log-level=error --disable-shm=true \
        --load="module-native-protocol-unix socket=$root/pulse/native" \
        --load="module-null-sink sink_name=speakers rate=48000" >/dev/null 2>&1 &
    pulse_pid=$!
    for _ in $(seq 100); do pactl info >/dev/null 2>&1 && break; sleep 0.1; done
fi
mkdir -p "$root/data" "$root/config/kestrelcapture" "$root/tmp" "$root/runtime" "$root/flameshot"
chmod 0700 "$root/runtime"
env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
    XDG_RUNTIME_DIR="$root/runtime" "$binary" --background >"$root/stdout" 2>"$root/stderr" &
pid=$!
for _ in $(seq 100); do
    gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 && break
    sleep 0.1
done

rss() { awk -v key="${1:-VmRSS}:" '$1 == key { print $2 / 1024 }' "/proc/$pid/status"; }
sleep 5
idle=$(rss)
idle_anonymous=$(rss RssAnon)

ours() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture \
        --method com.quorvian.kestrelcapture.TakeFullScreenScreenshot >/dev/null
}
theirs() { flameshot full -p "$root/flameshot" >/dev/null 2>&1; }

have_flameshot=""
if command -v flameshot >/dev/null; then
    env XDG_CONFIG_HOME="$root/config" flameshot >/dev/null 2>&1 &
    flameshot_pid=$!
    theirs && have_flameshot=1  # its first shot starts what it loads lazily
fi
ours  # likewise

milliseconds() {
    local start end
    start=$(date +%s%N)
    "$@"
    end=$(date +%s%N)
    echo $(((end - start) / 1000))
}
median() { sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'; }

: >"$root/ours.times"
: >"$root/theirs.times"
for ((i = 0; i < runs; i++)); do
    milliseconds ours >>"$root/ours.times"
    [[ -n "$have_flameshot" ]] && milliseconds theirs >>"$root/theirs.times"
done
size=$(xdpyinfo 2>/dev/null | awk '/dimensions:/ { print $2 }')
ours_ms=$(median <"$root/ours.times")
echo "shot.ours.time $ours_ms ms $size (in a row)"
: >"$root/alone.times"
for ((i = 0; i < 3; i++)); do
    sleep 4  # the sound of the shot before has played out and closed
    milliseconds ours >>"$root/alone.times"
done
echo "shot.ours.alone.time $(median <"$root/alone.times") ms $size"
if [[ -n "$have_flameshot" ]]; then
    theirs_ms=$(median <"$root/theirs.times")
    echo "shot.flameshot.time $theirs_ms ms $size"
    echo "shot.ours.time_ratio $(awk -v a="$ours_ms" -v b="$theirs_ms" 'BEGIN { printf "%.2f", a / b }') x $size"
fi

echo "memory.idle $idle MB"
echo "memory.idle.anonymous $idle_anonymous MB"
for ((i = 0; i < 20; i++)); do ours; done
sleep 15
echo "memory.after_twenty_shots $(rss) MB $size"
# The rest of the resident memory is pages of files (code, fonts) the first shot touched once,
# which the kernel can drop and read again.
echo "memory.after_twenty_shots.anonymous $(rss RssAnon) MB $size"

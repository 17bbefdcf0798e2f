#!/usr/bin/env bash
# Usage: live-recording.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_SCREEN_MOTION [SECONDS] [SIZE] [ROUNDS]
#
# A live recording of a screen whose whole picture changes every frame (kc_screen_motion at 59
# frames a second on a private Xvfb of SIZE, 1920x1080 unless given), SECONDS long (20), beside
# ffmpeg's x11grab with libx264 at the same settings as ours (ultrafast, 4:2:0, 30 Mb/s, a key
# frame every 60 frames, no B-frames), alternated ROUNDS times (3). Both run on the same two
# cores (RECORD_CORES, "6,7"); the server and the moving picture on two others (SCREEN_CORES,
# "4,5"). For each run: the distinct frames the movie kept, the frames shown while it recorded,
# the CPU-seconds the recorder used from its start to its movie's end, and its resident memory
# idle before the recording, at its peak, and ten seconds after the movie was finished (the
# card of the recording shown; nothing exported). One figure per line:
# "<figure> <value> <unit> <notes>"; the machine's load first.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/moving-screen.sh"

binary=$1
motion=$2
seconds=${3:-20}
size=${4:-1920x1080}
rounds=${5:-3}
record_cores=${RECORD_CORES:-6,7}

for tool in ffmpeg gdbus dbus-launch taskset Xvfb; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done

start_moving_screen "$size"

echo "machine.load $(cut -d' ' -f1-3 /proc/loadavg) loadavg $(nproc) cores; recorder on $record_cores"

# kept MOVIE: the distinct frames and the span of frame numbers in the movie.
kept() {
    ffmpeg -v error -i "$1" -vf "crop=720:40:40:300,format=gray" -f rawvideo - | "$motion" count
}
report() {  # NAME MOVIE CPU_TICKS
    local line distinct first last shown
    line=$(kept "$2")
    distinct=$(awk '{ print $2 }' <<<"$line")
    first=$(awk '{ split($4, r, "-"); print r[1] }' <<<"$line")
    last=$(awk '{ split($4, r, "-"); print r[2] }' <<<"$line")
    shown=$((last - first + 1))
    echo "live.$1.kept $distinct frames of $shown shown ($(awk -v k="$distinct" -v s="$shown" 'BEGIN { printf "%.3f", k / s }')x) $size ${seconds}s"
    echo "live.$1.cpu $(awk -v t="$3" -v h="$ticks" 'BEGIN { printf "%.2f", t / h }') cpu-seconds $size ${seconds}s"
}

ours() {
    local home=$root/ours
    start_program '{"recordingSystemAudio":false,"afterCapture.recording":"copyLink"}' "$record_cores" || return 1
    local before after idle
    idle=$(rss VmRSS)
    before=$(cpu_ticks "$pid")
    gdbus call --session --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
        --method com.quorvian.kestrelcapture.StartScreenRecording >/dev/null
    sleep "$seconds"
    gdbus call --session --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
        --method com.quorvian.kestrelcapture.StopScreenRecording >/dev/null
    manifest() { compgen -G "$home/data/Zephyrsnap/Recordings/*.zephyrsnaprec/capture.json" >/dev/null; }
    wait_for 600 manifest || { echo "no capture.json after the stop" >&2; return 1; }
    after=$(cpu_ticks "$pid")
    sleep 10
    echo "live.ours.memory $idle MB idle before, $(rss VmHWM) MB at the peak, $(rss VmRSS) MB 10 s after $size"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
    report ours "$(compgen -G "$home/data/Zephyrsnap/Recordings/*.zephyrsnaprec/screen.mov" | head -n 1)" \
        $((after - before))
    grep -h "Screen recording:" "$home/stderr" | sed 's/^/live.ours.log /'
}

theirs() {
    local movie=$root/ffmpeg.mov
    rm -f "$movie"
    taskset -c "$record_cores" /usr/bin/time -f "%U %S" -o "$root/ffmpeg.time" \
        ffmpeg -v error -y -f x11grab -framerate 60 -video_size "$size" -i "$display" -t "$seconds" \
        -c:v libx264 -preset ultrafast -pix_fmt yuv420p -b:v 30M -g 60 -bf 0 "$movie"
    local cpu
    cpu=$(awk -v h="$ticks" '{ printf "%d", ($1 + $2) * h }' "$root/ffmpeg.time")
    report ffmpeg "$movie" "$cpu"
}

for ((round = 0; round < rounds; round++)); do
    ours
    theirs
done
echo "machine.load $(cut -d' ' -f1-3 /proc/loadavg) loadavg after"

#!/usr/bin/env bash
# Usage: save-to-folder.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_SCREEN_MOTION [SECONDS] [ROUNDS]
#
# "Save to folder" after a recording: the program records a screen whose whole picture changes
# every frame (kc_screen_motion at 59 frames a second on a private 1920x1080 Xvfb) for SECONDS
# (20) with "After a recording" set to "Save to folder", then renders the recording with its
# look (the default backdrop, padding, shadow, the drawn pointer, synthesised zooms) and copies
# it into the export folder. Measured from the stop to the movie complete in the export folder:
# the seconds, the CPU-seconds, the peak resident memory (reset at the stop) and the resident
# memory idle before the recording and 30 s after the save. Beside it, in the same round and on
# the same cores, ffmpeg doing the comparable plain work on the same recording (scaled to the
# card, padded to the canvas, libx264 at the same preset and bit rate), and the idle memory of
# the program started afresh 30 s after one full-screen screenshot: what the interface's first
# use costs without any movie work. The program and ffmpeg
# run on SAVE_CORES ("2,3"), the server and the moving picture on SCREEN_CORES ("4,5").
# Alternated ROUNDS times (1). One figure per line, the machine's load beside each.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/moving-screen.sh"

binary=$1
motion=$2
seconds=${3:-20}
rounds=${4:-1}
save_cores=${SAVE_CORES:-2,3}

for tool in ffmpeg ffprobe gdbus dbus-launch taskset Xvfb xdpyinfo; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "missing: /usr/bin/time" >&2; exit 1; }
load() { cut -d' ' -f1-3 /proc/loadavg; }
now() { date +%s.%N; }

start_moving_screen 1920x1080

echo "machine.load $(load) loadavg $(nproc) cores; program and ffmpeg on $save_cores"

call() {
    gdbus call --session --dest com.quorvian.kestrelcapture --object-path /com/quorvian/kestrelcapture \
        --method "com.quorvian.kestrelcapture.$1" >/dev/null
}

# The one movie in the export folder, once it is whole (readable and no longer growing).
saved_movie() {
    local movie size
    movie=$(compgen -G "$home/export/*" | head -n 1)
    [[ -n "$movie" ]] || return 1
    compgen -G "$home/data/Zephyrsnap/Recordings/*.zephyrsnaprec/render.json" >/dev/null || return 1
    size=$(stat -c %s "$movie")
    ffprobe -v error -show_entries format=duration -of csv=p=0 "$movie" >/dev/null 2>&1 || return 1
    sleep 0.2
    [[ "$(stat -c %s "$movie")" == "$size" ]] || return 1
    echo "$movie"
}

# The program's resident and anonymous kB by mapping: "RSS ANON NAME", "[anon]" for the heap
# and other unnamed memory.
by_mapping() {
    awk '/^[0-9a-f]+-[0-9a-f]+ / { name = (NF >= 6) ? $6 : "[anon]" }
         $1 == "Rss:" { kb[name] += $2 } $1 == "Anonymous:" { anon[name] += $2 }
         END { for (n in kb) printf "%d %d %s\n", kb[n], anon[n], n }' "/proc/$pid/smaps"
}

ours() {
    home=$root/ours
    start_program "$(printf '{"recordingSystemAudio":false,"afterCapture.recording":"saveToFolder","exportDirectoryPath":"%s"}' \
        "$home/export")" "$save_cores" || return 1
    local idle idle_parts start end before after movie
    idle=$(rss VmRSS)
    idle_parts="$(rss RssAnon) anonymous, $(rss RssFile) files"
    by_mapping >"$root/idle.mappings"
    call StartScreenRecording
    # The resident memory while recording, every 20 s.
    local elapsed=0 samples=""
    while ((elapsed + 20 <= seconds)); do
        sleep 20
        elapsed=$((elapsed + 20))
        samples+=" ${elapsed}s $(rss VmRSS)"
    done
    sleep $((seconds - elapsed))
    echo "save.ours.recording.memory MB at$samples"
    echo 5 >"/proc/$pid/clear_refs"  # the peak from here on
    before=$(cpu_ticks "$pid")
    start=$(now)
    call StopScreenRecording
    movie=$(wait_for 3000 saved_movie) || { echo "nothing saved in 300 s" >&2; return 1; }
    end=$(now)
    after=$(cpu_ticks "$pid")
    local peak
    peak=$(rss VmHWM)
    sleep 30
    echo "save.ours $(awk -v s="$start" -v e="$end" 'BEGIN { printf "%.2f", e - s }') s" \
        "($(awk -v s="$start" -v e="$end" -v d="$seconds" 'BEGIN { printf "%.2f", d / (e - s) }')x real time)" \
        "$(awk -v t=$((after - before)) -v h="$ticks" 'BEGIN { printf "%.2f", t / h }') cpu-seconds" \
        "$peak MB peak; load $(load)"
    echo "save.ours.memory $idle MB idle before the recording ($idle_parts), $(rss VmRSS) MB 30 s after the save" \
        "($(rss RssAnon) anonymous, $(rss RssFile) files);" \
        "$(awk -v a="$(rss VmRSS)" -v b="$idle" 'BEGIN { printf "%.2f", a / b }')x"
    # Where the resident memory grew, by mapping (the largest ten).
    by_mapping >"$root/after.mappings"
    awk 'NR == FNR { rss[$3] = $1; anon[$3] = $2; next }
         { printf "%d %d %s\n", $1 - rss[$3], $2 - anon[$3], $3 }' "$root/idle.mappings" "$root/after.mappings" |
        sort -rn | head -n 10 |
        awk '{ printf "save.ours.memory.grew %+.1f MB (%+.1f anonymous) %s\n", $1 / 1024, $2 / 1024, $3 }'
    canvas=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0:s=x "$movie")
    echo "save.ours.movie $(ffprobe -v error -select_streams v:0 -show_entries stream=width,height,nb_frames,r_frame_rate \
        -of csv=p=0 "$movie") $(stat -c %s "$movie") bytes"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
    grep -h "StudioExport: Export" "$home/stderr" | sed 's/^/save.ours.log /'
    screen=$(compgen -G "$home/data/Zephyrsnap/Recordings/*.zephyrsnaprec/screen.mov" | head -n 1)
    # KEEP_SESSION=FOLDER: the recording's session folder is copied there, for rendering again.
    if [[ -n "${KEEP_SESSION:-}" ]]; then cp -r "$(dirname "$screen")" "$KEEP_SESSION"; fi
}

# ffmpeg on the same recording, into a movie of our movie's size: the picture scaled to a card
# 0.9 of its width, padded to the canvas, 60 fps, libx264 at the export's preset, profile, key
# frame interval and bit rate (pixels x 30 x 0.107 x 2^0.75), the sound kept.
theirs() {
    local width height card_w card_h bitrate start end
    width=${canvas%x*}
    height=${canvas#*x}
    card_w=$(awk -v w="$width" 'BEGIN { printf "%d", int(w * 0.9 / 2) * 2 }')
    card_h=$(awk -v w="$card_w" 'BEGIN { printf "%d", int(w * 1080 / 1920 / 2) * 2 }')
    bitrate=$(awk -v w="$width" -v h="$height" 'BEGIN { printf "%d", w * h * 30 * 0.107 * (60 / 30) ^ 0.75 }')
    start=$(now)
    taskset -c "$save_cores" /usr/bin/time -f "%U %S %M" -o "$root/time" \
        ffmpeg -nostdin -v error -y -i "$screen" -vf \
        "scale=$card_w:$card_h:flags=bicubic,pad=$width:$height:(ow-iw)/2:(oh-ih)/2:color=0x285ac8,format=yuv420p" \
        -r 60 -c:v libx264 -preset ultrafast -profile:v high -coder 1 -g 120 -b:v "$bitrate" \
        -c:a aac -b:a 256k "$root/ffmpeg.mov" || return 1
    end=$(now)
    awk -v s="$start" -v e="$end" -v d="$seconds" -v l="$(load)" \
        '{ printf "save.ffmpeg %.2f s (%.2fx real time) %.2f cpu-seconds %.0f MB peak; load %s\n", e - s, d / (e - s), $1 + $2, $3 / 1024, l }' \
        "$root/time"
}

# The program afresh, one full-screen screenshot instead of the recording, idle 30 s after it.
still_only() {
    home=$root/still
    start_program '{}' "$save_cores" || return 1
    local idle
    idle=$(rss VmRSS)
    call TakeFullScreenScreenshot
    sleep 30
    echo "save.still_only.memory $idle MB idle before, $(rss VmRSS) MB 30 s after one screenshot" \
        "($(rss RssAnon) anonymous, $(rss RssFile) files);" \
        "$(awk -v a="$(rss VmRSS)" -v b="$idle" 'BEGIN { printf "%.2f", a / b }')x"
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    pid=""
}

for ((round = 1; round <= rounds; round++)); do
    ours || exit 1
    theirs || { echo "ffmpeg failed" >&2; exit 1; }
    still_only || { echo "the screenshot run failed" >&2; exit 1; }
done
echo "machine.load $(load) loadavg after"

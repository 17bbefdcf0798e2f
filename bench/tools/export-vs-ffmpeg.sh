#!/usr/bin/env bash
# Usage: export-vs-ffmpeg.sh PATH_TO_KC_STUDIO_EXPORT_BENCH [ROUNDS] [PRESET]
#
# The Studio's export of the 10 s 1080p60 benchmark recording (kc_studio_export_bench's
# BM_Export1080p60: blurred wallpaper, card shadow, a panning zoom with motion blur, the pointer,
# the mix of its two sound tracks) beside the ffmpeg command doing the comparable plain work on
# the same files: the recording scaled to the card, padded to the canvas, a pointer overlaid
# along the same path, the two sound tracks mixed; libx264 at the same PRESET ("ultrafast", the
# export's own), profile, CABAC, key frame interval and bit rate, AAC at the same rate.
# Alternated ROUNDS times (3), both on the same two cores (EXPORT_CORES, "2,3"). For each run:
# seconds from start to finished movie and the CPU-seconds used; then the ratio of ffmpeg's time
# to ours (above 1: the export is quicker). One figure per line, the machine's load beside each.
set -uo pipefail

bench=$1
rounds=${2:-3}
preset=${3:-ultrafast}
cores=${EXPORT_CORES:-2,3}
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

for tool in ffmpeg taskset; do
    command -v "$tool" >/dev/null || { echo "missing: $tool" >&2; exit 1; }
done
[[ -x /usr/bin/time ]] || { echo "missing: /usr/bin/time" >&2; exit 1; }

load() { cut -d' ' -f1-3 /proc/loadavg; }
# The export's video bit rate at "high" quality: pixels × 30 × 0.107 × (fps / 30)^0.75.
bitrate=$(awk 'BEGIN { printf "%d", 1920 * 1080 * 30 * 0.107 * (60 / 30) ^ 0.75 }')

# The inputs, made by the benchmark itself (its first run, not counted), and a pointer picture.
KC_EXPORT_BENCH_FOLDER="$root" "$bench" --benchmark_filter="Export1080p60/$preset" >/dev/null 2>&1 ||
    { echo "the export benchmark failed" >&2; exit 1; }
ffmpeg -nostdin -v error -y -f lavfi -i "color=c=white:s=24x36,format=rgba" -frames:v 1 "$root/pointer.png"

echo "machine.load $(load) loadavg $(nproc) cores; both on cores $cores; preset $preset"

studio() {  # prints "SECONDS CPU_SECONDS PEAK_MB"
    KC_EXPORT_BENCH_FOLDER="$root" taskset -c "$cores" /usr/bin/time -f "%U %S %M" -o "$root/time" \
        "$bench" --benchmark_filter="Export1080p60/$preset/" --benchmark_format=json >"$root/studio.json" 2>/dev/null ||
        return 1
    local seconds
    seconds=$(awk -F'[:,]' '/"real_time"/ { gsub(/ /, "", $2); print $2; exit }' "$root/studio.json")
    awk -v s="$seconds" '{ printf "%.2f %.2f %.0f\n", s, $1 + $2, $3 / 1024 }' "$root/time"
}

ffmpeg_export() {  # prints "SECONDS CPU_SECONDS PEAK_MB"
    local start end
    start=$(date +%s.%N)
    taskset -c "$cores" /usr/bin/time -f "%U %S %M" -o "$root/time" \
        ffmpeg -nostdin -v error -y -i "$root/screen.mov" -loop 1 -i "$root/pointer.png" -filter_complex \
        "[0:v]scale=1536:864:flags=bicubic,pad=1920:1080:192:108:color=0x285ac8[card];[card][1:v]overlay=x='192+1152*t/10':y='108+648*t/10':shortest=1,format=yuv420p[v];[0:a:0][0:a:1]amix=inputs=2[a]" \
        -map "[v]" -map "[a]" -r 60 -c:v libx264 -preset "$preset" -profile:v high -coder 1 -g 120 \
        -b:v "$bitrate" -c:a aac -b:a 256k -ar 48000 -ac 2 "$root/ffmpeg.mov" || return 1
    end=$(date +%s.%N)
    awk -v s="$start" -v e="$end" '{ printf "%.2f %.2f %.0f\n", e - s, $1 + $2, $3 / 1024 }' "$root/time"
}

for ((round = 1; round <= rounds; round++)); do
    read -r ours ours_cpu ours_peak < <(studio) || { echo "the export failed" >&2; exit 1; }
    echo "export.studio $ours s ($(awk -v s="$ours" 'BEGIN { printf "%.2f", 10 / s }')x real time) $ours_cpu cpu-seconds $ours_peak MB peak; load $(load)"
    read -r theirs theirs_cpu theirs_peak < <(ffmpeg_export) || { echo "ffmpeg failed" >&2; exit 1; }
    echo "export.ffmpeg $theirs s ($(awk -v s="$theirs" 'BEGIN { printf "%.2f", 10 / s }')x real time) $theirs_cpu cpu-seconds $theirs_peak MB peak; load $(load)"
    echo "export.speed_vs_ffmpeg $(awk -v a="$ours" -v b="$theirs" 'BEGIN { printf "%.2f", b / a }')x round $round"
done

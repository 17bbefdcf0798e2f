#!/usr/bin/env bash
# Usage: stills-figures.sh BENCH_DRIVER [CORES] [RUNS] [PICTURE.png...]
#
# The still road's figures beside their anchors, everything pinned to CORES (default "6,7"),
# each figure the median of RUNS runs (default 3), ours and the anchor taken in turn:
#  - PNG: the capture's encoder on the driver's 4K interface picture and on each PICTURE given
#    (a real desktop screenshot: desktop-screenshot.sh makes one), beside libpng at its defaults
#    (zlib level 6, every filter) in the same run. Both files are checked to decode to the same
#    pixels, and ours is read back by ImageMagick as well when it is installed.
#  - Text: the driver's two interface text pictures (rows of words in two columns beside a
#    sidebar, and a settings window's page with a paragraph and buttons) read by the program's
#    recogniser and by the `tesseract` command at its defaults ("tesseract PICTURE OUT"). Both readings are counted by
#    the same rule: the words drawn on the picture found in the read text, split at white
#    space, case-sensitive, each drawn word matched by at most one read word (a multiset). The
#    program's reading is the text it gives the user (words it only guessed at left out).
# One figure per line: "<figure> <value> <unit> <picture>".
set -euo pipefail

driver=$1
cores=${2:-6,7}
runs=${3:-3}
shift $(($# < 3 ? $# : 3))
pictures=("$@")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin() { taskset -c "$cores" "$@"; }

"$driver" pictures "$work" >/dev/null
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# --- PNG ---------------------------------------------------------------------------------------
for picture in "$work/interface-4k.png" "${pictures[@]}"; do
    : >"$work/png.figures"
    for ((i = 0; i < runs; i++)); do
        pin "$driver" png --runs 1 "$picture" >>"$work/png.figures"
    done
    name=$(basename "$picture")
    for figure in png.ours.time png.libpng_default.time png.ours.cpu_time png.libpng_default.cpu_time \
        png.ours.bytes png.libpng_default.bytes; do
        unit=$(awk -v f="$figure" '$1 == f { print $3; exit }' "$work/png.figures")
        value=$(awk -v f="$figure" '$1 == f { print $2 }' "$work/png.figures" | median)
        echo "$figure $value $unit $name"
        printf -v "${figure//./_}" '%s' "$value"
    done
    awk -v a="$png_ours_time" -v b="$png_libpng_default_time" -v n="$name" \
        'BEGIN { printf "png.ours.time_ratio %.3f x %s\n", a / b, n }'
    awk -v a="$png_ours_bytes" -v b="$png_libpng_default_bytes" -v n="$name" \
        'BEGIN { printf "png.ours.size_ratio %.3f x %s\n", a / b, n }'
    same=$(awk '$1 == "png.ours.same_pixels" { s += $2; n++ } END { print (s == n) ? 1 : 0 }' \
        "$work/png.figures")
    echo "png.ours.same_pixels $same bool $name"
    if [[ -x /usr/bin/convert ]]; then
        pin "$driver" png --runs 1 --keep "$work/ours.png" "$picture" >/dev/null
        if /usr/bin/convert "$work/ours.png" -format '%wx%h' info: >"$work/size" 2>/dev/null; then
            echo "png.ours.imagemagick_reads 1 bool $name ($(cat "$work/size"))"
        else
            echo "png.ours.imagemagick_reads 0 bool $name"
        fi
    fi
done

# --- text --------------------------------------------------------------------------------------
share() {
    python3 - "$1" "$2" <<'PYTHON'
import collections, sys
expected = open(sys.argv[1], encoding="utf-8").read().split()
available = collections.Counter(open(sys.argv[2], encoding="utf-8").read().split())
found = 0
for word in expected:
    if available[word] > 0:
        available[word] -= 1
        found += 1
print("%.4f %d %d" % (found / len(expected), found, len(expected)))
PYTHON
}
# Wall and CPU seconds (user + system) of a command, as "<wall ms> <cpu ms>".
timed() {
    /usr/bin/time -f "%e %U %S" -o "$work/time" "$@" >/dev/null 2>&1
    awk '{ printf "%d %d\n", $1 * 1000, ($2 + $3) * 1000 }' "$work/time"
}
/usr/bin/convert -size 1x1 xc:white "$work/blank.png"
# Ours is timed inside the driver, the engine's model loaded beforehand (the program keeps it
# loaded). The command loads the model on every run, which its time includes; a read of a
# one-pixel picture shows that part of it.
for stem in interface-text interface-settings; do
    picture="$work/$stem.png"
    for list in ours.times ours.cpu cli.times cli.cpu cli.load cli1.times; do : >"$work/$list"; done
    pin tesseract "$picture" "$work/cli" >/dev/null 2>&1  # the files in the page cache
    for ((i = 0; i < runs; i++)); do
        pin "$driver" ocr --runs 1 --text-out "$work/ours.txt" "$picture" >"$work/ours.figures"
        awk '$1 == "ocr.time" { print $2 }' "$work/ours.figures" >>"$work/ours.times"
        awk '$1 == "ocr.cpu_time" { print $2 }' "$work/ours.figures" >>"$work/ours.cpu"
        read -r wall cpu < <(timed taskset -c "$cores" tesseract "$picture" "$work/cli")
        echo "$wall" >>"$work/cli.times"
        echo "$cpu" >>"$work/cli.cpu"
        read -r wall cpu < <(timed taskset -c "$cores" tesseract "$work/blank.png" "$work/blank")
        echo "$wall" >>"$work/cli.load"
        # Its OpenMP threads spin on a busy machine: the command on one thread as well.
        read -r wall cpu < <(timed env OMP_THREAD_LIMIT=1 taskset -c "$cores" tesseract "$picture" \
            "$work/cli1")
        echo "$wall" >>"$work/cli1.times"
    done
    name=$(basename "$picture")
    ours_ms=$(median <"$work/ours.times")
    cli_ms=$(median <"$work/cli.times")
    read -r ours_share ours_found total < <(share "$work/$stem.txt" "$work/ours.txt")
    read -r cli_share cli_found _ < <(share "$work/$stem.txt" "$work/cli.txt")
    echo "ocr.ours.time $ours_ms ms $name"
    echo "ocr.cli.time $cli_ms ms $name"
    echo "ocr.ours.cpu_time $(median <"$work/ours.cpu") ms $name"
    echo "ocr.cli.cpu_time $(median <"$work/cli.cpu") ms $name"
    awk -v a="$ours_ms" -v b="$cli_ms" -v n="$name" \
        'BEGIN { printf "ocr.ours.time_ratio %.3f x %s\n", a / b, n }'
    cli1_ms=$(median <"$work/cli1.times")
    echo "ocr.cli_one_thread.time $cli1_ms ms $name"
    awk -v a="$ours_ms" -v b="$cli1_ms" -v n="$name" \
        'BEGIN { printf "ocr.ours.time_ratio_to_one_thread %.3f x %s\n", a / b, n }'
    echo "ocr.cli.model_load_and_start.time $(median <"$work/cli.load") ms (a 1x1 picture)"
    echo "ocr.ours.word_share $ours_share fraction $name ($ours_found of $total)"
    echo "ocr.cli.word_share $cli_share fraction $name ($cli_found of $total)"
done

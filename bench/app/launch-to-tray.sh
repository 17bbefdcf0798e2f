#!/usr/bin/env bash
# Usage: launch-to-tray.sh PATH_TO_KESTRELCAPTURE [RUNS]
#
# How long the program takes from its start to the tray icon shown, on a test desktop with a
# tray (Xvfb and icewm, private session bus). Each run starts the program with --background
# (nothing else shown), reads the launch marks it prints (main() began, tray icon shown), and
# ends it. Prints every run and the medians. Not a test: it asserts nothing.
set -uo pipefail

binary=$1
runs=${2:-10}

if [[ -z "${DISPLAY:-}" ]]; then
    exec xvfb-run -a -s "-screen 0 1920x1080x24" "$0" "$@"
fi

root=$(mktemp -d)
wm_pid=""
cleanup() {
    [[ -n "$wm_pid" ]] && kill "$wm_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT
eval "$(dbus-launch --sh-syntax)"
icewm >/dev/null 2>&1 &
wm_pid=$!
sleep 2

figures=()
mains=()
for ((run = 1; run <= runs; run++)); do
    home="$root/$run"
    mkdir -p "$home/data" "$home/config" "$home/tmp" "$home/runtime"
    chmod 0700 "$home/runtime"
    env KC_LAUNCH_TIMING=1 QT_QPA_PLATFORM=xcb XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
        TMPDIR="$home/tmp" XDG_RUNTIME_DIR="$home/runtime" \
        "$binary" --background >"$home/stdout" 2>"$home/stderr" &
    pid=$!
    for ((i = 0; i < 100; i++)); do
        grep -q 'Launch: tray icon shown' "$home/stdout" && break
        sleep 0.05
    done
    kill -s TERM "$pid"
    wait "$pid"
    shown=$(sed -n 's/^Launch: tray icon shown at .*, \([0-9]*\) ms after the process started$/\1/p' "$home/stdout")
    began=$(sed -n 's/^Launch: main() began at .*, \([0-9]*\) ms after the process started$/\1/p' "$home/stdout")
    if [[ -z "$shown" ]]; then
        echo "run $run: no tray icon (is a tray host running?)"
        continue
    fi
    echo "run $run: main() began after $began ms, tray icon shown after $shown ms"
    figures+=("$shown")
    mains+=("$((shown - began))")
done

if ((${#figures[@]} > 0)); then
    median=$(printf '%s\n' "${figures[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    from_main=$(printf '%s\n' "${mains[@]}" | sort -n | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }')
    echo "median from process start to tray icon: $median ms; from main() to tray icon: $from_main ms (${#figures[@]} runs)"
fi

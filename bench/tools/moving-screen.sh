# Sourced by the recording benchmarks: a private Xvfb whose whole picture changes every frame
# (kc_screen_motion at 59 frames a second) on SCREEN_CORES ("4,5"), a session bus, the helpers
# they share, and the clean-up of all of it and of the program started as $pid.
# Needs: $motion (kc_screen_motion) set before `start_moving_screen SIZE`; $binary and $home
# before `start_program`.
screen_cores=${SCREEN_CORES:-4,5}
root=$(mktemp -d)
xvfb_pid=""
motion_pid=""
pid=""
cleanup() {
    [[ -n "$pid" ]] && kill "$pid" 2>/dev/null
    [[ -n "$motion_pid" ]] && kill "$motion_pid" 2>/dev/null
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null
    [[ -n "${DBUS_SESSION_BUS_PID:-}" ]] && kill "$DBUS_SESSION_BUS_PID" 2>/dev/null
    rm -rf "$root"
}
trap cleanup EXIT

ticks=$(getconf CLK_TCK)
# utime + stime of a process, all its threads, in clock ticks.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
# A line of the program's /proc status (VmRSS, VmHWM) in MB.
rss() { awk -v key="$1:" '$1 == key { printf "%.1f", $2 / 1024 }' "/proc/$pid/status"; }
wait_for() {  # TRIES COMMAND...: every 0.1 s
    local tries=$1
    shift
    for ((i = 0; i < tries; i++)); do "$@" && return 0; sleep 0.1; done
    return 1
}

start_moving_screen() {  # SIZE (1920x1080)
    local n
    for n in $(seq 50 99); do
        [[ -e /tmp/.X$n-lock ]] && continue
        display=":$n"
        break
    done
    taskset -c "$screen_cores" Xvfb "$display" -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=$display
    wait_for 100 xdpyinfo >/dev/null 2>&1 || { echo "Xvfb never answered" >&2; exit 1; }
    eval "$(dbus-launch --sh-syntax)"
    taskset -c "$screen_cores" "$motion" show --fps 59 >/dev/null 2>&1 &
    motion_pid=$!
    sleep 2  # the picture starts moving
}

# Starts the program in the private folders under $home (made fresh, $home/export too) with
# SETTINGS as its settings.json, on CORES, as $pid, and waits until it is on the session bus and
# its launch work has settled.
start_program() {  # SETTINGS CORES
    rm -rf "$home"
    mkdir -p "$home/data" "$home/config/kestrelcapture" "$home/tmp" "$home/runtime" "$home/export"
    chmod 0700 "$home/runtime"
    printf '%s\n' "$1" >"$home/config/kestrelcapture/settings.json"
    env XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" TMPDIR="$home/tmp" \
        XDG_RUNTIME_DIR="$home/runtime" taskset -c "$2" "$binary" --background \
        >"$home/stdout" 2>"$home/stderr" &
    pid=$!
    published() {
        gdbus introspect --session --dest com.quorvian.kestrelcapture \
            --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1
    }
    wait_for 300 published || { echo "the program never appeared on the bus" >&2; return 1; }
    sleep 3  # launch work settles
}

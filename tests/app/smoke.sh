#!/usr/bin/env bash
# Usage: smoke.sh PATH_TO_KESTRELCAPTURE   (inside a test desktop: DISPLAY must be set)
#
# Starts the program once for each termination signal it handles, with every folder it may
# touch pointed at a fresh temporary folder, waits until it is up, sends the signal and expects
# an orderly exit: status 0 within 10 s and no private temporary folder left behind.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0


run_case() {
    local signal=$1
    local number
    number=$(kill -l "$signal")
    local root
    root=$(mktemp -d)
    mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
    chmod 0700 "$root/runtime"

    # No session bus: the test must not reach (or start) the desktop's real one.
    XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" \
        "$binary" >"$root/stdout" 2>"$root/stderr" &
    local pid=$!

    local problem=""
    # Up means: the handler is installed (a signal sent earlier would simply kill it) and the
    # program is past its start-up (Qt, the tray icon, the launch's last step): it answers a
    # later start.
    if ! poll 100 catches "$pid" "$number"; then
        problem="never installed a handler for SIG$signal"
    elif ! poll 100 answers "$root/runtime" env XDG_DATA_HOME="$root/data" \
        XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" XDG_RUNTIME_DIR="$root/runtime" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus" "$binary"; then
        if gone "$pid"; then
            problem="died during start-up"
        else
            problem="didn't answer a later start within 10 s of its start-up"
        fi
    fi

    if [[ -z "$problem" ]]; then
        kill -s "$signal" "$pid"
        if ! poll 100 gone "$pid"; then
            problem="still running 10 s after SIG$signal"
        fi
    fi

    if [[ -n "$problem" ]]; then
        kill -s KILL "$pid" 2>/dev/null
    fi
    wait "$pid"
    local status=$?
    if [[ -z "$problem" && $status -ne 0 ]]; then
        problem="exit status $status after SIG$signal"
    fi
    if [[ -z "$problem" ]] && compgen -G "$root/tmp/kestrelcapture-*" >/dev/null; then
        problem="left its private temporary folder behind"
    fi

    if [[ -z "$problem" ]]; then
        echo "PASS SIG$signal"
        passed=$((passed + 1))
    else
        echo "FAIL SIG$signal: $problem"
        echo "--- standard error ---"
        cat "$root/stderr"
        echo "----------------------"
        failed=$((failed + 1))
    fi
    rm -rf "$root"
}

if [[ -z "${DISPLAY:-}" ]]; then
    echo "FAIL: no DISPLAY; run under xvfb-run"
    echo "0 passed, 1 failed"
    exit 1
fi

for signal in TERM INT HUP; do
    run_case "$signal"
done

echo "$passed passed, $failed failed"
((failed == 0))

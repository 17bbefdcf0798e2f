#!/usr/bin/env bash
# Usage: test-desktop.sh SCREEN [XVFB_ARGUMENT...] -- COMMAND [ARGUMENT...]
#        (SCREEN: WIDTHxHEIGHTxDEPTH, as Xvfb's -screen 0 takes it)
#
# Runs COMMAND on a test desktop of its own, so that many run side by side: an Xvfb on a display
# number of its own from 100 up, and a private home, data, configuration, cache, runtime and
# temporary folder. There is no session bus (DBUS_SESSION_BUS_ADDRESS names a socket that does
# not exist) and no sound server unless COMMAND starts its own. The server and the folders are
# gone afterwards; the exit status is COMMAND's.
set -u

screen=$1
shift
server_arguments=()
while (($# > 0)) && [[ "$1" != "--" ]]; do
    server_arguments+=("$1")
    shift
done
shift
(($# > 0)) || { echo "usage: test-desktop.sh SCREEN [XVFB_ARGUMENT...] -- COMMAND..." >&2; exit 2; }

base=$(mktemp -d "${TMPDIR:-/tmp}/kc-desktop.XXXXXX") || exit 1
server=""
cleanup() {
    if [[ -n "$server" ]]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
    fi
    rm -rf "$base"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

# The display number: the lowest from 100 whose lock this script holds, until it ends, after its
# server has gone. A server left to pick its own number may take one that another is just
# giving up, whose last act is to unlink the socket of that number: the new server's.
locks=/tmp/kc-test-displays
mkdir -p "$locks" && chmod 1777 "$locks" 2>/dev/null
number=""
for ((n = 100; n < 1000; n++)); do
    exec 9>>"$locks/$n" || continue
    if flock -n 9; then
        # Taken by a server that isn't a test desktop's.
        [[ -e "/tmp/.X11-unix/X$n" ]] || { number=$n; break; }
    fi
    exec 9>&-
done
[[ -n "$number" ]] || { echo "test-desktop.sh: no free display number" >&2; exit 1; }

# The server writes its display number into a pipe once it takes connections; the read waits
# for that line (at most 30 s), and ends at once if the server dies first.
mkfifo "$base/display"
# -noreset: a server whose last client leaves starts over, and a client connecting meanwhile is
# refused ("unable to open X server"): a script's short-lived clients (xdotool, xprop, import)
# come and go all the time.
Xvfb ":$number" -displayfd 3 -noreset -screen 0 "$screen" -nolisten tcp "${server_arguments[@]}" \
    3>"$base/display" >"$base/server.log" 2>&1 &
server=$!
display=""
read -r -t 30 display <"$base/display"
display=$(tr -dc '0-9' <<<"$display")
if [[ -z "$display" ]]; then
    echo "test-desktop.sh: Xvfb did not start:" >&2
    cat "$base/server.log" >&2
    exit 1
fi

mkdir -p "$base/home" "$base/data" "$base/config" "$base/cache" "$base/runtime" "$base/tmp"
chmod 0700 "$base/runtime"
export DISPLAY=":$display"
export HOME="$base/home" XDG_DATA_HOME="$base/data" XDG_CONFIG_HOME="$base/config"
export XDG_CACHE_HOME="$base/cache" XDG_RUNTIME_DIR="$base/runtime" TMPDIR="$base/tmp"
# Whose a process is: every process of this desktop has its temporary folder below this one.
export KC_DESKTOP_TMPDIR="$base/tmp"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$base/no-bus"
# The configuration of the session buses the test starts for itself: none starts a service on
# demand, so a desktop service the machine has installed never joins a test.
export KC_SESSION_BUS_CONFIG="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/session-bus.conf"
unset DBUS_SESSION_BUS_PID XAUTHORITY PULSE_SERVER

"$@"

#!/usr/bin/env bash
# Usage: logoutrace.sh PATH_TO_KESTRELCAPTURE
#        (inside a test desktop: DISPLAY set, though the program runs on X servers of the
#        script's own, which it ends)
#
# A logout ends the X server and sends SIGTERM at the same moment. With a screenshot in the
# editor's Motion mode, a finished recording in the Studio, its card and the Library open under
# a window manager, both come together 20 times, in either order, half of them while the next
# recording runs. Each time the program ends with status 0 (no crash, nothing through the dead
# display), and what SIGTERM saves is saved: the last recording has its "capture.json" and its
# history row.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
runs=20
finish() { report_and_exit "a logout's display loss and SIGTERM together end the program cleanly, $runs times" "logout race"; }
own_servers_script_start icewm xdotool xprop convert
folder=""

data="$root/data"
recordings="$data/Zephyrsnap/Recordings"
motion_folder="$data/Zephyrsnap/Motion"
mkdir -p "$data/Zephyrsnap/History" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
picture="$root/opened.png"
convert -size 400x300 gradient:red-blue "$picture" || { problem="couldn't make the picture"; finish; }

# The program with its arguments, every location in $root; backgrounded, its own process.
program() {
    exec env XDG_DATA_HOME="$data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" "$binary" "$@"
}
window_named() { search_windows --onlyvisible --name "$1" | head -n 1 | grep .; }
sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }
motions() { compgen -G "$motion_folder/*.json" | grep -c .; }

# Starts a recording and waits for its movie to grow: its session folder in $folder. Sets
# $problem on a failure.
record() {
    local before
    before=$(sessions)
    [[ "$(automation_action StartScreenRecording 2>&1)" == "()" ]] || { problem="a recording didn't start"; return 1; }
    new_session() { comm -13 <(echo "$before") <(sessions) | head -n 1 | grep .; }
    poll 150 new_session >/dev/null || { problem="no session folder"; return 1; }
    folder=$(new_session)
    poll 300 movie_longer_than "$folder/screen.mov" 0.5 || { problem="the movie never grew"; return 1; }
}

# One run: the windows open, then the server's end and SIGTERM in the order $1 names, while a
# recording runs when $2 is "recording". Sets $problem on a failure.
logout_once() {
    local order=$1 motions_before editor
    problem=""
    own_x_server "$root" || { server=${own_server:-}; problem="the test's own X server didn't start"; return; }
    server=$own_server
    icewm >/dev/null 2>&1 &
    wm=$!
    wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
    poll 600 wm_up || { problem="icewm never came up"; return; }
    : >"$root/stderr"
    program >>"$root/stdout" 2>>"$root/stderr" &
    pid=$!
    poll 150 window_named '^Library$' >/dev/null || { problem="the Library did not open"; return; }
    # The picture opened with the program goes into the editor, turned to Motion once it shows.
    motions_before=$(motions)
    (program "$picture") >/dev/null 2>&1 || { problem="the running program didn't take the picture"; return; }
    poll 150 window_named '^Kestrel Capture [0-9]' >/dev/null || { problem="no editor for the opened picture"; return; }
    editor=$(window_named '^Kestrel Capture [0-9]')
    xdotool windowactivate --sync "$editor" 2>/dev/null
    # The switch is refused until the picture is in: asked again now and then until the film
    # is planned and stored.
    planned() { (($(motions) > motions_before)); }
    local attempt
    for ((attempt = 0; attempt < 6; attempt++)); do
        xdotool key --window "$editor" ctrl+shift+m 2>/dev/null
        poll 50 planned && break
    done
    planned || { problem="the editor never turned to Motion"; return; }
    # A recording, stopped: the Studio and the recording's card; then, when $2 says so, the
    # next one, which the logout saves.
    record || return
    automation_action StopScreenRecording >/dev/null 2>&1
    poll 300 window_named '^Recording' >/dev/null || { problem="the recording opened no Studio"; return; }
    # The recording's card, folded away behind the Studio: its panel exists, unmapped.
    has_card() { search_windows --name '^Preview$' >/dev/null; }
    poll 150 has_card || { problem="the recording left no card"; return; }
    if [[ "$2" == recording ]]; then record || return; fi

    if [[ "$order" == signal-first ]]; then
        kill -s TERM "$pid"
        kill "$server"
    else
        kill "$server"
        kill -s TERM "$pid"
    fi
    wait "$server" 2>/dev/null
    server=""
    kill "$wm" 2>/dev/null
    wait "$wm" 2>/dev/null
    wm=""
    ended_with_recording_saved "$folder" "$data"
}

# Every order with and without a running recording, in turn.
for ((run = 1; run <= runs; run++)); do
    order=signal-first
    ((run % 2 == 0)) && order=server-first
    running=recording
    (((run - 1) / 2 % 2 == 1)) && running=idle
    logout_once "$order" "$running"
    [[ -n "$pid" ]] && { kill -s KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""; }
    [[ -n "$wm" ]] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; wm=""; }
    [[ -n "$server" ]] && { kill "$server" 2>/dev/null; wait "$server" 2>/dev/null; server=""; }
    if [[ -n "$problem" ]]; then
        problem="run $run ($order, $running): ${problem#; }"
        break
    fi
done
finish

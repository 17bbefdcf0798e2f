#!/usr/bin/env bash
# Usage: displayloss.sh PATH_TO_KESTRELCAPTURE
#        (inside a test desktop: DISPLAY set, though the program runs on X servers of the
#        script's own, which it ends)
#
# The X server goes away under the program, as at a logout: while a recording runs, just
# after one was stopped, and with every kind of window open (the Library, a screenshot in the
# editor, a card, a finished recording in the Studio) under a window manager. Each time the
# program ends by itself with status 0 (no crash), and the recording is saved as at SIGTERM:
# "capture.json" beside a movie that plays, and a history row.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0
finish() {
    echo "FAIL: $problem"
    exit 1
}
own_servers_script_start ffprobe icewm xdotool convert

action() {
    gdbus call --session --timeout 60 --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture --method "com.quorvian.kestrelcapture.$1"
}
recordings="$root/data/Zephyrsnap/Recordings"
sessions() { compgen -G "$recordings/*.zephyrsnaprec" | sort; }

program() {
    env XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" "$binary" "$@"
}
window_named() { xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; }

# $1: "during" ends the server while recording; "after" just after StopScreenRecording answered;
# "windows" once the Library, the editor, a card and the Studio are all open.
lose_display() {
    local when=$1 data="$root/data" before folder seconds picture shot
    problem=""
    own_x_server "$root" || { server=${own_server:-}; problem="the test's own X server didn't start"; return; }
    server=$own_server
    before=$(sessions)
    : >"$root/stderr"
    if [[ "$when" == windows ]]; then
        icewm >/dev/null 2>&1 &
        wm=$!
        wm_up() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; }
        poll 600 wm_up || { problem="icewm never came up"; return; }
        # Not the first start: the Library opens.
        mkdir -p "$data/Zephyrsnap/History"
        program >>"$root/stdout" 2>>"$root/stderr" &
    else
        program --background >>"$root/stdout" 2>>"$root/stderr" &
    fi
    pid=$!
    poll 100 gdbus introspect --session --dest com.quorvian.kestrelcapture \
        --object-path /com/quorvian/kestrelcapture >/dev/null 2>&1 ||
        { problem="the actions never appeared on the bus"; return; }
    if [[ "$when" == windows ]]; then
        poll 150 window_named '^Library$' || { problem="the Library did not open"; return; }
        # A picture opened with the program goes into the editor.
        picture="$root/opened.png"
        convert -size 400x300 gradient:red-blue "$picture"
        program "$picture" >/dev/null 2>&1 || { problem="the running program didn't take the picture"; return; }
        poll 150 window_named '^Kestrel Capture [0-9]' || { problem="no editor for the opened picture"; return; }
        # A screenshot leaves its card.
        shot=$(action TakeFullScreenScreenshot 2>&1)
        [[ "$shot" == *".png"* ]] || { problem="no screenshot: $shot"; return; }
        poll 150 window_named '^Preview$' || { problem="the screenshot left no card"; return; }
    fi
    [[ "$(action StartScreenRecording 2>&1)" == "()" ]] || { problem="the recording didn't start"; return; }
    new_session() { comm -13 <(echo "$before") <(sessions) | head -n 1; }
    has_new_session() { [[ -n "$(new_session)" ]]; }
    poll 150 has_new_session || { problem="no session folder"; return; }
    folder=$(new_session)
    poll 300 movie_longer_than "$folder/screen.mov" 0.9 || problem="the movie never grew past 0.9 s"
    [[ "$when" != during ]] && action StopScreenRecording >/dev/null 2>&1
    if [[ "$when" == windows ]]; then
        # A finished recording opens in the Studio.
        poll 300 window_named '^Recording' || { problem="the recording opened no Studio"; return; }
    fi
    kill "$server"
    wait "$server" 2>/dev/null
    server=""
    [[ -n "$wm" ]] && { kill "$wm" 2>/dev/null; wait "$wm" 2>/dev/null; wm=""; }
    ended_with_recording_saved "$folder" "$data"
    # Plays: every frame decodes, and they last what the manifest says.
    seconds=$(movie_seconds "$folder/screen.mov")
    ffmpeg -v error -xerror -i "$folder/screen.mov" -f null - >/dev/null 2>&1 ||
        problem="$problem; screen.mov doesn't decode"
    awk -v s="${seconds:-0}" 'BEGIN { exit !(s + 0 >= 0.9) }' ||
        problem="$problem; screen.mov lasts '${seconds}' s"
}

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
for when in during after windows; do
    lose_display "$when"
    case "$when" in
        windows) name="the display goes away with the Library, an editor, a card and the Studio open" ;;
        *) name="the display goes away $when a recording" ;;
    esac
    report "$name: a clean end, the recording saved" "$problem" "$root/stderr"
    [[ -n "$pid" ]] && { kill -s KILL "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; pid=""; }
done

echo "$passed passed, $failed failed"
((failed == 0))

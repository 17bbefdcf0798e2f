#!/usr/bin/env bash
# Usage: editor-road.sh PATH_TO_KESTRELCAPTURE PATH_TO_KC_EDITOR_ROAD
#        (inside a 1920x1080 test desktop: DISPLAY set)
#
# An edit saved over a real capture: the program captures an area of a known picture along the
# screenshot's road (Alt+1, a drag, Return) and ends; the editor tool opens the capture from
# the history, draws three marks, gives it a wallpaper look, crops it and saves, and checks the
# Library and a second editor (see tool/EditorRoadTool.cpp). Here the files are checked as
# files: the base file holds the captured pixels untouched, the screenshot the flattened
# picture (a wallpaper backdrop around a picture of the cropped size), the document three
# marks, the wallpaper and the base file's name, the index the edited row. Set KC_EDITOR_ROAD
# to a folder to keep the three files.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../../app/lib.sh"

binary=$1
road_tool=$2
finish() { report_and_exit "marks, a wallpaper look and a crop saved over a real capture" "an edit saved over a real capture"; }

overlay_shown() { xdotool search --onlyvisible --classname '^kestrelcapture$' >/dev/null 2>&1; }
backdrop_shown() { xdotool search --onlyvisible --name 'backdrop\.png' >/dev/null 2>&1; }
history_has_one_png() {
    local pngs=("$history_folder"/*.png)
    [[ -f "$index" && ${#pngs[@]} -eq 1 && -f "${pngs[0]}" ]]
}

desktop_script_start xdotool convert display identify compare python3

mkdir -p "$root/data" "$root/config" "$root/tmp" "$root/runtime"
chmod 0700 "$root/runtime"
index="$root/data/Zephyrsnap/history.json"
history_folder="$root/data/Zephyrsnap/History"

convert -size 1920x1080 gradient:red-blue \
    \( -size 1080x1920 gradient:black-lime -rotate 90 \) -compose plus -composite -depth 8 \
    "$root/backdrop.png" || { problem="couldn't make the backdrop picture"; finish; }
display -geometry +0+0 -borderwidth 0 "$root/backdrop.png" &
helpers+=("$!")
poll 100 backdrop_shown || { problem="the backdrop window never showed"; finish; }

environment=(XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$root/config" TMPDIR="$root/tmp"
    XDG_RUNTIME_DIR="$root/runtime" DBUS_SESSION_BUS_ADDRESS="unix:path=$root/no-bus")
env "${environment[@]}" "$binary" >"$root/stdout" 2>"$root/stderr" &
pid=$!
poll 100 catches "$pid" 15 || { problem="never installed a SIGTERM handler"; finish; }
poll 100 key_grabbed 8 1 || { problem="the capture shortcut Alt+1 was not grabbed"; finish; }

xdotool key alt+1
poll 100 overlay_shown || { problem="Alt+1 didn't open the capture overlay"; finish; }
poll 100 keyboard_taken || { problem="the capture overlay never took the keyboard"; finish; }
xdotool mousemove 200 200 mousedown 1 mousemove 400 300 mousemove 600 500 mouseup 1
xdotool key Return
poll 150 history_has_one_png || { problem="no PNG in the history within 15 s"; finish; }
shot=("$history_folder"/*.png)
shot=${shot[0]}
convert "$root/backdrop.png" -crop 400x300+200+200 +repage "$root/captured.png"

# The program ends first: the tool is the only writer of the history from here on.
kill -s TERM "$pid"
poll 100 gone "$pid" || { problem="still running 10 s after SIGTERM"; finish; }
pid=""

env "${environment[@]}" "$road_tool" "$shot" >"$root/road" 2>&1 ||
    { problem="$(grep '^problem' "$root/road" || tail -5 "$root/road")"; finish; }
cat "$root/road"

stem=${shot%.png}
base="$stem.base.png"
document="$shot.zephyrsnap"
if [[ -n "${KC_EDITOR_ROAD:-}" ]]; then
    mkdir -p "$KC_EDITOR_ROAD" && cp "$shot" "$base" "$document" "$KC_EDITOR_ROAD/"
fi

# The base file is the crop of the untouched capture: the middle 320x240 of the dragged area.
[[ "$(identify -format '%wx%h' "$base")" == "320x240" ]] ||
    { problem="the base file is $(identify -format '%wx%h' "$base"), expected 320x240"; finish; }
convert "$root/captured.png" -crop 320x240+40+30 +repage "$root/expected-base.png"
differing=$(compare -metric AE "$base" "$root/expected-base.png" null: 2>&1)
[[ "$differing" == "0" ]] || { problem="$differing pixels of the base file differ from the capture"; finish; }

# The screenshot is the flattened picture: larger than the crop by the backdrop around it,
# whose corner shows the wallpaper rather than the capture.
read -r width height < <(identify -format '%w %h' "$shot")
((width > 320 && height > 240)) || { problem="the flattened screenshot is ${width}x$height"; finish; }
corner=$(convert "$shot" -crop 1x1+2+2 -depth 8 txt:- | tail -1 | grep -o '#[0-9A-F]\{6\}')
[[ -n "$corner" && "$corner" != "#000000" ]] || { problem="no wallpaper in the backdrop's corner"; finish; }

python3 - "$document" "$index" "$(basename "$shot")" "$(basename "$base")" <<'PYTHON' >"$root/files" 2>&1 ||
import json, sys
document_path, index_path, shot_name, base_name = sys.argv[1:]
document = json.load(open(document_path))
problems = []
if document.get("version") != 2: problems.append("document version %r" % document.get("version"))
if document.get("baseImageFileName") != base_name: problems.append("document names %r" % document.get("baseImageFileName"))
if len(document.get("shapes", [])) != 3: problems.append("%d marks in the document" % len(document.get("shapes", [])))
if "wallpaper" not in json.dumps(document.get("background")): problems.append("no wallpaper in the stored look")
rows = [row for row in json.load(open(index_path)) if row.get("fileName") == shot_name]
if len(rows) != 1 or not rows[0].get("hasEdits"): problems.append("the history row isn't marked edited")
print("; ".join(problems))
sys.exit(1 if problems else 0)
PYTHON
    { problem="$(cat "$root/files")"; finish; }

leftovers=$(find "$root/tmp" "$history_folder" -mindepth 1 -name '*' \
    ! -name "$(basename "$shot")" ! -name "$(basename "$base")" ! -name "$(basename "$document")" \
    ! -type d | head -3)
[[ -z "$leftovers" ]] || { problem="files left behind: $leftovers"; finish; }
finish

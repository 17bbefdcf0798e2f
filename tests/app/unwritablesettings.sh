#!/usr/bin/env bash
# Usage: unwritablesettings.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# A settings file the program can't write (its folder mounted read-only, in a mount namespace of
# this script's own), under icewm: a change made in the notch's settings is told once, in a
# notice that names the file and the cause, and stays in use for the run (the Library, moved to
# its window, opens there), while the file keeps what it held.
# Set KC_SHOTS to a folder to keep pictures of the notice and the window.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
# The read-only folder is seen by this script and what it starts alone.
own_mount_namespace "$0" "$@"

binary=$1
finish() {
    report_and_exit "a change that can't be written to the settings file is told once and stays for the run" \
        "a settings file that can't be written"
}
desktop_script_start xdotool xprop convert import icewm icewmbg python3 tesseract mount

editor_desktop || finish
# The settings in the home's own configuration folder, where a user's are.
folder="$home/.config/kestrelcapture"
settings="$folder/settings.json"
mkdir -p "$folder" "$history_folder"
convert -size 640x400 gradient:orange-purple -depth 8 "$history_folder/sunset.png"
# Everything the launch would store is there already, so only the change below writes.
echo '{"afterCapture.recording":"openEditor","afterCapture.screenshot":"copyAndShowCard","showsDockIcon":false,"surfacePlacement":"notch"}' >"$settings"
cp "$settings" "$root/settings-before.json"
mount --bind "$folder" "$folder" && mount -o remount,bind,ro "$folder" ||
    { problem="the settings folder could not be made read-only"; finish; }
trap 'umount -l "$folder" 2>/dev/null; desktop_script_cleanup' EXIT
touch "$folder/probe" 2>/dev/null && { problem="the read-only settings folder took a file"; finish; }

open_url() {
    HOME="$home" XDG_DATA_HOME="$root/data" XDG_CONFIG_HOME="$home/.config" TMPDIR="$root/tmp" \
        XDG_RUNTIME_DIR="$root/runtime" timeout 10 "$binary" "$1" >/dev/null 2>&1
}
told() { grep -c '^\[Kestrel Capture\] Settings not saved' "$root/stderr"; }

start_program_in_root XDG_CONFIG_HOME="$home/.config" --background || finish
poll 100 tray_item >/dev/null || { problem="no tray item"; finish; }
open_notch_settings || finish
poll 50 click_word App 0 200 || { problem="no App chip in the settings sheet"; finish; }
poll 50 word_at Window 0 900 >/dev/null || { problem="no Window choice on the App page"; finish; }
(($(told) == 0)) || { problem="a write failed before any change was made"; finish; }
click_word Window 0 900

# The notice: its title, the file and the cause, read at the top of the screen.
says_not_saved() { [[ "$(notice_text)" =~ Settings\ not\ saved.*settings\.json.*\.config/kestrelcapture.*Read-only ]]; }
poll 100 says_not_saved || { problem="no notice naming the file and the cause; read: $(notice_text)"; shoot unwritable-0-no-notice; finish; }
shoot unwritable-1-notice

# Kept for the run: the Library now opens in its window.
open_url kestrelcapture://library
poll 100 library_window >/dev/null || { problem="the Library didn't open in its window after the change"; finish; }
shoot unwritable-2-window
cmp -s "$settings" "$root/settings-before.json" || problem="the settings file changed: $(cat "$settings")"
stop_program
finish

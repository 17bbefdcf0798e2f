#!/usr/bin/env bash
# Usage: numberformat.sh PATH_TO_KESTRELCAPTURE   (inside a test desktop: DISPLAY set)
#
# On a desktop whose locale writes a decimal comma (German here, made with localedef into the
# test's own folder) the program still writes its numbers with a point: the launch's timing
# line, drawn by the same C formatting as the Studio's "4.4s" and the editors' typed values,
# reads "at monotonic N.NNN s", never "N,NNN".
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
finish() { report_and_exit "numbers keep their decimal point under a decimal-comma locale"; }

desktop_script_start localedef icewm convert import
editor_desktop || finish
mkdir -p "$root/locales"
localedef -i de_DE -f UTF-8 "$root/locales/de_DE.UTF-8" >/dev/null 2>&1 ||
    { problem="localedef could not make the German locale (package locales)"; finish; }
start_program_in_root LOCPATH="$root/locales" LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 KC_LAUNCH_TIMING=1 || finish

timing_line() { grep -m1 "Launch: tray icon shown" "$root/stderr"; }
poll 150 timing_line >/dev/null || { problem="the program never logged its launch (stderr: $(tail -3 "$root/stderr"))"; finish; }
line=$(timing_line)
[[ "$line" =~ monotonic\ [0-9]+\.[0-9]{3}\ s ]] || { problem="the launch line reads \"$line\""; finish; }
finish

#!/usr/bin/env bash
# Usage: terminal.sh PATH_TO_KESTRELCAPTURE   (inside a 1920x1080 test desktop: DISPLAY set)
#
# Captures of a terminal (xterm, DejaVu Sans Mono) through the real program under icewm, with
# the keys and clicks a user gives:
#  1. a scrolling capture of `seq 1 400 | nl` scrolled to its first line: Alt+1, a drag over the
#     text, Scroll; the capture scrolls by itself to the end and stops there, and the picture
#     in History holds the 400 lines, each once and in order (read back with tesseract); the
#     same over 400 lines "line N the quick brown fox ..." that differ only in their numbers;
#     and `man bash` under its pager's prompt, scrolled by hand with j, past three screens;
#  2. Text over a file listing (`ls -l /etc | head -30`, DejaVu Sans Mono at 11 px): the
#     clipboard holds at least 94 % of its words in their order, the permissions included.
# Set KC_SHOTS to a folder to keep the pictures of the capture bar and of the results.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

binary=$1
passed=0
failed=0

finish() {
    report "the terminal captures" "$problem" "$root/stderr"
    echo "$passed passed, $failed failed"
    exit 1
}
desktop_script_start xdotool xterm xwininfo python3 convert identify tesseract icewm xclip man col
editor_desktop || finish
start_program_in_root --background || finish
poll 100 key_grabbed 8 1 || { problem="the capture shortcut was not grabbed"; finish; }

shots() { compgen -G "$history_folder/*.png" | sort; }
new_shot() { comm -13 <(echo "$before") <(shots) | head -n 1 | grep .; }
open_overlay() {
    xdotool key alt+1
    poll 100 overlay_shown && poll 100 keyboard_taken
}
# Starts an xterm titled $1 at $2 (columns x rows + x + y) running the command $3 in the font
# $4, and sets $X $Y $WIDTH $HEIGHT to its text area on the screen.
terminal() {
    xterm -T "$1" -sl 2000 -geometry "$2" -fa "$4" -e bash -c "$3; exec tail -f /dev/null" &
    helpers+=("$!")
    poll 100 xdotool search --onlyvisible --name "^$1\$" >/dev/null || return 1
    local window
    window=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
    eval "$(xwininfo -id "$window" | awk '/Absolute upper-left X/ { print "X=" $4 }
        /Absolute upper-left Y/ { print "Y=" $4 } /Width:/ { print "WIDTH=" $2 }
        /Height:/ { print "HEIGHT=" $2 }')"
}
# The stretches of columns of the picture $1 that hold ink anywhere, each as a crop geometry
# (WxH+X+0).
ink_columns() {
    local width height
    read -r width height < <(identify -format '%w %h\n' "$1")
    convert "$1" -colorspace gray -negate -threshold 20% -scale "${width}x1!" -depth 8 txt:- |
        awk -F'[ ,:()]+' -v h="$height" 'NR > 1 {
            ink = $4 > 0
            if (ink && start < 0) start = $1
            if (!ink && start >= 0) { printf "%dx%d+%d+0 ", $1 - start, h, start; start = -1 }
        }
        BEGIN { start = -1 }
        END { if (start >= 0) printf "%dx%d+%d+0 ", $1 + 1 - start, h, start }'
}
# The numbers in the crop $2 of the picture $1, one a line, read with tesseract: space-separated.
numbers_in() {
    convert "$1" -crop "$2" +repage -colorspace gray -bordercolor white -border 20 -resize 200% \
        "$root/column.png"
    OMP_THREAD_LIMIT=1 tesseract "$root/column.png" - --psm 6 -c tessedit_char_whitelist=0123456789 \
        2>/dev/null | awk 'NF { printf "%s ", $0 }'
}
# A checksum of the screen's rectangle $1 (WxH+X+Y).
pixels_of() { import -window root -crop "$1" +repage rgb:- 2>/dev/null | md5sum; }

# A scrolling capture of an xterm titled $1 running $2 (60 columns, 30 rows), scrolled back to
# its first line first: Alt+1, a drag over the text, Scroll; the capture scrolls by itself to
# the end and stops there. Sets $picture to the picture in History and $cw to the width of a
# character, or $problem.
scroll_capture_terminal() {
    picture=""
    before=$(shots)
    if ! terminal "$1" 60x30+200+120 "$2" 'DejaVu Sans Mono:size=10'; then
        problem="the terminal never showed"
        return 1
    fi
    area="${WIDTH}x${HEIGHT}+$X+$Y"
    # The text starts 2 pixels inside the window, and so does the area dragged below.
    cw=$(((WIDTH - 4) / 60))
    # Back to the first line: five lines a click.
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click --repeat 90 --delay 5 4
    steady_reset
    poll 100 steady_for 300 pixels_of "$area" || { problem="the terminal kept changing"; return 1; }
    open_overlay || { problem="Alt+1 didn't open the capture overlay"; return 1; }
    xdotool mousemove $((X + 2)) $((Y + 2)) mousedown 1 mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) \
        mousemove $((X + WIDTH - 2)) $((Y + HEIGHT - 2)) mouseup 1
    poll 50 word_at Scroll 0 1080 >/dev/null || { problem="no Scroll on the capture bar"; return 1; }
    shoot "terminal-$1-capture-bar"
    click_word Scroll 0 1080
    # It stops by itself at the end: 400 lines of about 17 rows, a few a second.
    poll 1200 new_shot >/dev/null || { problem="no capture came back within 120 s of Scroll"; return 1; }
    picture=$(new_shot)
    [[ -n "${KC_SHOTS:-}" ]] && cp "$picture" "$KC_SHOTS/terminal-$1-scrolled.png"
    return 0
}
wanted=$(seq 1 400 | tr '\n' ' ')

# --- 1. a scrolling capture of a terminal to its end ---
# The numbers fill the left of the lines only: the picture is as wide as the area all the same,
# the columns the page leaves blank beside them.
problem=""
if scroll_capture_terminal numbers 'seq 1 400 | nl'; then
    width=$(identify -format %w "$picture")
    ((width == WIDTH - 4)) || problem="the picture is $width pixels wide, the area dragged $((WIDTH - 4))"
    # Each line reads "N N": both columns of numbers, read apart, count 1 to 400.
    columns=$(ink_columns "$picture")
    [[ $(wc -w <<<"$columns") == 2 ]] || problem="the picture doesn't show two columns of numbers"
    for column in $columns; do
        read_numbers=$(numbers_in "$picture" "$column")
        [[ "$read_numbers" == "$wanted" ]] ||
            problem="the picture ($(identify -format '%wx%h' "$picture")) holds the lines: $read_numbers"
    done
fi
dismiss_overlay
report "a scrolling capture of a terminal holds its 400 lines once each, in order, as wide as its area" "$problem" "$root/stderr"

# --- 1b. the same over lines that differ only in their numbers ---
# Scrolled by whole lines, a frame shows the same words at the same places as the frame before:
# only the digits tell that the page moved. The picture still reaches the last line.
problem=""
if scroll_capture_terminal fox 'for i in $(seq 1 400); do printf "line %3d the quick brown fox jumps over the lazy dog\n" $i; done'; then
    read_numbers=$(numbers_in "$picture" "$((3 * cw))x$(identify -format %h "$picture")+$((5 * cw))+0")
    [[ "$read_numbers" == "$wanted" ]] ||
        problem="the picture ($(identify -format '%wx%h' "$picture")) holds the lines: $read_numbers"
fi
dismiss_overlay
report "a scrolling capture of lines that differ only in their numbers holds all 400, in order" "$problem" "$root/stderr"

# --- 1c. a man page scrolled by hand under its prompt ---
# `man bash` in the whole area, down to the pager's prompt on the bottom line ("Manual page
# bash(1) line 1 (press h for help or q to quit)"), which counts the lines as they go by. The
# pointer leaves the area once the capture has put it there, so the capture hands over, and the
# user scrolls with j, one to three lines at a time, then finishes with Alt+1. The picture
# grows past three screens, holds the page's lines in their order, each once, and shows the
# prompt once, at its end.
# The pointer lies within 3 pixels of ($1, $2).
pointer_near() {
    xdotool getmouselocation | awk -F'[ :]' -v x="$1" -v y="$2" '
        { dx = $2 - x; dy = $4 - y; exit !(dx * dx + dy * dy <= 9) }'
}
# The capture follows the user's scrolling from now on: it handed over when the pointer left, or
# found the wheel moved nothing.
handed_over() { notice_text | grep -Eq "Over to you|didn't scroll"; }
# The rows of the picture $1 that are dark in their first 400 columns (the prompt's reverse
# video), as runs "FIRST-LAST" of row numbers.
dark_runs() {
    convert "$1" -crop "400x$(identify -format %h "$1")+2+0" +repage -colorspace gray \
        -scale "1x$(identify -format %h "$1")!" -depth 8 txt:- |
        awk -F'[ ,:()]+' 'NR > 1 {
            dark = $4 < 100
            if (dark && start < 0) start = $2
            if (!dark && start >= 0) { printf "%d-%d ", start, $2 - 1; start = -1 }
            last = $2
        }
        BEGIN { start = -1 }
        END { if (start >= 0) printf "%d-%d ", start, last }'
}
problem=""
before=$(shots)
MANWIDTH=80 man bash 2>/dev/null | col -b | head -n 400 >"$root/manpage.txt"
if ! terminal manpage 80x30+200+120 'man bash' 'DejaVu Sans Mono:size=10'; then
    problem="the terminal never showed"
elif ! { area="${WIDTH}x${HEIGHT}+$X+$Y"; steady_reset; poll 100 steady_for 300 pixels_of "$area"; }; then
    problem="the man page kept changing"
elif ! open_overlay; then
    problem="Alt+1 didn't open the capture overlay"
else
    xdotool mousemove $((X + 2)) $((Y + 2)) mousedown 1 mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) \
        mousemove $((X + WIDTH - 2)) $((Y + HEIGHT - 2)) mouseup 1
    # The area's middle, where the capture puts the pointer.
    middle_x=$((X + WIDTH / 2)) middle_y=$((Y + HEIGHT / 2))
    if ! poll 50 word_at Scroll 0 1080 >/dev/null || ! click_word Scroll 0 1080; then
        problem="no Scroll on the capture bar"
    elif ! poll 100 pointer_near $middle_x $middle_y; then
        problem="the capture never put the pointer over the area ($(xdotool getmouselocation))"
    else
        xdotool mousemove_relative 60 60
        if ! poll 100 handed_over; then
            problem="moving the pointer didn't hand the capture over; the notch read: $(notice_text)"
        else
            # Past three screens of 29 lines, a few lines a press as a reader goes.
            for ((press = 0, line = 1; line < 110; press++)); do
                lines=$((1 + press % 3))
                xdotool key --delay 60 $(printf 'j %.0s' $(seq "$lines"))
                line=$((line + lines))
                steady_reset
                poll 50 steady_for 400 pixels_of "$area" || { problem="the pager kept changing at line $line"; break; }
            done
            xdotool key alt+1
            poll 300 new_shot >/dev/null || problem="${problem:-no capture came back after Alt+1}"
        fi
    fi
fi
if [[ -z "$problem" ]]; then
    picture=$(new_shot)
    [[ -n "${KC_SHOTS:-}" ]] && cp "$picture" "$KC_SHOTS/terminal-manpage-scrolled.png"
    read -r width height < <(identify -format '%w %h\n' "$picture")
    # The area's 30 lines, and as many more as went by: each line once.
    lines_high=$(((HEIGHT - 4) / 30))
    if ((height <= 3 * HEIGHT)); then
        problem="the picture is ${width}x$height, not past three screens of $HEIGHT rows"
    elif ((height != HEIGHT - 4 + (line - 1) * lines_high)); then
        problem="the picture is $height rows high, not the area's $((HEIGHT - 4)) and $((line - 1)) lines of $lines_high more"
    else
        runs=$(dark_runs "$picture")
        last_run=${runs%% }
        last_run=${last_run##* }
        # One prompt, of one text line's rows, ending a few rows above the picture's end.
        [[ $(wc -w <<<"$runs") == 1 && $((height - ${last_run#*-})) -lt 8 ]] ||
            problem="the prompt's dark rows in the ${width}x$height picture are at: $runs"
        convert "$picture" -colorspace gray -resize 200% "$root/manpage-big.png"
        OMP_THREAD_LIMIT=1 tesseract "$root/manpage-big.png" - --psm 6 2>/dev/null >"$root/manpage-read.txt"
        read -r _ _ in_order covered < <(python3 "$(dirname "${BASH_SOURCE[0]}")/tools/words-in-order.py" \
            "$root/manpage.txt" "$root/manpage-read.txt")
        # Words read in the page's order, and how much of the page up to where the picture
        # ends they cover: a line stitched twice or left out shows in one or the other.
        awk -v a="$in_order" -v b="$covered" 'BEGIN { exit !(a >= 0.9 && b >= 0.9) }' ||
            problem="${problem:+$problem; }$in_order of the words read are in the page's order, covering $covered of it, in: $(head -c 600 "$root/manpage-read.txt")"
    fi
fi
dismiss_overlay
report "a man page scrolled by hand under its prompt grows past three screens, in order" "$problem" "$root/stderr"

# --- 2. the text of a file listing, in its rows ---
problem=""
ls -l /etc | head -30 >"$root/listing.txt"
if ! terminal listing 170x34+0+60 "cat '$root/listing.txt'" 'DejaVu Sans Mono:pixelsize=11'; then
    problem="the terminal never showed"
else
    if ! open_overlay; then
        problem="Alt+1 didn't open the capture overlay"
    else
        xdotool mousemove $((X + 1)) $((Y + 1)) mousedown 1 mousemove $((X + 500)) $((Y + 300)) \
            mousemove $((X + 1100)) $((Y + 460)) mouseup 1
        # The bar stands below the area (the screen shows nothing else to read there).
        poll 50 word_at Text $((Y + 460)) $((Y + 600)) >/dev/null
        shoot terminal-3-capture-bar
        if ! click_word Text $((Y + 460)) $((Y + 600)); then
            problem="no Text on the capture bar"
        elif ! poll 300 bash -c 'xclip -o -selection clipboard 2>/dev/null | grep -q root'; then
            problem="the listing's text never reached the clipboard"
        else
            xclip -o -selection clipboard >"$root/copied.txt"
            [[ -n "${KC_SHOTS:-}" ]] && cp "$root/copied.txt" "$KC_SHOTS/terminal-3-listing.txt"
            read -r in_order any_order _ _ < <(python3 "$(dirname "${BASH_SOURCE[0]}")/tools/words-in-order.py" \
                "$root/listing.txt" "$root/copied.txt")
            awk -v a="$in_order" -v b="$any_order" 'BEGIN { exit !(a >= 0.94 && b >= 0.75) }' ||
                problem="$in_order of the words in order, $any_order in any order, in: $(head -c 600 "$root/copied.txt")"
        fi
    fi
fi
dismiss_overlay
report "Text over a file listing copies it in its rows" "$problem" "$root/stderr"

echo "$passed passed, $failed failed"
((failed == 0))

#!/usr/bin/env bash
# Renders one built-in song for the Motion film: the MIDI of scripts/make-music.py through
# fluidsynth with the General MIDI soundfont, its second pass cut out on the bar lines (see
# make-music.py), brought to a peak of -1 dB with one gain for the whole loop, and encoded as AAC
# in an MP4 whose times count samples, so the edit that trims the encoder's padding ends the loop
# on its last sample rather than on the last whole millisecond.
#
#   render-music.sh MAKE_MUSIC_PY SOUNDFONT NAME MIDI OUTPUT.m4a
set -euo pipefail
make_music=$1 soundfont=$2 name=$3 midi=$4 output=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fluidsynth -ni -q -F "$work/song.wav" -r 48000 -g 0.5 -T wav -O s16 "$soundfont" "$midi" >/dev/null
ffmpeg -nostdin -v error -y -i "$work/song.wav" -f f32le -ac 2 -ar 48000 "$work/song.raw"
python3 "$make_music" --loop "$name" 48000 "$work/song.raw" "$work/loop.raw"
ffmpeg -nostdin -v error -y -f f32le -ac 2 -ar 48000 -i "$work/loop.raw" -c:a pcm_f32le "$work/loop.wav"
peak=$(ffmpeg -nostdin -hide_banner -i "$work/loop.wav" -af volumedetect -f null - 2>&1 |
    sed -n 's/.*max_volume: \(-\?[0-9.]*\) dB.*/\1/p')
gain=$(python3 -c "print(-1.0 - float('$peak'))")
ffmpeg -nostdin -v error -y -i "$work/loop.wav" -af "volume=${gain}dB" -c:a aac -b:a 160k \
    -movflags +faststart -movie_timescale 48000 "$work/song.m4a"
mv "$work/song.m4a" "$output"

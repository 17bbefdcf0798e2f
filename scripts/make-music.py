#!/usr/bin/env python3
"""Writes the Motion film's four built-in songs as standard MIDI files.

Each song is 16 bars of our own chords, bass and drums at its tempo, written twice in a row: the
build renders the file with fluidsynth and keeps only the second pass (bars 17 to 32), so the
notes still sounding from bar 16 open the loop exactly as they will when it comes round again,
and the loop's end is a bar line.

The render's effects (chorus, a pad's vibrato) run on their own clocks, not the bars', so the last
tenth of a second of the loop is crossfaded into the sound that leads into its first bar: what
plays at the seam is what played there in the render.

    make-music.py OUTPUT_FOLDER               writes music-<name>.mid for every song
    make-music.py --loop NAME RATE IN OUT     cuts the loop out of the render IN (raw stereo
                                              32-bit floats at RATE) into OUT, the same kind
"""
import array
import struct
import sys
from pathlib import Path

TICKS = 480  # a quarter note
BAR = 4 * TICKS
BARS = 16
DRUMS = 9  # General MIDI's percussion channel

KICK, SNARE, RIM, CLAP, CLOSED_HAT, OPEN_HAT, RIDE, SHAKER = 36, 38, 37, 39, 42, 46, 51, 70


def note(name):
    """'C4' → 60; sharps only."""
    names = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9, "A#": 10, "B": 11}
    pitch, octave = name[:-1], int(name[-1])
    return 12 * (octave + 1) + names[pitch]


def chord(*names):
    return [note(n) for n in names]


class Song:
    def __init__(self, name, bpm):
        self.name = name
        self.bpm = bpm
        self.events = []  # (tick, order, bytes): order puts note-offs before note-ons at one tick
        self.programs = {}

    def program(self, channel, program):
        self.programs[channel] = program

    def play(self, channel, pitch, start, length, velocity):
        self.events.append((start, 1, bytes([0x90 | channel, pitch, velocity])))
        self.events.append((start + length, 0, bytes([0x80 | channel, pitch, 0])))

    def seconds_per_bar(self):
        return 4 * 60.0 / self.bpm

    def midi(self, passes=2):
        body = bytearray()
        body += meta(0, 0x51, struct.pack(">I", round(60_000_000 / self.bpm))[1:])
        body += meta(0, 0x58, bytes([4, 2, 24, 8]))
        head = [(0, 0, bytes([0xC0 | ch, prog])) for ch, prog in sorted(self.programs.items())]
        head += [(0, 0, bytes([0xB0 | ch, 91, 40])) for ch in sorted(self.programs)]  # a little reverb
        events = list(head)
        for p in range(passes):
            events += [(tick + p * BARS * BAR, order, data) for tick, order, data in self.events]
        events.sort(key=lambda e: (e[0], e[1]))
        now = 0
        for tick, _, data in events:
            body += variable(tick - now) + data
            now = tick
        body += meta(BAR // 2, 0x2F, b"")  # half a bar of silence after the last bar line
        return b"MThd" + struct.pack(">IHHH", 6, 0, 1, TICKS) + b"MTrk" + struct.pack(">I", len(body)) + bytes(body)


def variable(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def meta(delta, kind, data):
    return variable(delta) + bytes([0xFF, kind]) + variable(len(data)) + data


def each_bar(progression):
    """(bar index, bar start tick, chord) for the 16 bars, one chord a bar, round and round."""
    for bar in range(BARS):
        yield bar, bar * BAR, progression[bar % len(progression)]


def sunrise():
    song = Song("sunrise", 118)
    song.program(0, 4)    # electric piano
    song.program(1, 33)   # fingered bass
    song.program(2, 25)   # steel guitar, the lead line
    progression = [chord("C4", "E4", "G4"), chord("G3", "B3", "D4"), chord("A3", "C4", "E4"), chord("F3", "A3", "C4")]
    roots = [note("C2"), note("G1"), note("A1"), note("F1")]
    melody = [note(n) for n in ["E5", "G5", "A5", "G5", "D5", "E5", "G5", "E5", "C5", "E5", "D5", "C5", "A4", "C5", "D5", "C5"]]
    for bar, start, notes in each_bar(progression):
        for beat in range(4):  # stabs on every beat, the offbeat lighter
            for pitch in notes:
                song.play(0, pitch, start + beat * TICKS, TICKS // 2, 84)
                song.play(0, pitch, start + beat * TICKS + TICKS // 2, TICKS // 3, 60)
        root = roots[bar % 4]
        for eighth in range(8):
            song.play(1, root + (12 if eighth in (3, 7) else 0), start + eighth * TICKS // 2, TICKS // 2 - 20, 96)
        if bar >= 4:
            for beat in range(4):
                song.play(2, melody[(bar % 4) * 4 + beat], start + beat * TICKS, TICKS - 40, 78)
        for eighth in range(8):
            song.play(DRUMS, CLOSED_HAT, start + eighth * TICKS // 2, 60, 70 if eighth % 2 else 90)
        for beat in (0, 2):
            song.play(DRUMS, KICK, start + beat * TICKS, 120, 110)
        song.play(DRUMS, KICK, start + 2 * TICKS + TICKS // 2, 120, 90)
        for beat in (1, 3):
            song.play(DRUMS, SNARE, start + beat * TICKS, 120, 100)
            song.play(DRUMS, CLAP, start + beat * TICKS, 120, 70)
    return song


def cafe():
    song = Song("cafe", 82)
    song.program(0, 4)    # electric piano
    song.program(1, 32)   # acoustic bass
    progression = [chord("F3", "A3", "C4", "E4"), chord("E3", "G3", "B3", "D4"), chord("D3", "F3", "A3", "C4"), chord("C3", "E3", "G3", "B3")]
    roots = [note("D2"), note("G1"), note("C2"), note("A1")]
    swing = TICKS * 2 // 3  # the offbeat eighth comes late
    for bar, start, notes in each_bar(progression):
        for i, pitch in enumerate(notes):  # a rolled chord, then a softer echo on beat three
            song.play(0, pitch, start + i * 30, 2 * TICKS - 60, 70)
            song.play(0, pitch, start + 2 * TICKS + swing + i * 30, TICKS, 52)
        root = roots[bar % 4]
        song.play(1, root, start, TICKS + swing - 30, 92)
        song.play(1, root + 7, start + TICKS + swing, TICKS // 2, 80)
        song.play(1, root + 12, start + 2 * TICKS + swing, TICKS, 84)
        for beat in range(4):
            song.play(DRUMS, CLOSED_HAT, start + beat * TICKS, 60, 58)
            song.play(DRUMS, CLOSED_HAT, start + beat * TICKS + swing, 60, 40)
        song.play(DRUMS, KICK, start, 120, 96)
        song.play(DRUMS, KICK, start + TICKS + swing, 120, 80)
        song.play(DRUMS, KICK, start + 2 * TICKS + TICKS // 2, 120, 74)
        for beat in (1, 3):
            song.play(DRUMS, RIM, start + beat * TICKS, 120, 76)
    return song


def horizon():
    song = Song("horizon", 68)
    song.program(0, 89)   # warm pad
    song.program(1, 10)   # music box, a slow arpeggio
    song.program(2, 32)   # acoustic bass
    progression = [chord("C4", "E4", "G4", "B4"), chord("A3", "C4", "E4", "G4"), chord("F3", "A3", "C4", "E4"), chord("G3", "B3", "D4", "E4")]
    roots = [note("C2"), note("A1"), note("F1"), note("G1")]
    for bar, start, notes in each_bar(progression):
        for pitch in notes:
            song.play(0, pitch, start, BAR - 10, 62)
        song.play(2, roots[bar % 4], start, BAR - 10, 70)
        arpeggio = [notes[0] + 12, notes[2] + 12, notes[1] + 12, notes[3] + 12]
        for beat in range(4):
            song.play(1, arpeggio[beat], start + beat * TICKS, TICKS * 2, 50 if bar < 8 else 58)
        song.play(DRUMS, SHAKER, start + 3 * TICKS + TICKS // 2, 60, 30)
    return song


def momentum():
    song = Song("momentum", 112)
    song.program(0, 38)   # synth bass
    song.program(1, 81)   # sawtooth lead
    song.program(2, 50)   # string ensemble, the chords under it
    progression = [chord("A3", "C4", "E4"), chord("F3", "A3", "C4"), chord("C4", "E4", "G4"), chord("G3", "B3", "D4")]
    roots = [note("A1"), note("F1"), note("C2"), note("G1")]
    riff = [0, 12, 7, 12]
    for bar, start, notes in each_bar(progression):
        root = roots[bar % 4]
        for sixteenth in range(16):
            song.play(0, root + riff[sixteenth % 4], start + sixteenth * TICKS // 4, TICKS // 4 - 15, 100 if sixteenth % 4 == 0 else 78)
        for pitch in notes:
            song.play(2, pitch, start, BAR - 10, 64)
        if bar >= 8:
            top = notes[-1] + 12
            for eighth, step in enumerate([0, -3, 0, 2, 0, -3, -5, -3]):
                song.play(1, top + step, start + eighth * TICKS // 2, TICKS // 2 - 20, 66)
        for beat in range(4):
            song.play(DRUMS, KICK, start + beat * TICKS, 120, 112)
            song.play(DRUMS, OPEN_HAT if beat % 2 else CLOSED_HAT, start + beat * TICKS + TICKS // 2, 60, 76)
        for sixteenth in range(16):
            song.play(DRUMS, CLOSED_HAT, start + sixteenth * TICKS // 4, 40, 56 if sixteenth % 2 else 66)
        for beat in (1, 3):
            song.play(DRUMS, SNARE, start + beat * TICKS, 120, 104)
    return song


SONGS = {song.name: song for song in (sunrise(), cafe(), horizon(), momentum())}


def cut_loop(song, rate, render, output, crossfade=0.1):
    samples = array.array("f")
    samples.frombytes(Path(render).read_bytes())
    start = round(BARS * song.seconds_per_bar() * rate)
    end = round(2 * BARS * song.seconds_per_bar() * rate)
    fade = round(crossfade * rate)
    loop = samples[2 * start:2 * end]
    if len(loop) != 2 * (end - start):
        raise SystemExit(f"the render of {song.name} is shorter than its two passes")
    for i in range(fade):
        weight = (i + 1) / fade
        for channel in range(2):
            at = 2 * (end - start - fade + i) + channel
            lead_in = samples[2 * (start - fade + i) + channel]
            loop[at] = loop[at] * (1 - weight) + lead_in * weight
    Path(output).write_bytes(loop.tobytes())


def main(argv):
    if len(argv) == 6 and argv[1] == "--loop":
        cut_loop(SONGS[argv[2]], int(argv[3]), argv[4], argv[5])
        return 0
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    folder = Path(argv[1])
    folder.mkdir(parents=True, exist_ok=True)
    for song in SONGS.values():
        (folder / f"music-{song.name}.mid").write_bytes(song.midi())
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

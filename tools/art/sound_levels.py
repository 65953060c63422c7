#!/usr/bin/python3
"""Measures every effect of sounds.txt as a phone would play it and checks that each sits at the
level of its group; writes the table into tools/art/README.md.

    sound_levels.py [--write] [LIST [RES]]

For each effect: its peak, its RMS, and its loudness: the RMS of its loudest 50 ms after a 300 Hz
high-pass (a phone's speaker gives nothing much below that), all in dB below full scale. It also
gives the share of its energy below 200 Hz and between 1 and 5 kHz (where a shot's crack lives).
An effect is wrong when it is silent, when it clips, or when its loudness is more than 6 dB from
the median of its group (shots, impacts, interface); a miss's ricochet must sit below every shot.
Music loops must run at least 30 s before they repeat.

Without --write it checks, and also fails when the README's table is not the one measured now
(generate.sh writes it after the sounds). `.mp3` files are read through Debian's `lame --decode`.
"""

import math
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import wave

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))
README = os.path.join(HERE, "README.md")
TABLE_START = "<!-- sound levels: written by sound_levels.py -->"
TABLE_END = "<!-- end of sound levels -->"

# The group each kind of effect is heard against; music is checked on its own.
GROUPS = {
    "gunshot": "shots", "ricochet": "shots", "explosion": "shots", "grenade": "shots",
    "impact": "impacts", "hurt": "impacts", "buzz": "impacts", "snap": "impacts", "reload": "impacts",
    "dryfire": "impacts",
    "button": "interface", "countdown": "interface", "ding": "interface", "alarm": "interface",
    "whoosh_past": "interface",
}
GROUP_ORDER = ("shots", "impacts", "interface")
SPREAD_DB = 6.0
SILENT_DB = -50.0
CLIP = 32767
MIN_LOOP_SECONDS = 30.0


class LevelError(Exception):
    pass


def db(x):
    return 20.0 * math.log10(x) if x > 1e-12 else -120.0


def _biquad(samples, rate, freq, kind, q=0.7071):
    w0 = 2.0 * math.pi * freq / rate
    alpha = math.sin(w0) / (2.0 * q)
    cos = math.cos(w0)
    if kind == "high":
        b0, b1, b2 = (1 + cos) / 2, -(1 + cos), (1 + cos) / 2
    else:
        b0, b1, b2 = (1 - cos) / 2, 1 - cos, (1 - cos) / 2
    a0, a1, a2 = 1 + alpha, -2 * cos, 1 - alpha
    b0, b1, b2, a1, a2 = b0 / a0, b1 / a0, b2 / a0, a1 / a0, a2 / a0
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in samples:
        y = b0 * x + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def highpass(samples, rate, freq):
    return _biquad(samples, rate, freq, "high")


def lowpass(samples, rate, freq):
    return _biquad(samples, rate, freq, "low")


def _energy(samples):
    return sum(x * x for x in samples)


def loudest(samples, rate, window=0.05):
    """The RMS (0..1) of the loudest window seconds, stepped every 5 ms."""
    n = max(1, int(window * rate))
    step = max(1, int(0.005 * rate))
    squares = [x * x for x in samples] + [0.0] * n
    best = running = sum(squares[:n])
    start = 0
    for start in range(step, len(samples), step):
        running = sum(squares[start:start + n])
        best = max(best, running)
    return math.sqrt(best / n)


def measure(samples, rate):
    """Figures of one effect; samples are floats in -1..1 (1 = full scale)."""
    total = _energy(samples) or 1e-24
    phone = highpass(samples, rate, 300)
    return {
        "peak": db(max((abs(x) for x in samples), default=0.0)),
        "rms": db(math.sqrt(total / max(1, len(samples)))),
        "loudness": db(loudest(phone, rate)),
        "low": _energy(lowpass(lowpass(samples, rate, 200), rate, 200)) / total,
        "crack": _energy(lowpass(lowpass(highpass(highpass(samples, rate, 1000), rate, 1000), rate, 5000),
                                 rate, 5000)) / total,
        "clipped": False,
    }


def read_sound(path):
    """(samples as floats, rate, clipped) of a 16-bit mono WAV, or of an MP3 through lame."""
    if path.endswith(".mp3"):
        lame = shutil.which("lame")
        if not lame:
            raise LevelError("lame is not installed (apt-get install lame; it is listed in tools/packages.txt)")
        with tempfile.TemporaryDirectory() as scratch:
            wav = os.path.join(scratch, "take.wav")
            done = subprocess.run([lame, "--quiet", "--decode", path, wav], capture_output=True, check=False)
            if done.returncode != 0:
                raise LevelError(f"{path}: lame cannot decode it: {done.stderr.decode().strip()}")
            return read_sound(wav)
    try:
        with wave.open(path, "rb") as w:
            if w.getsampwidth() != 2:
                raise LevelError(f"{path}: want 16-bit samples, got {8 * w.getsampwidth()}-bit")
            channels, rate = w.getnchannels(), w.getframerate()
            raw = w.readframes(w.getnframes())
    except (OSError, EOFError, wave.Error) as e:
        raise LevelError(f"{path}: not a readable WAV: {e}") from None
    values = struct.unpack(f"<{len(raw) // 2}h", raw)[::channels]
    clipped = any(v >= CLIP or v <= -CLIP for v in values)
    return [v / 32768.0 for v in values], rate, clipped


def read_rows(listing):
    rows = []
    with open(listing, encoding="utf-8") as f:
        for line in f:
            parts = line.split()
            if len(parts) == 4 and not parts[0].startswith("#"):
                rows.append((parts[0], parts[1]))
    return rows


def survey(listing, res):
    """(effects, music): effects as rows of (path, kind, group, figures), music as (path, seconds)."""
    effects, music = [], []
    for name, kind in read_rows(listing):
        samples, rate, clipped = read_sound(os.path.join(res, name))
        if kind in GROUPS:
            figures = measure(samples, rate)
            figures["clipped"] = clipped
            effects.append((name, kind, GROUPS[kind], figures))
        else:
            music.append((name, len(samples) / rate))
    return effects, music


def faults(effects, music):
    """Every line of what is wrong with the measured sounds (none when all is well)."""
    found = []
    medians = {}
    for group in GROUP_ORDER:
        levels = [f["loudness"] for _, _, g, f in effects if g == group]
        if levels:
            medians[group] = statistics.median(levels)
    for name, kind, group, f in effects:
        if f["loudness"] <= SILENT_DB:
            found.append(f"{name}: silent on a phone (loudest 50 ms {f['loudness']:.1f} dB)")
            continue
        if f["clipped"] or f["peak"] >= -0.01:
            found.append(f"{name}: clips (peak {f['peak']:.2f} dB)")
        off = f["loudness"] - medians[group]
        if abs(off) > SPREAD_DB:
            found.append(f"{name}: {off:+.1f} dB from the median of the {group} ({medians[group]:.1f} dB)")
    shots = [f["loudness"] for _, kind, _, f in effects if kind == "gunshot"]
    for name, kind, _, f in effects:
        if kind == "ricochet" and shots and f["loudness"] >= min(shots):
            found.append(f"{name}: a miss is as loud as a hit ({f['loudness']:.1f} dB, quietest shot "
                         f"{min(shots):.1f} dB)")
    for name, seconds in music:
        if seconds < MIN_LOOP_SECONDS:
            found.append(f"{name}: the loop repeats after {seconds:.1f} s (at least {MIN_LOOP_SECONDS:g} s)")
    return found


def table(effects, music):
    lines = [TABLE_START,
             "",
             "| effect | kind | group | peak dB | RMS dB | loudest 50 ms, over 300 Hz, dB | below 200 Hz | 1-5 kHz |",
             "| --- | --- | --- | ---: | ---: | ---: | ---: | ---: |"]
    order = {g: i for i, g in enumerate(GROUP_ORDER)}
    for name, kind, group, f in sorted(effects, key=lambda row: (order[row[2]], row[0])):
        lines.append(f"| `{name}` | {kind} | {group} | {f['peak']:.1f} | {f['rms']:.1f} | {f['loudness']:.1f} | "
                     f"{100 * f['low']:.0f} % | {100 * f['crack']:.0f} % |")
    lines += ["", "| music | runs before it repeats |", "| --- | ---: |"]
    lines += [f"| `{name}` | {seconds:.1f} s |" for name, seconds in music]
    lines += ["", TABLE_END]
    return "\n".join(lines)


def with_table(readme_text, new_table):
    start, end = readme_text.find(TABLE_START), readme_text.find(TABLE_END)
    if start < 0 or end < start:
        raise LevelError(f"{README}: no place for the table (the lines {TABLE_START!r} and {TABLE_END!r})")
    return readme_text[:start] + new_table + readme_text[end + len(TABLE_END):]


def main(argv):
    args = argv[1:]
    write = "--write" in args
    args = [a for a in args if a != "--write"]
    listing = args[0] if args else os.path.join(HERE, "sounds.txt")
    res = args[1] if len(args) > 1 else os.path.join(REPO, "res")
    try:
        effects, music = survey(listing, res)
        with open(README, encoding="utf-8") as f:
            readme = f.read()
        updated = with_table(readme, table(effects, music))
    except (OSError, LevelError) as e:
        print(f"sound levels: {e}", file=sys.stderr)
        return 1
    problems = faults(effects, music)
    if write:
        with open(README, "w", encoding="utf-8", newline="\n") as f:
            f.write(updated)
        print(f"sound levels: table of {len(effects)} effects written to {README}")
    elif updated != readme:
        problems.append(f"{README}: the sound table is not the one measured now: run tools/art/generate.sh")
    for line in problems:
        print(f"sound levels: {line}", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

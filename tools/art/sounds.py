#!/usr/bin/python3
"""Synthesises the placeholder music and effects listed in sounds.txt.

    sounds.py LIST OUTPUT_ROOT

Each row: path kind seconds pitch-Hz. ".wav" files are written directly (16-bit mono PCM,
22050 Hz); ".mp3" files are encoded from a generated WAV with Debian's `lame`, since the game
ships them as real MP3. Noise is drawn from a generator seeded by the path, so every run writes
the same samples.

Kinds: the finished effects and music loops of effects.py (gunshot, dryfire, reload, ricochet,
impact, hurt, buzz, snap, explosion, grenade, alarm, ding, button, countdown, whoosh_past;
loop_menu and loop_battle, whose pitch sets the key), and the plain stand-ins for a sound not made
yet: click (a short blip), shot (a noise burst on a low thump), beep (a plain tone), chime (two
rising notes), clunk (a low knock), whoosh (filtered noise sweeping), bang (a long noisy blast),
music (a looping arpeggio over four chords; the pitch sets the key).

A finished effect is set to its loudness on a phone (LOUDNESS, measured as sound_levels.py does),
never peaking above -1 dB; music and the stand-ins are set by their peak.
"""

import math
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import wave

import effects
import sound_levels

RATE = 22050
MUSIC_RATE = 44100
KINDS = ("click", "shot", "beep", "chime", "clunk", "whoosh", "bang", "music") + tuple(effects.EFFECTS) + tuple(
    effects.MUSIC)
# How loud each finished effect is on a phone, in dB below full scale: the RMS of its loudest 50 ms
# after a 300 Hz high-pass (sound_levels.py measures the same). The shots lead, a miss sits below a
# hit, the impacts just under the shots, and a button's pop or a beep does not startle.
LOUDNESS = {"gunshot": -15.0, "explosion": -15.0, "grenade": -15.0, "ricochet": -19.0,
            "impact": -16.0, "hurt": -15.0, "buzz": -16.0, "snap": -18.0, "reload": -18.0, "dryfire": -19.0,
            "button": -20.0, "countdown": -18.0, "ding": -18.0, "alarm": -19.0, "whoosh_past": -19.0}
# The loudest an effect may peak (-1 dB): the loudness above gives way first, so nothing clips.
PEAK = 0.89
# Music and the plain stand-ins are set by their peak against a shot's.
LEVELS = {"loop_menu": 0.6, "loop_battle": 0.6}


class SoundError(Exception):
    pass


def envelope(i, n, attack=0.005, rate=RATE):
    """A quick attack and an exponential fall to silence at the end."""
    t = i / rate
    rise = min(1.0, t / attack) if attack > 0 else 1.0
    return rise * math.exp(-5.0 * i / max(1, n))


def synth(kind, seconds, pitch, seed):
    rng = random.Random(seed)
    if kind in effects.EFFECTS:
        return effects.EFFECTS[kind](seconds, pitch, rng, RATE), RATE
    if kind in effects.MUSIC:
        return effects.MUSIC[kind](seconds, pitch, rng, MUSIC_RATE), MUSIC_RATE
    rate = MUSIC_RATE if kind == "music" else RATE
    n = max(1, int(seconds * rate))
    out = []
    if kind == "music":
        # I - vi - IV - V, one bar each, eighth-note arpeggios.
        chords = [(0, 4, 7), (9, 12, 16), (5, 9, 12), (7, 11, 14)]
        bar = n // 4
        step = max(1, bar // 8)
        for i in range(n):
            chord = chords[min(3, i // max(1, bar))]
            note = chord[(i // step) % 3] + (12 if (i // step) % 8 >= 6 else 0)
            f = pitch * 2 ** (note / 12)
            local = (i % step) / step
            amp = 0.35 * math.exp(-3.0 * local)
            bass = 0.18 * math.sin(2 * math.pi * pitch / 2 * 2 ** (chord[0] / 12) * i / rate)
            out.append(amp * math.sin(2 * math.pi * f * i / rate) + bass)
        return out, rate
    for i in range(n):
        t = i / rate
        env = envelope(i, n)
        if kind == "click":
            s = 0.6 * env * (1 if math.sin(2 * math.pi * pitch * t) >= 0 else -1)
        elif kind == "shot":
            thump = math.sin(2 * math.pi * pitch * t * (1 - 0.5 * i / n))
            s = env * (0.7 * rng.uniform(-1, 1) * math.exp(-12 * t) + 0.5 * thump)
        elif kind == "beep":
            s = 0.5 * min(1.0, (n - i) / (0.01 * rate)) * math.sin(2 * math.pi * pitch * t)
        elif kind == "chime":
            f = pitch if i < n // 2 else pitch * 1.5
            s = 0.5 * envelope(i % (n // 2 or 1), n // 2 or 1) * math.sin(2 * math.pi * f * t)
        elif kind == "clunk":
            s = env * (0.8 * math.sin(2 * math.pi * pitch * t) + 0.2 * rng.uniform(-1, 1)) * math.exp(-20 * t)
        elif kind == "whoosh":
            swell = math.sin(math.pi * i / n)
            s = 0.5 * swell * rng.uniform(-1, 1) * (0.5 + 0.5 * math.sin(2 * math.pi * pitch * t))
        else:  # bang
            s = env * (0.9 * rng.uniform(-1, 1) + 0.4 * math.sin(2 * math.pi * pitch * t)) * math.exp(-3 * t)
        out.append(s)
    return out, rate


def gain_for(kind, samples, rate):
    """What to multiply samples by: to its loudness for a finished effect, else to its peak level."""
    peak = max(1e-9, max(abs(s) for s in samples))
    if kind not in LOUDNESS:
        return 0.9 * LEVELS.get(kind, 1.0) / peak
    loudness = sound_levels.measure(samples, rate)["loudness"]
    return min(10 ** ((LOUDNESS[kind] - loudness) / 20), PEAK / peak)


def write_wav(path, samples, rate, gain):
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    scale = gain * 32767
    frames = b"".join(struct.pack("<h", int(round(s * scale))) for s in samples)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(frames)


def encode_mp3(wav_path, mp3_path):
    lame = shutil.which("lame")
    if not lame:
        raise SoundError("lame is not installed (apt-get install lame; it is listed in tools/packages.txt)")
    os.makedirs(os.path.dirname(mp3_path) or ".", exist_ok=True)
    subprocess.run([lame, "--quiet", "--noreplaygain", "-m", "m", "-b", "64", wav_path, mp3_path], check=True)


def read_list(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            parts = stripped.split()
            if len(parts) != 4:
                raise SoundError(f"{path}:{number}: want path kind seconds pitch")
            name, kind, seconds, pitch = parts
            if kind not in KINDS:
                raise SoundError(f"{path}:{number}: unknown kind {kind!r} (one of {', '.join(KINDS)})")
            if not name.endswith((".wav", ".mp3")) or os.path.isabs(name) or ".." in name.split("/"):
                raise SoundError(f"{path}:{number}: {name!r} must be a relative .wav or .mp3 path")
            try:
                seconds, pitch = float(seconds), float(pitch)
            except ValueError:
                raise SoundError(f"{path}:{number}: seconds and pitch must be numbers") from None
            if not (0 < seconds <= 60 and 20 <= pitch <= 8000):
                raise SoundError(f"{path}:{number}: seconds in (0, 60] and pitch in [20, 8000] Hz")
            rows.append((name, kind, seconds, pitch))
    return rows


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    listing, root = argv[1], argv[2]
    try:
        with tempfile.TemporaryDirectory() as scratch:
            for name, kind, seconds, pitch in read_list(listing):
                samples, rate = synth(kind, seconds, pitch, seed=name)
                target = os.path.join(root, name)
                gain = gain_for(kind, samples, rate)
                if name.endswith(".wav"):
                    write_wav(target, samples, rate, gain)
                else:
                    wav = os.path.join(scratch, "take.wav")
                    write_wav(wav, samples, rate, gain)
                    encode_mp3(wav, target)
                print(f"sound {name} {kind} {seconds:g}s")
    except (OSError, subprocess.CalledProcessError, SoundError) as e:
        print(f"sounds: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

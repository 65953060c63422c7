"""The game's finished sound effects and music loops, synthesised from noise, tones and a few
filters so that each sounds like what it is: a gunshot has its crack, its boom and the room's tail,
an empty gun a dry double click, a reload the magazine and the slide.

Each function takes (seconds, pitch, rng, rate) and returns float samples; the pitch moves a sound
up or down so that four shots of one list can differ. Everything is plain arithmetic on a seeded
generator, so the same list gives the same samples on every machine.
"""

import math


# --- building blocks

def noise(rng, n):
    return [rng.uniform(-1.0, 1.0) for _ in range(n)]


def lowpass(samples, cutoff, rate):
    """One-pole low-pass: keeps what is below cutoff Hz."""
    a = 1.0 - math.exp(-2.0 * math.pi * cutoff / rate)
    out, y = [], 0.0
    for x in samples:
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff, rate):
    low = lowpass(samples, cutoff, rate)
    return [x - y for x, y in zip(samples, low)]


def bandpass(samples, centre, q, rate):
    """A two-pole resonant band-pass round centre Hz (biquad, constant peak gain)."""
    w0 = 2.0 * math.pi * centre / rate
    alpha = math.sin(w0) / (2.0 * q)
    b0, b2 = alpha, -alpha
    a0, a1, a2 = 1.0 + alpha, -2.0 * math.cos(w0), 1.0 - alpha
    out = []
    x1 = x2 = y1 = y2 = 0.0
    for x in samples:
        y = (b0 * x + b2 * x2 - a1 * y1 - a2 * y2) / a0
        x2, x1, y2, y1 = x1, x, y1, y
        out.append(y)
    return out


def decay(n, seconds, rate, attack=0.0005):
    """An envelope that rises in attack seconds and falls by 60 dB over seconds."""
    k = math.log(1000.0) / max(1e-4, seconds * rate)
    a = max(1, int(attack * rate))
    return [min(1.0, i / a) * math.exp(-k * i) for i in range(n)]


def times(a, b):
    return [x * y for x, y in zip(a, b)]


def add(total, part, at=0, gain=1.0):
    """Mixes part into total from sample at (total grows if needed)."""
    end = at + len(part)
    if end > len(total):
        total.extend([0.0] * (end - len(total)))
    for i, x in enumerate(part):
        total[at + i] += gain * x
    return total


def tone(freq_at, n, rate, shape="sine"):
    """An oscillator whose frequency follows freq_at(i) (Hz)."""
    out, phase = [], 0.0
    for i in range(n):
        phase += freq_at(i) / rate
        p = phase % 1.0
        if shape == "sine":
            out.append(math.sin(2 * math.pi * p))
        elif shape == "square":
            out.append(1.0 if p < 0.5 else -1.0)
        elif shape == "saw":
            out.append(2.0 * p - 1.0)
        else:  # triangle
            out.append(4.0 * abs(p - 0.5) - 1.0)
    return out


def room(samples, rate, size=1.0, wet=0.3):
    """A small room's tail: four feedback delays in parallel (the early reflections of a range)."""
    out = list(samples) + [0.0] * int(0.25 * size * rate)
    tail = [0.0] * len(out)
    for delay_ms, feedback in ((29.7, 0.6), (37.1, 0.56), (41.1, 0.52), (43.7, 0.5)):
        d = max(1, int(delay_ms * size * rate / 1000))
        line = [0.0] * len(out)
        for i in range(len(out)):
            back = line[i - d] if i >= d else 0.0
            line[i] = (out[i] if i < len(samples) else 0.0) + feedback * back
            tail[i] += 0.25 * back
    tail = lowpass(tail, 3500, rate)
    return [x + wet * t for x, t in zip(out, tail)]


def saturate(samples, drive):
    """Soft clipping (tanh) at drive times the peak: a loud, short sound keeps its punch on a small
    speaker instead of spending its level on one sharp peak."""
    peak = max(1e-9, max(abs(x) for x in samples))
    k = drive / peak
    return [math.tanh(k * x) for x in samples]


def fit(samples, n):
    """samples cut or padded to n, with the last 5 ms faded so nothing clicks at the end."""
    out = (samples + [0.0] * n)[:n]
    fade = min(n, int(0.005 * 22050))
    for i in range(fade):
        out[n - 1 - i] *= i / fade
    return out


# --- effects

def _crack(rng, rate, length=0.045, centre=2600):
    """A shot's transient: the muzzle's sharp snap (a few samples of full swing) and its crack, noise
    in the 1-5 kHz band that a phone's small speaker carries."""
    m = int(length * rate)
    snap = [1.0, -0.8, 0.6, -0.4, 0.25]
    crack = times(bandpass(noise(rng, m), centre, 0.6, rate), decay(m, length * 0.7, rate, attack=0.0002))
    air = times(highpass(noise(rng, m), 4500, rate), decay(m, length * 0.3, rate, attack=0.0001))
    return add(add(list(snap), crack, 0, 2.6), air, 0, 0.8)


def gunshot(seconds, pitch, rng, rate):
    """A pistol shot: a bright crack, a boom that falls in pitch and the room answering."""
    n = int(seconds * rate)
    crack = _crack(rng, rate)
    body = times(bandpass(noise(rng, int(0.12 * rate)), 900, 0.9, rate), decay(int(0.12 * rate), 0.09, rate))
    boom = times(tone(lambda i: pitch * (1.0 + 2.0 * math.exp(-i / (0.01 * rate))), int(0.3 * rate), rate),
                 decay(int(0.3 * rate), 0.18, rate))
    shot = add(add(add([], crack, 0, 1.0), body, 0, 1.1), boom, 0, 0.45)
    return fit(room(saturate(shot, 4.0), rate, size=1.0, wet=0.45), n)


def dryfire(seconds, pitch, rng, rate):
    """An empty gun: the hammer's dry click and the trigger's softer one after it."""
    n = int(seconds * rate)
    out = []
    for at, gain, length in ((0.0, 1.0, 0.006), (0.045, 0.55, 0.004)):
        m = int(length * rate)
        click = times(bandpass(noise(rng, m), pitch, 4.0, rate), decay(m, length, rate))
        add(out, click, int(at * rate), gain)
        ring = times(tone(lambda i: pitch * 1.7, m * 3, rate), decay(m * 3, length * 2, rate))
        add(out, ring, int(at * rate), 0.25 * gain)
    return fit(out, n)


def _clack(rng, rate, centre, length, gain=1.0):
    m = int(length * rate)
    return [gain * x for x in times(bandpass(noise(rng, m), centre, 2.5, rate), decay(m, length, rate))]


def reload(seconds, pitch, rng, rate):
    """A reload: the empty magazine drops, the full one slides in and seats, the slide racks."""
    n = int(seconds * rate)
    out = []
    add(out, _clack(rng, rate, pitch * 1.2, 0.05), 0)                           # release
    slide_n = int(0.16 * rate)
    scrape = times(bandpass(noise(rng, slide_n), pitch * 3.5, 1.5, rate),
                   [math.sin(math.pi * i / slide_n) for i in range(slide_n)])
    add(out, scrape, int(0.18 * seconds * rate), 0.35)                            # the new one in
    add(out, _clack(rng, rate, pitch, 0.08, 1.2), int(0.42 * seconds * rate))     # seated
    add(out, _clack(rng, rate, pitch * 2.2, 0.04, 0.8), int(0.7 * seconds * rate))    # slide back
    add(out, _clack(rng, rate, pitch * 1.6, 0.07, 1.1), int(0.82 * seconds * rate))   # and home
    return fit(room(out, rate, size=0.5, wet=0.2), n)


def ricochet(seconds, pitch, rng, rate):
    """A miss: the shot's own crack, the bullet striking stone a moment later and its whine falling
    away; quieter than a hit (sounds.py sets its level below the shots')."""
    n = int(seconds * rate)
    shot = _crack(rng, rate)
    strike_at = int(0.06 * rate)
    strike = times(bandpass(noise(rng, int(0.02 * rate)), 3500, 1.2, rate), decay(int(0.02 * rate), 0.02, rate))
    m = n - strike_at
    whine = times(tone(lambda i: pitch * (1.0 - 0.5 * i / m) * (1 + 0.02 * math.sin(i / rate * 2 * math.pi * 30)),
                       m, rate), decay(m, seconds * 0.8, rate, attack=0.01))
    out = add(add(add([], saturate(shot, 4.0), 0, 1.0), strike, strike_at, 1.0), whine,
              strike_at + int(0.005 * rate), 0.3)
    return fit(out, n)


def impact(seconds, pitch, rng, rate):
    """A bullet hitting a body: a dull thud under a wet slap that a phone still carries."""
    n = int(seconds * rate)
    thud = times(tone(lambda i: pitch * (1.0 + math.exp(-i / (0.015 * rate))), n, rate), decay(n, seconds * 0.5, rate))
    m = int(0.06 * rate)
    slap = times(bandpass(noise(rng, m), 1100, 0.8, rate), decay(m, 0.05, rate, attack=0.0003))
    crunch = times(bandpass(noise(rng, m), 2400, 1.5, rate), decay(m, 0.025, rate, attack=0.0003))
    return fit(saturate(add(add(add([], thud, 0, 0.6), slap, 0, 2.4), crunch, 0, 1.2), 2.5), n)


def hurt(seconds, pitch, rng, rate):
    """The player is hit: a body blow, then a man's short pained grunt forced out by it ("uhh":
    a rough voice falling in pitch through an open vowel, with breath)."""
    n = int(seconds * rate)
    blow = impact(0.18, 70, rng, rate)
    start = int(0.03 * rate)
    m = n - start
    jitter = [rng.uniform(-1.0, 1.0) for _ in range(m // 200 + 2)]
    voice = tone(lambda i: pitch * (1.25 - 0.45 * i / m) * (1 + 0.03 * jitter[i // 200]), m, rate, "saw")
    breath = lowpass(noise(rng, m), 3000, rate)
    source = [v + 0.35 * b for v, b in zip(voice, breath)]
    vowel = add(add(add([], bandpass(source, 700, 5, rate), 0, 1.0), bandpass(source, 1150, 6, rate), 0, 0.7),
                bandpass(source, 2600, 8, rate), 0, 0.25)
    env = [min(1.0, i / (0.012 * rate)) * math.exp(-3.0 * i / m) * (1 - 0.25 * math.sin(i / rate * 2 * math.pi * 28))
           for i in range(m)]
    return fit(saturate(add(add([], blow, 0, 1.0), times(vowel, env), start, 2.2), 2.0), n)


def hurt(seconds, pitch, rng, rate):
    """The player is hit: a blow and a short grunt (a buzzing voice through a vowel's formants)."""
    n = int(seconds * rate)
    voice = tone(lambda i: pitch * (1.15 - 0.4 * i / n), n, rate, "saw")
    vowel = add(add([], bandpass(voice, 650, 4, rate), 0, 1.0), bandpass(voice, 1100, 5, rate), 0, 0.5)
    grunt = times(vowel, decay(n, seconds * 0.8, rate, attack=0.02))
    blow = impact(0.2, 65, rng, rate)
    return fit(add(add([], blow, 0, 1.0), grunt, int(0.015 * rate), 1.3), n)


def buzz(seconds, pitch, rng, rate):
    """A wrong move: a harsh two-step buzzer going down."""
    n = int(seconds * rate)
    half = n // 2
    out = []
    for k in range(2):
        f = pitch * (1.0 if k == 0 else 0.75)
        part = lowpass(tone(lambda i, f=f: f, half, rate, "square"), 2500, rate)
        env = [min(1.0, i / (0.005 * rate), (half - i) / (0.01 * rate)) for i in range(half)]
        add(out, times(part, env), k * half, 0.6)
    return fit(out, n)


def snap(seconds, pitch, rng, rate):
    """A part clicking home: a metallic tick ringing briefly over a low knock."""
    n = int(seconds * rate)
    out = []
    for ratio, gain in ((1.0, 1.0), (1.76, 0.6), (2.53, 0.4)):
        add(out, times(tone(lambda i, r=ratio: pitch * r, n, rate), decay(n, seconds * 0.35, rate)), 0, gain)
    add(out, _clack(rng, rate, pitch * 0.3, 0.05, 1.5), 0)
    return fit(out, n)


def explosion(seconds, pitch, rng, rate):
    """A blast: a deep boom under rumbling noise and a crackle of debris."""
    n = int(seconds * rate)
    rumble = times(lowpass(lowpass(noise(rng, n), 700, rate), 500, rate), decay(n, seconds, rate, attack=0.004))
    boom = times(tone(lambda i: pitch * (1.0 + 1.5 * math.exp(-i / (0.05 * rate))), n, rate),
                 decay(n, seconds * 0.6, rate, attack=0.002))
    out = add(add(add([], rumble, 0, 3.0), boom, 0, 0.9), _crack(rng, rate, 0.08, 1800), 0, 0.5)
    for _ in range(int(30 * seconds)):
        at = int(rng.uniform(0.05, 0.7) * n)
        add(out, _clack(rng, rate, rng.uniform(1500, 4000), 0.01, rng.uniform(0.05, 0.2)), at)
    return fit(saturate(out, 2.5), n)


def grenade(seconds, pitch, rng, rate):
    """A grenade going off near the player: a short blast with ringing ears after it."""
    n = int(seconds * rate)
    blast = explosion(seconds * 0.8, pitch, rng, rate)
    ring = times(tone(lambda i: 3100.0, n, rate), decay(n, seconds, rate, attack=0.05))
    return fit(add(blast, ring, int(0.05 * rate), 0.05), n)


def alarm(seconds, pitch, rng, rate):
    """Someone in danger: a short rising-and-falling whistle, twice."""
    n = int(seconds * rate)
    half = n // 2
    out = []
    for k in range(2):
        sweep = tone(lambda i: pitch * (1.0 + 0.35 * math.sin(math.pi * i / half)), half, rate)
        env = [math.sin(math.pi * i / half) for i in range(half)]
        add(out, times(sweep, env), k * half, 0.6)
    return fit(out, n)


def ding(seconds, pitch, rng, rate):
    """A reward: a small bell with its inharmonic partials."""
    n = int(seconds * rate)
    out = []
    for ratio, gain, length in ((1.0, 1.0, 1.0), (2.76, 0.45, 0.5), (5.4, 0.25, 0.3), (8.93, 0.12, 0.2)):
        add(out, times(tone(lambda i, r=ratio: pitch * r, n, rate), decay(n, seconds * length, rate)), 0, gain)
    return fit(out, n)


def button(seconds, pitch, rng, rate):
    """A button under the finger: a short soft pop."""
    n = int(seconds * rate)
    pop = times(tone(lambda i: pitch * (1.0 + 0.8 * math.exp(-i / (0.004 * rate))), n, rate),
                decay(n, seconds * 0.7, rate))
    tick = _clack(rng, rate, 4000, 0.004, 0.4)
    return fit(add(pop, tick, 0), n)


def countdown(seconds, pitch, rng, rate):
    """A countdown beep: a clean tone with a soft edge and a short ring."""
    n = int(seconds * rate)
    env = [min(1.0, i / (0.004 * rate)) * (1.0 if i < n * 0.6 else math.exp(-(i - n * 0.6) / (0.03 * rate)))
           for i in range(n)]
    out = add(times(tone(lambda i: pitch, n, rate), env), times(tone(lambda i: pitch * 2, n, rate), env), 0, 0.2)
    return fit(out, n)


def whoosh(seconds, pitch, rng, rate):
    """Something flying past: noise through a band that sweeps up and back down."""
    n = int(seconds * rate)
    raw = noise(rng, n)
    out, step = [], int(0.01 * rate)
    for start in range(0, n, step):
        t = start / n
        centre = pitch * (1.0 + 3.0 * math.sin(math.pi * t))
        out += bandpass(raw[max(0, start - 200):start + step], centre, 1.2, rate)[-step:]
    env = [math.sin(math.pi * i / n) ** 2 for i in range(n)]
    return fit(times(out[:n], env), n)


# --- music: short loops with a beat, whose end runs straight into their start

NOTE_A4 = 440.0


def midi(note):
    return NOTE_A4 * 2 ** ((note - 69) / 12)


def _kick(rng, rate):
    m = int(0.25 * rate)
    return times(tone(lambda i: 50 + 110 * math.exp(-i / (0.02 * rate)), m, rate), decay(m, 0.2, rate))


def _snare(rng, rate):
    m = int(0.2 * rate)
    return add(times(bandpass(noise(rng, m), 1800, 0.8, rate), decay(m, 0.15, rate)),
               times(tone(lambda i: 190, m, rate), decay(m, 0.06, rate)), 0, 0.5)


def _hat(rng, rate):
    m = int(0.05 * rate)
    return times(highpass(noise(rng, m), 7000, rate), decay(m, 0.04, rate))


def _pluck(freq, length, rate, shape="triangle", bright=3000):
    m = int(length * rate)
    return times(lowpass(tone(lambda i: freq, m, rate, shape), bright, rate), decay(m, length, rate, attack=0.004))


def _pad(freqs, length, rate):
    m = int(length * rate)
    env = [min(1.0, i / (0.1 * rate), (m - i) / (0.1 * rate)) for i in range(m)]
    out = []
    for f in freqs:
        add(out, lowpass(tone(lambda i, f=f: f * (1 + 0.002 * math.sin(i / rate * 5)), m, rate, "saw"), 900, rate),
            0, 0.15)
    return times(out, env)


def _vary(melody, k):
    """The melody's k-th answer: the same notes moved round, some held back and some an octave up,
    so a section that comes back is heard anew."""
    out = []
    for bar, steps in enumerate(melody):
        row = steps[k % len(steps):] + steps[:k % len(steps)]
        out.append([None if note is not None and (i + bar + k) % 5 == 4 else
                    (note + 12 if note is not None and (i * k + bar) % 7 == 3 else note) for i, note in enumerate(row)])
    return out


def _fill(drums):
    """A bar's drums with a snare run over its last beat, leading into the next section."""
    return drums[:12] + ["ks", "s", "sh", "s"]


def _loop(seconds, rate, beats_per_bar, sections, rng, lead_shape):
    """sections: (chords, bass pattern, melody, drums) of four bars each, played in order; the last
    bar runs straight into the first."""
    bars = sum(len(chords) for chords, _, _, _ in sections)
    n = int(seconds * rate)
    beat = n / (bars * beats_per_bar)
    out = [0.0] * n
    kick, snare, hat = _kick(rng, rate), _snare(rng, rate), _hat(rng, rate)

    def place(part, at, gain):
        # wraps round the end, so the loop's last notes ring on into its first beat
        for i, x in enumerate(part):
            out[(at + i) % n] += gain * x

    bar = 0
    for chords, bass_pattern, melody, drums in sections:
        for index, (root, quality) in enumerate(chords):
            third = 3 if quality == "m" else 4
            bar_start = int(bar * beats_per_bar * beat)
            place(_pad([midi(root + 12), midi(root + 12 + third), midi(root + 19)], beats_per_bar * beat / rate,
                       rate), bar_start, 0.8)
            for step, offset in enumerate(bass_pattern or []):
                if offset is None:
                    continue
                at = bar_start + int(step * beat / 2)
                place(_pluck(midi(root - 12 + offset), beat / rate * 0.5, rate, "saw", 600), at, 0.5)
            pattern = _fill(drums) if drums and index == len(chords) - 1 else drums or []
            for step, hit in enumerate(pattern):
                at = bar_start + int(step * beat / 4)
                if "k" in hit:
                    place(kick, at, 0.9)
                if "s" in hit:
                    place(snare, at, 0.5)
                if "h" in hit:
                    place(hat, at, 0.18)
            for step, offset in enumerate((melody or [[]])[index % len(melody or [[]])]):
                if offset is None:
                    continue
                at = bar_start + int(step * beat / 2)
                place(_pluck(midi(root + 24 + offset), beat / rate * 0.9, rate, lead_shape, 2500), at, 0.3)
            bar += 1
    return out


def _key(pitch):
    return int(round(69 + 12 * math.log2(pitch / NOTE_A4))) - 12


def loop_menu(seconds, pitch, rng, rate):
    """The menus' loop: a relaxed four-chord groove, major, with a light beat; four sections (the
    groove, the tune, a turn to the relative minor, the tune answered) before it comes round."""
    key = _key(pitch)
    verse = [(key, ""), (key + 9, "m"), (key + 5, ""), (key + 7, "")]
    turn = [(key + 9, "m"), (key + 5, ""), (key + 2, "m"), (key + 7, "")]
    melody = [[0, None, 4, None, 7, None, 4, 2], [0, None, 3, None, 7, 5, None, 3],
              [0, None, 4, None, 9, 7, None, 4], [2, None, 4, None, 7, None, 11, None]]
    drums = ["kh", "h", "h", "h", "sh", "h", "h", "h", "kh", "h", "kh", "h", "sh", "h", "h", "h"]
    light = ["kh", "", "h", "", "h", "", "h", "", "kh", "", "h", "", "h", "", "h", ""]
    bass = [0, None, 0, 7, 0, None, 12, 7]
    sections = [(verse, bass, None, light), (verse, bass, melody, drums),
                (turn, [0, None, 7, None, 0, 7, 10, None], _vary(melody, 3), drums),
                (verse, bass, _vary(melody, 2), drums)]
    return _loop(seconds, rate, 4, sections, rng, "triangle")


def loop_battle(seconds, pitch, rng, rate):
    """The games' loop: a driving minor riff with a busy beat; five sections (the riff, the riff
    answered, a climb, a break on the drums and bass, the riff again) before it comes round."""
    key = _key(pitch)
    riff = [(key, "m"), (key, "m"), (key + 8, ""), (key + 10, "")]
    climb = [(key + 5, "m"), (key + 8, ""), (key + 10, ""), (key + 7, "")]
    melody = [[0, 0, 3, 0, 7, 0, 5, 3], [0, 0, 3, 0, 10, 8, 7, 5], [0, None, 4, 7, None, 4, 7, 11],
              [0, None, 4, 7, 9, 7, 4, 2]]
    drums = ["kh", "h", "kh", "h", "sh", "h", "kh", "h", "kh", "h", "kh", "kh", "sh", "h", "sh", "h"]
    bass = [0, 0, 12, 0, 0, 0, 10, 12]
    sections = [(riff, bass, melody, drums), (riff, bass, _vary(melody, 1), drums),
                (climb, [0, 12, 0, 12, 0, 7, 10, 12], _vary(melody, 4), drums),
                (riff, [0, None, 0, None, 0, 0, 10, None], None, drums),
                (riff, bass, _vary(melody, 2), drums)]
    return _loop(seconds, rate, 4, sections, rng, "square")


EFFECTS = {
    "gunshot": gunshot, "dryfire": dryfire, "reload": reload, "ricochet": ricochet, "impact": impact,
    "hurt": hurt, "buzz": buzz, "snap": snap, "explosion": explosion, "grenade": grenade, "alarm": alarm,
    "ding": ding, "button": button, "countdown": countdown, "whoosh_past": whoosh,
}
MUSIC = {"loop_menu": loop_menu, "loop_battle": loop_battle}

#!/usr/bin/python3
"""Every effect sits at its group's level as a phone plays it (run by ctest as art_checks)."""

import math
import os
import unittest

import sound_levels

RATE = 22050


def burst(level_db, freq=1000.0, seconds=0.2):
    """A tone at level_db below full scale (its RMS), as floats."""
    amp = math.sqrt(2) * 10 ** (level_db / 20)
    return [amp * math.sin(2 * math.pi * freq * i / RATE) for i in range(int(seconds * RATE))]


def row(name, kind, samples, clipped=False):
    figures = sound_levels.measure(samples, RATE)
    figures["clipped"] = clipped
    return (name, kind, sound_levels.GROUPS[kind], figures)


class MeasureTest(unittest.TestCase):
    def test_loudness_is_what_a_phone_gives_back(self):
        # A 1 kHz tone passes the phone's high-pass whole, a 60 Hz hum mostly does not; a click
        # much shorter than 50 ms counts some 20 dB under its peak.
        cases = [(burst(-20), -20.0, 0.3), (burst(-20, freq=60), -50.0, 3.0),
                 ([0.9] * 10 + [0.0] * 5000, -23.0, 2.0)]
        for samples, loudness, within in cases:
            with self.subTest(loudness=loudness):
                self.assertAlmostEqual(sound_levels.measure(samples, RATE)["loudness"], loudness, delta=within)

    def test_the_crack_band_and_the_boom_are_told_apart(self):
        crack, boom = sound_levels.measure(burst(-20, 2500), RATE), sound_levels.measure(burst(-20, 60), RATE)
        self.assertGreater(crack["crack"], 0.8)
        self.assertLess(crack["low"], 0.05)
        self.assertGreater(boom["low"], 0.8)
        self.assertLess(boom["crack"], 0.05)


class FaultsTest(unittest.TestCase):
    def test_each_kind_of_fault_is_named(self):
        shots = [row(f"shot{i}.wav", "gunshot", burst(-15 - i * 0.5)) for i in range(3)]
        ui = [row("button.wav", "button", burst(-20)), row("beep.wav", "countdown", burst(-19))]
        cases = [
            ("all well", [], [], []),
            ("silent", [row("mute.wav", "ding", [0.0] * 4000)], [], ["mute.wav: silent on a phone"]),
            ("clips", [row("loud.wav", "alarm", burst(-18), clipped=True)], [], ["loud.wav: clips"]),
            ("too loud", [row("buzz.wav", "alarm", burst(-8))], [], ["buzz.wav: +11"]),
            ("too quiet", [row("pop.wav", "ding", burst(-30))], [], ["pop.wav: -10"]),
            ("a miss louder than a hit", [row("miss.wav", "ricochet", burst(-14))], [],
             ["miss.wav: a miss is as loud as a hit"]),
            ("a short loop", [], [("bg.mp3", 9.6)], ["bg.mp3: the loop repeats after 9.6 s"]),
        ]
        for what, extra, music, expected in cases:
            with self.subTest(what):
                found = sound_levels.faults(shots + ui + extra, music)
                self.assertEqual(len(found), len(expected), found)
                for line, start in zip(found, expected):
                    self.assertTrue(line.startswith(start), f"{line!r} does not start with {start!r}")

    def test_the_table_replaces_only_its_own_place_in_the_readme(self):
        text = f"intro\n{sound_levels.TABLE_START}\nold\n{sound_levels.TABLE_END}\nafter\n"
        table = sound_levels.table([row("a.wav", "gunshot", burst(-15))], [("bg.mp3", 38.4)])
        updated = sound_levels.with_table(text, table)
        self.assertTrue(updated.startswith("intro\n") and updated.endswith("\nafter\n"))
        self.assertIn("| `a.wav` | gunshot | shots |", updated)
        self.assertIn("| `bg.mp3` | 38.4 s |", updated)
        with self.assertRaises(sound_levels.LevelError):
            sound_levels.with_table("no markers", table)


class ShippedSoundsTest(unittest.TestCase):
    def test_every_shipped_effect_sits_at_its_level_and_the_readme_shows_them(self):
        effects, music = sound_levels.survey(os.path.join(sound_levels.HERE, "sounds.txt"),
                                             os.path.join(sound_levels.REPO, "res"))
        self.assertEqual(sound_levels.faults(effects, music), [])
        with open(sound_levels.README, encoding="utf-8") as f:
            readme = f.read()
        self.assertEqual(sound_levels.with_table(readme, sound_levels.table(effects, music)), readme,
                         "the table in tools/art/README.md is stale: run tools/art/generate.sh")


if __name__ == "__main__":
    unittest.main()

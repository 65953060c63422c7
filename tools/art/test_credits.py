#!/usr/bin/python3
"""The credits name the artist of every icon the pictures use (run by ctest as art_checks)."""

import os
import re
import tempfile
import unittest

import credits

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHIPPED = os.path.join(REPO, "res", "CREDITS.md")


def credited(text):
    """icon name -> the author whose heading it is listed under in a CREDITS.md text."""
    found, author = {}, None
    for line in text.splitlines():
        if line.startswith("### "):
            author = line[4:]
        elif line.startswith("- ") and author:
            found[line[2:]] = author
        elif line.startswith("## "):
            author = None
    return found


class CreditsTest(unittest.TestCase):
    def test_each_icon_is_listed_under_its_own_author_and_every_author_is_named(self):
        authors = {"ak47": "Skoll", "cog": "Lorc", "cancel": "sbed", "house": "Delapouite",
                   "pistol-gun": "John Colburn"}
        cases = [
            ({"cog"}, "by Lorc, licensed"),
            ({"cog", "ak47"}, "by Lorc and Skoll, licensed"),
            (set(authors), "by Delapouite, John Colburn, Lorc, sbed and Skoll, licensed"),
        ]
        for used, intro in cases:
            with self.subTest(used=sorted(used)):
                text = credits.credits_text(used, authors, "1.2.4")
                self.assertEqual(credited(text), {name: authors[name] for name in used})
                self.assertIn(intro, " ".join(text.split()))
                self.assertIn(f"Icons used ({len(used)})", text)

    def test_an_icon_without_an_author_stops_the_credits_and_is_named(self):
        with self.assertRaisesRegex(credits.CreditError, r"no author for icon\(s\) balaclava, fist"):
            credits.credits_text({"cog", "fist", "balaclava"}, {"cog": "Lorc"}, "1.2.4")

    def test_a_broken_author_line_is_named_with_its_file_and_line(self):
        cases = [("ak47 Skoll\ncog\n", r":2: want 'icon-name author'"),
                 ("cog Lorc\n# note\ncog Lorc\n", r":3: icon 'cog' is listed twice")]
        for body, fault in cases:
            with self.subTest(body=body), tempfile.TemporaryDirectory() as d:
                path = os.path.join(d, "authors.txt")
                with open(path, "w", encoding="utf-8") as f:
                    f.write(body)
                with self.assertRaisesRegex(credits.CreditError, re.escape(path) + fault):
                    credits.read_authors(path)

    def test_the_shipped_credits_name_the_author_of_every_icon_they_list(self):
        with open(SHIPPED, encoding="utf-8") as f:
            shipped = f.read()
        listed = credited(shipped)
        self.assertTrue(listed, "res/CREDITS.md lists no icon under an author")
        authors = credits.read_authors()
        for name, author in sorted(listed.items()):
            self.assertEqual(author, authors.get(name), f"icon {name}")
        # Written from the same list and table, the file comes out byte for byte: nothing in it is
        # stale or added by hand.
        self.assertEqual(credits.credits_text(set(listed), authors, credits.icon_set_version()), shipped)


if __name__ == "__main__":
    unittest.main()

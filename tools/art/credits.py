#!/usr/bin/python3
"""Writes res/CREDITS.md: where the game's pictures and sounds come from, with every icon of the
Game Icons collection that the pictures use, each under the name of the artist who drew it.

    credits.py USED-ICONS-FILE OUTPUT.md

USED-ICONS-FILE holds one icon name a line, in any order and with repeats (generate.sh collects
it while the pictures are drawn). The authors come from icon_authors.txt beside this script; an
icon used without an author there is an error, so the credits never leave an artist out.
"""

import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
AUTHORS = os.path.join(HERE, "icon_authors.txt")
LOCK = os.path.join(HERE, "package-lock.json")
PACKAGE = "@iconify-json/game-icons"


class CreditError(Exception):
    pass


def read_authors(path=AUTHORS):
    """icon name -> author, from lines 'icon-name author name' ('#' starts a comment)."""
    authors = {}
    try:
        with open(path, encoding="utf-8") as f:
            lines = f.read().splitlines()
    except OSError as e:
        raise CreditError(f"{path}: {e.strerror}") from None
    for number, line in enumerate(lines, 1):
        line = line.strip()
        if not line or line.startswith("#"):
            continue
        parts = line.split(None, 1)
        if len(parts) != 2:
            raise CreditError(f"{path}:{number}: want 'icon-name author', got {line!r}")
        if parts[0] in authors:
            raise CreditError(f"{path}:{number}: icon {parts[0]!r} is listed twice")
        authors[parts[0]] = parts[1].strip()
    return authors


def icon_set_version(lock=LOCK):
    try:
        with open(lock, encoding="utf-8") as f:
            return json.load(f)["packages"][f"node_modules/{PACKAGE}"]["version"]
    except (OSError, ValueError, KeyError) as e:
        raise CreditError(f"{lock}: no pinned version of {PACKAGE} ({e})") from None


def credits_text(used, authors, version):
    """The text of CREDITS.md for the icon names in used, grouped by their authors."""
    missing = sorted(name for name in used if name not in authors)
    if missing:
        raise CreditError("no author for icon(s) " + ", ".join(missing) + f": add them to {AUTHORS}")
    by_author = {}
    for name in sorted(used):
        by_author.setdefault(authors[name], []).append(name)
    names = sorted(by_author, key=str.casefold)
    artists = ", ".join(names[:-1]) + " and " + names[-1] if len(names) > 1 else "".join(names)
    lines = [
        "# Credits",
        "",
        "## Pictures",
        "",
        "The pictures in this folder are drawn by `tools/art/generate.sh` from icons of the Game Icons",
        f"collection (game-icons.net) by {artists},",
        "licensed under Creative Commons Attribution 3.0 (CC BY 3.0,",
        "https://creativecommons.org/licenses/by/3.0/). We recolour, outline, rotate and combine them",
        "with our own painted panels and backdrops. The collection comes from the npm package",
        f"`{PACKAGE}` {version}, pinned by `tools/art/package-lock.json`.",
        "",
        f"Icons used ({len(set(used))}), by their authors:",
    ]
    for author in names:
        lines += ["", f"### {author}", ""]
        lines += [f"- {name}" for name in by_author[author]]
    lines += [
        "",
        "## Sounds and music",
        "",
        "Every effect and both music loops are synthesised by `tools/art/sounds.py` (our own code, no",
        "recordings).",
        "",
        "## Font",
        "",
        "`fonts/lintsec_.ttf` is DejaVu Sans Bold from Debian's `fonts-dejavu-core`, copied by",
        "`tools/setup.sh` (free licence, see /usr/share/doc/fonts-dejavu-core/copyright).",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            used = {line.strip() for line in f if line.strip()}
        text = credits_text(used, read_authors(), icon_set_version())
    except OSError as e:
        print(f"credits: {argv[1]}: {e.strerror}", file=sys.stderr)
        return 1
    except CreditError as e:
        print(f"credits: {e}", file=sys.stderr)
        return 1
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    print(f"credits {argv[2]} {len(used)} icons")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

#!/usr/bin/python3
"""Writes res/CREDITS.md: where the game's pictures and sounds come from, with every icon of the
Game Icons collection that the pictures use.

    credits.py USED-ICONS-FILE OUTPUT.md

USED-ICONS-FILE holds one icon name a line, in any order and with repeats (generate.sh collects
it while the pictures are drawn).
"""

import json
import os
import sys

import icons


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        with open(argv[1], encoding="utf-8") as f:
            used = sorted({line.strip() for line in f if line.strip()})
        with open(os.path.join(os.path.dirname(icons.ICON_SET), "package.json"), encoding="utf-8") as f:
            version = json.load(f)["version"]
    except (OSError, ValueError, KeyError) as e:
        print(f"credits: {e}", file=sys.stderr)
        return 1
    lines = [
        "# Credits",
        "",
        "## Pictures",
        "",
        "The pictures in this folder are drawn by `tools/art/generate.sh` from icons of the Game Icons",
        "collection (game-icons.net) by Lorc, Delapouite and the collection's other artists, licensed",
        "under Creative Commons Attribution 3.0 (CC BY 3.0,",
        "https://creativecommons.org/licenses/by/3.0/). We recolour, outline, rotate and combine them",
        f"with our own painted panels and backdrops. The collection comes from the npm package",
        f"`@iconify-json/game-icons` {version}, pinned by `tools/art/package-lock.json`.",
        "",
        f"Icons used ({len(used)}):",
        "",
    ]
    lines += [f"- {name}" for name in used]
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
    with open(argv[2], "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines))
    print(f"credits {argv[2]} {len(used)} icons")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

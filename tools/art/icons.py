"""Icons of the Game Icons collection (CC BY 3.0, credited in res/CREDITS.md), drawn as RGBA
pictures of any size and colour.

The collection comes from the npm registry as "@iconify-json/game-icons", pinned by
tools/art/package-lock.json and installed beside this file by `npm ci` (generate.sh does it when
it is missing). Each icon is one SVG path on a 512 x 512 canvas; librsvg's `rsvg-convert` draws it
and PIL takes it from there, so the same icon, size and colour always give the same pixels.
"""

import functools
import io
import json
import os
import shutil
import subprocess

from PIL import Image

import credits
import placeholder

HERE = os.path.dirname(os.path.abspath(__file__))
ICON_SET = os.path.join(HERE, "node_modules", "@iconify-json", "game-icons", "icons.json")


@functools.lru_cache(maxsize=None)
def _icon_set():
    try:
        with open(ICON_SET, encoding="utf-8") as f:
            data = json.load(f)
    except OSError:
        raise placeholder.ArtError(f"the icon set is not installed ({ICON_SET}): run npm ci --prefix tools/art") \
            from None
    except ValueError as e:
        raise placeholder.ArtError(f"{ICON_SET}: not a readable icon set: {e}") from None
    return data


def _renderer():
    tool = shutil.which("rsvg-convert")
    if not tool:
        raise placeholder.ArtError("rsvg-convert is not installed (apt-get install librsvg2-bin)")
    return tool


@functools.lru_cache(maxsize=None)
def _render(name, size, colour):
    data = _icon_set()
    icon = data["icons"].get(name)
    if icon is None:
        raise placeholder.ArtError(f"no icon {name!r} in the icon set")
    width = icon.get("width", data.get("width", 512))
    height = icon.get("height", data.get("height", 512))
    fill = "#%02x%02x%02x" % colour[:3]
    # The icons paint in currentColor, so the colour is the document's own.
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{size[0]}" height="{size[1]}" '
           f'viewBox="0 0 {width} {height}" color="{fill}"><g fill="{fill}">{icon["body"]}</g></svg>')
    drawn = subprocess.run([_renderer(), "--format=png"], input=svg.encode("utf-8"), capture_output=True,
                           check=False)
    if drawn.returncode != 0:
        raise placeholder.ArtError(f"rsvg-convert cannot draw icon {name!r}: {drawn.stderr.decode().strip()}")
    picture = Image.open(io.BytesIO(drawn.stdout)).convert("RGBA")
    if len(colour) == 4 and colour[3] != 255:
        alpha = picture.getchannel("A").point(lambda a: a * colour[3] // 255)
        picture.putalpha(alpha)
    return picture


@functools.lru_cache(maxsize=None)
def _authors():
    try:
        return credits.read_authors()
    except credits.CreditError as e:
        raise placeholder.ArtError(str(e)) from None


def icon(name, size, colour=(255, 255, 255, 255)):
    """The icon `name` filling a size = (w, h) picture (its own square canvas stretched), in colour.
    Only an icon whose author is in icon_authors.txt may be drawn: each one is credited by name."""
    if name not in _authors():
        raise placeholder.ArtError(f"icon {name!r} has no author in {credits.AUTHORS}: look it up in the "
                                   "collection (its folder is its author) and add it there")
    _note_use(name)
    w, h = max(1, int(size[0])), max(1, int(size[1]))
    return _render(name, (w, h), tuple(colour)).copy()


_noted = set()


def _note_use(name):
    """Adds name to the file $KE_ART_ICONS_USED (one name a line) once per run, so that
    generate.sh can credit every icon the pictures use."""
    where = os.environ.get("KE_ART_ICONS_USED")
    if not where or name in _noted:
        return
    _noted.add(name)
    with open(where, "a", encoding="utf-8") as f:
        f.write(name + "\n")


def exists(name):
    return name in _icon_set()["icons"]

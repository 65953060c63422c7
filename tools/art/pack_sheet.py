#!/usr/bin/python3
"""Packs a sprite sheet: draws each frame of a frame list and writes the sheet picture and its
property list (the sheet format of docs/scene-files.md).

    pack_sheet.py LIST OUTPUT.plist

Each row of LIST: frame-name width height shape colour label. The picture is written next to the
property list, with the same name and ".png". Frames are packed on shelves, tallest first, with
a clear gutter so that no frame bleeds into its neighbour when scaled; none is rotated or trimmed.
"""

import os
import sys
from xml.sax.saxutils import escape

from PIL import Image

import placeholder

SHEET_WIDTH = 1024
GUTTER = 2


def pack(frames):
    """Places (name, (w, h)) items; returns ({name: (x, y)}, sheet size)."""
    widest = max(size[0] for _, size in frames)
    width = max(SHEET_WIDTH, widest + 2 * GUTTER)
    order = sorted(frames, key=lambda item: (-item[1][1], -item[1][0], item[0]))
    places = {}
    x = y = GUTTER
    shelf = 0
    for name, (w, h) in order:
        if x + w + GUTTER > width:
            x = GUTTER
            y += shelf + GUTTER
            shelf = 0
        places[name] = (x, y)
        x += w + GUTTER
        shelf = max(shelf, h)
    return places, (width, y + shelf + GUTTER)


def plist_text(picture, frames, places):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<plist version="1.0">',
        "<dict>",
        "  <key>metadata</key>",
        "  <dict>",
        f"    <key>picture</key><string>{escape(picture)}</string>",
        "  </dict>",
        "  <key>frames</key>",
        "  <dict>",
    ]
    for name, (w, h) in sorted(frames):
        x, y = places[name]
        lines += [
            f"    <key>{escape(name)}</key>",
            "    <dict>",
            f"      <key>x</key><integer>{x}</integer>",
            f"      <key>y</key><integer>{y}</integer>",
            f"      <key>width</key><integer>{w}</integer>",
            f"      <key>height</key><integer>{h}</integer>",
            "      <key>rotated</key><false/>",
            "      <key>offsetX</key><real>0</real>",
            "      <key>offsetY</key><real>0</real>",
            f"      <key>originalWidth</key><integer>{w}</integer>",
            f"      <key>originalHeight</key><integer>{h}</integer>",
            "    </dict>",
        ]
    lines += ["  </dict>", "</dict>", "</plist>", ""]
    return "\n".join(lines)


def build(listing, plist_path):
    rows = placeholder.read_table(listing, 5)
    if not rows:
        raise placeholder.ArtError(f"{listing}: no frames")
    drawn = {}
    for number, fields, label in rows:
        name, size, shape, fill = placeholder.parse_frame_row(listing, number, fields)
        if name in drawn:
            raise placeholder.ArtError(f"{listing}:{number}: frame {name!r} listed twice")
        drawn[name] = (size, placeholder.draw_row(name, size, shape, fill, label))
    frames = [(name, size) for name, (size, _) in drawn.items()]
    places, sheet_size = pack(frames)
    sheet = Image.new("RGBA", sheet_size, (0, 0, 0, 0))
    for name, (_, image) in drawn.items():
        sheet.paste(image, places[name])
    picture_path = os.path.splitext(plist_path)[0] + ".png"
    placeholder.save_picture(sheet, picture_path)
    with open(plist_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(plist_text(os.path.basename(picture_path), frames, places))
    return len(frames), sheet_size


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    try:
        count, (w, h) = build(argv[1], argv[2])
    except (OSError, placeholder.ArtError) as e:
        print(f"pack_sheet: {e}", file=sys.stderr)
        return 1
    print(f"sheet {argv[2]} {count} frames {w}x{h}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

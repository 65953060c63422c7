#!/usr/bin/python3
"""Draws the placeholder bitmap fonts listed in fonts.txt: a glyph picture and its font file (the
bitmap-font format described in engine/ui/text.h).

    bitmap_fonts.py LIST OUTPUT_ROOT

Each row of LIST: path-of-the-.fnt height colour characters. The picture is written next to the
font file with the same name and ".png". Every glyph gets its own cell, one row of cells, with a
clear gutter; the characters are drawn in bold with a dark outline so they read over any backdrop.
"""

import os
import sys

from PIL import Image, ImageDraw, ImageFont

import placeholder

GUTTER = 2


def build(fnt_path, height, colour, characters):
    font = ImageFont.truetype(placeholder.FONT_PATH, int(height * 0.8))
    stroke = max(1, height // 16)
    ascent, _ = font.getmetrics()
    baseline = (height - ascent) // 2 + ascent
    # Each glyph's cell is its ink (the outline included), and the pen moves on by that less part
    # of the outline, so neighbours' outlines just touch: a number reads as one number ("353"),
    # not as digits spaced like a date.
    inks = []
    for ch in characters:
        probe = Image.new("L", (height * 2, height + 2 * GUTTER), 0)
        ImageDraw.Draw(probe).text((height // 2, GUTTER + baseline), ch, font=font, fill=255, anchor="ls",
                                   stroke_width=stroke, stroke_fill=255)
        box = probe.getbbox() or (height // 2, 0, height // 2 + 1, 1)
        inks.append((box[0] - height // 2, box[2] - box[0]))
    widths = [width for _, width in inks]
    picture = Image.new("RGBA", (sum(widths) + GUTTER * (len(widths) + 1), height + 2 * GUTTER), (0, 0, 0, 0))
    draw = ImageDraw.Draw(picture)
    lines = [f"common lineHeight={height} base={baseline}",
             f'page id=0 file="{os.path.splitext(os.path.basename(fnt_path))[0]}.png"']
    x = GUTTER
    for ch, (left, width) in zip(characters, inks):
        draw.text((x - left, GUTTER + baseline), ch, font=font, fill=colour, anchor="ls", stroke_width=stroke,
                  stroke_fill=(20, 20, 20, 255))
        lines.append(f"char id={ord(ch)} x={x} y={GUTTER} width={width} height={height} xoffset=0 yoffset=0 "
                     f"xadvance={width - stroke + 2}")
        x += width + GUTTER
    placeholder.save_picture(picture, os.path.splitext(fnt_path)[0] + ".png")
    with open(fnt_path, "w", encoding="utf-8", newline="\n") as f:
        f.write("\n".join(lines) + "\n")
    return picture.size


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    listing, root = argv[1], argv[2]
    try:
        for number, fields, characters in placeholder.read_table(listing, 3):
            path, height, colour = fields
            if os.path.isabs(path) or ".." in path.split("/"):
                raise placeholder.ArtError(f"{listing}:{number}: path {path!r} must stay under the output root")
            try:
                height = int(height)
            except ValueError:
                raise placeholder.ArtError(f"{listing}:{number}: height must be a whole number") from None
            if not 8 <= height <= 256:
                raise placeholder.ArtError(f"{listing}:{number}: height {height} out of range 8..256")
            if not characters or len(set(characters)) != len(characters) or " " in characters:
                raise placeholder.ArtError(f"{listing}:{number}: want distinct characters without spaces")
            fill = placeholder.parse_colour(colour)
            w, h = build(os.path.join(root, path), height, fill, characters)
            print(f"font {path} {len(characters)} glyphs {w}x{h}")
    except (OSError, placeholder.ArtError) as e:
        print(f"bitmap_fonts: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

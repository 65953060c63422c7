#!/usr/bin/python3
"""Draws the workbench: the rifle's pieces, the bench behind them, and the scene files of the
exploding preview and of the assembly steps, all from the one drawing of the rifle below.

    rifle.py OUTPUT_ROOT

Writes, under OUTPUT_ROOT/res:
  bg_assemble.jpg                 the workbench (a real JPEG)
  assemble/piece_NAME.png         one picture per piece, cut from the drawing
  assemble/step_done.png          the "step done" banner
  assemble/tray.png               the tray the loose pieces lie in
  assemble/assemble_preview.csb   the rifle standing in one piece (pieces "part_NAME_dest")
  assemble/assemble_step_K.csb    step K: the pieces fitted before it, faint outlines of its own
                                  pieces ("node_dest/part_NAME_dest") and the loose pieces
                                  ("part_NAME") in the tray below, with "entering" and "leaving"

The tray is a picture of its own in each step, not part of the bench: the bench is scaled to cover
every screen shape and cut at its edges, while a step stands unscaled in the middle of the screen,
so only a tray laid out with the pieces keeps them inside it.

The pieces are cut from one drawing, so laid back at their places they make the whole rifle.
"""

import os
import random
import sys

from PIL import Image, ImageDraw, ImageFilter

import placeholder

SCREEN = (1024, 768)
# The drawing's top-left corner on the 1024x768 screen (y down) and its size.
RIFLE_AT = (112, 235)
RIFLE_SIZE = (800, 290)
# Centre line of the tray the loose pieces lie in, in scene points (y up), and its size.
TRAY_Y = 115
TRAY_SIZE = (904, 190)
PAD = 3

# name: (colour, polygons in drawing pixels, y down). The first polygon is the piece's outline;
# the others are details drawn darker on it.
PIECES = {
    "stock": ("#8a5a2b", [
        [(0, 92), (22, 86), (196, 100), (196, 146), (70, 178), (22, 196), (0, 200)],
        [(6, 96), (14, 96), (14, 192), (6, 194)],
        [(60, 128), (170, 118), (170, 126), (60, 136)],
    ]),
    "grip": ("#3b3b3b", [
        [(250, 150), (304, 150), (294, 180), (286, 244), (244, 240), (252, 190)],
        [(262, 196), (282, 196), (280, 204), (260, 204)],
        [(260, 214), (280, 214), (278, 222), (258, 222)],
    ]),
    "receiver": ("#56616c", [
        [(196, 88), (436, 88), (436, 150), (196, 150)],
        [(300, 100), (380, 100), (380, 116), (300, 116)],
        [(210, 136), (420, 136), (420, 140), (210, 140)],
    ]),
    "handguard": ("#5d6b3a", [
        [(436, 96), (606, 96), (606, 144), (436, 144)],
        [(456, 108), (476, 108), (476, 132), (456, 132)],
        [(496, 108), (516, 108), (516, 132), (496, 132)],
        [(536, 108), (556, 108), (556, 132), (536, 132)],
    ]),
    "barrel": ("#2c2c2c", [
        [(606, 110), (752, 110), (752, 104), (798, 104), (798, 130), (752, 130), (752, 124), (606, 124)],
        [(700, 96), (712, 96), (712, 110), (700, 110)],
        [(762, 110), (790, 110), (790, 114), (762, 114)],
    ]),
    "magazine": ("#474747", [
        [(336, 150), (388, 150), (400, 200), (412, 258), (362, 270), (350, 206)],
        [(352, 170), (384, 170), (386, 176), (354, 176)],
    ]),
    "scope": ("#1f2a33", [
        [(236, 46), (268, 38), (388, 38), (420, 46), (420, 70), (388, 78), (268, 78), (236, 70)],
        [(270, 78), (290, 78), (290, 88), (270, 88)],
        [(364, 78), (384, 78), (384, 88), (364, 88)],
        [(412, 48), (420, 50), (420, 66), (412, 68)],
    ]),
}

# The walk: the pieces each step fits, in order. Their loose copies lie in the tray from left to right.
STEPS = [
    ["receiver", "handguard", "barrel"],
    ["stock", "grip"],
    ["magazine", "scope"],
]
# The order the preview stands them in (the first is the one that bangs and flies last).
PREVIEW_ORDER = ["receiver", "stock", "grip", "handguard", "barrel", "magazine", "scope"]

HEADER = '<?xml version="1.0" encoding="UTF-8"?>\n'


def bbox(points):
    xs = [p[0] for p in points]
    ys = [p[1] for p in points]
    return min(xs), min(ys), max(xs), max(ys)


# Pieces of wood get a grain; the rest are metal or polymer with a sheen along the top.
WOODEN = {"stock"}
SUPERSAMPLE = 4  # drawn four times as large and shrunk, so edges are smooth


def _shaded(size, fill):
    """fill lighter at the top and darker at the bottom, as bench light falls on a rounded part."""
    w, h = size
    column = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        factor = 1.35 - 0.75 * t
        column.putpixel((0, y), tuple(min(255, int(c * factor)) for c in fill[:3]) + (255,))
    return column.resize(size)


def draw_piece(name):
    """The piece's picture and its centre on the screen in scene points (y up)."""
    colour, polygons = PIECES[name]
    fill = placeholder.parse_colour(colour)
    left, top, right, bottom = bbox(polygons[0])
    size = (right - left + 1 + 2 * PAD, bottom - top + 1 + 2 * PAD)
    k = SUPERSAMPLE
    big = (size[0] * k, size[1] * k)

    def shifted(points):
        return [((x - left + PAD) * k, (y - top + PAD) * k) for x, y in points]

    mask = Image.new("L", big, 0)
    ImageDraw.Draw(mask).polygon(shifted(polygons[0]), fill=255)
    body = _shaded(big, fill)
    draw = ImageDraw.Draw(body)
    if name in WOODEN:
        rng = random.Random(name)
        for _ in range(18):  # the grain runs along the stock
            y = rng.randint(0, big[1])
            draw.line([(0, y), (big[0], y + rng.randint(-6 * k, 6 * k))], fill=placeholder.darker(fill, 0.8),
                      width=k)
    for detail in polygons[1:]:
        draw.polygon(shifted(detail), fill=placeholder.darker(fill, 0.6))
        draw.line(shifted(detail)[:2], fill=tuple(min(255, int(c * 1.5)) for c in fill[:3]) + (255,), width=k)
    image = Image.new("RGBA", big, (0, 0, 0, 0))
    image.paste(body, (0, 0), mask)
    rim = ImageDraw.Draw(image)
    outline = shifted(polygons[0])
    rim.line(outline + [outline[0]], fill=placeholder.darker(fill, 0.4), width=2 * k)
    image = image.resize(size, Image.LANCZOS)
    cx = RIFLE_AT[0] + (left + right + 1) / 2
    cy = RIFLE_AT[1] + (top + bottom + 1) / 2
    return image, (cx, SCREEN[1] - cy)


def draw_bench():
    """The workbench: a pegboard wall and a wooden bench top, plain enough to lay pieces on."""
    w, h = SCREEN
    image = Image.new("RGB", SCREEN, (38, 46, 56))
    draw = ImageDraw.Draw(image)
    for y in range(h):
        shade = int(30 + 26 * y / h)
        draw.line([(0, y), (w, y)], fill=(shade, shade + 8, shade + 18))
    for y in range(110, 520, 32):
        for x in range(16, w, 32):
            draw.ellipse([x - 3, y - 3, x + 3, y + 3], fill=(22, 27, 34))
    top = 540
    draw.rectangle([0, top, w, h], fill=(112, 78, 46))
    for y in range(top + 14, h, 22):
        draw.line([(0, y), (w, y + 6)], fill=(98, 66, 38), width=2)
    draw.rectangle([0, top - 8, w, top], fill=(140, 100, 62))
    return image.filter(ImageFilter.SMOOTH)


def draw_tray():
    """The tray the loose pieces lie in, drawn apart from the bench so it stays with them."""
    w, h = TRAY_SIZE
    k = SUPERSAMPLE
    image = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    ImageDraw.Draw(image).rounded_rectangle([0, 0, w * k - 1, h * k - 1], radius=18 * k, fill=(70, 50, 32, 255),
                                            outline=(150, 112, 70, 255), width=4 * k)
    return image.resize(TRAY_SIZE, Image.LANCZOS)


def node_xml(kind, name, picture, centre, extra=""):
    x, y = centre
    return (f'    <{kind} name="{name}" file="{picture}" x="{x:g}" y="{y:g}"{extra}/>\n')


def preview_scene(centres):
    lines = [HEADER,
             "<!-- The rifle standing in one piece before the first step; each piece is a separate\n"
             "     picture named as the steps name its outline. Made by tools/art/rifle.py. -->\n",
             "<scene>\n", f'  <node name="root" width="{SCREEN[0]}" height="{SCREEN[1]}">\n',
             '    <node name="node_rifle">\n']
    for name in PREVIEW_ORDER:
        lines.append("  " + node_xml("sprite", f"part_{name}_dest", f"assemble/piece_{name}.png", centres[name]))
    lines += ["    </node>\n", "  </node>\n", "</scene>\n"]
    return "".join(lines)


def tray_places(names, images):
    """Loose pieces side by side in the tray, evenly spaced, in scene points (y up)."""
    widths = [images[n].size[0] for n in names]
    gap = (SCREEN[0] - 160 - sum(widths)) / (len(names) + 1)
    x = 80 + gap
    places = {}
    for name, width in zip(names, widths):
        places[name] = (round(x + width / 2), TRAY_Y)
        x += width + gap
    return places


def step_scene(number, fitted, own, centres, images):
    tray = tray_places(own, images)
    lines = [HEADER,
             f"<!-- Assembly step {number}: the pieces fitted before it, the faint outlines of its own\n"
             "     pieces and those pieces loose in the tray. \"entering\" brings the pieces up into the\n"
             "     tray, \"leaving\" shows the step done. Made by tools/art/rifle.py. -->\n",
             "<scene>\n", f'  <node name="root" width="{SCREEN[0]}" height="{SCREEN[1]}">\n',
             node_xml("sprite", "sprite_tray", "assemble/tray.png", (SCREEN[0] / 2, TRAY_Y)),
             '    <node name="node_rifle">\n']
    for name in fitted:
        lines.append("  " + node_xml("sprite", f"sprite_{name}", f"assemble/piece_{name}.png", centres[name]))
    lines.append("    </node>\n")
    lines.append('    <node name="node_dest">\n')
    for name in own:
        lines.append("  " + node_xml("sprite", f"part_{name}_dest", f"assemble/piece_{name}.png", centres[name]))
    lines.append("    </node>\n")
    for name in own:
        lines.append(node_xml("sprite", f"part_{name}", f"assemble/piece_{name}.png", tray[name]))
    done_at = (SCREEN[0] / 2, TRAY_Y)  # in the tray, emptied by then, clear of the hint above the rifle
    lines.append(node_xml("sprite", "sprite_done", "assemble/step_done.png", done_at, ' visible="false"'))
    lines.append("  </node>\n")
    lines += ["  <timeline>\n",
              '    <animation name="entering" start="0" end="30"/>\n',
              '    <animation name="leaving" start="31" end="76"/>\n']
    for name in own:
        x, y = tray[name]
        lines += [f'    <track node="part_{name}" property="position">\n',
                  f'      <key frame="0" x="{x:g}" y="-150"/>\n',
                  f'      <key frame="30" x="{x:g}" y="{y:g}"/>\n',
                  "    </track>\n"]
    lines += ['    <track node="node_dest" property="opacity">\n',
              '      <key frame="0" value="0"/>\n', '      <key frame="30" value="255"/>\n',
              '      <key frame="31" value="255"/>\n', '      <key frame="46" value="150"/>\n',
              '      <key frame="61" value="255"/>\n', "    </track>\n",
              '    <track node="sprite_done" property="visible">\n',
              '      <key frame="0" value="false"/>\n', '      <key frame="31" value="true"/>\n',
              "    </track>\n",
              '    <track node="sprite_done" property="scale">\n',
              '      <key frame="31" value="0"/>\n', '      <key frame="46" value="1"/>\n',
              "    </track>\n",
              "  </timeline>\n", "</scene>\n"]
    return "".join(lines)


def write_text(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    res = os.path.join(argv[1], "res")
    try:
        images, centres = {}, {}
        for name in PIECES:
            images[name], centres[name] = draw_piece(name)
            placeholder.save_png(images[name], os.path.join(res, "assemble", f"piece_{name}.png"))
            print(f"picture res/assemble/piece_{name}.png {images[name].size[0]}x{images[name].size[1]}")
        banner = placeholder.draw_row("assemble/step_done.png", (360, 90), "look", (47, 143, 70, 255), "STEP DONE")
        placeholder.save_png(banner, os.path.join(res, "assemble", "step_done.png"))
        placeholder.save_png(draw_tray(), os.path.join(res, "assemble", "tray.png"))
        print(f"picture res/assemble/tray.png {TRAY_SIZE[0]}x{TRAY_SIZE[1]}")
        bench = draw_bench()
        bench.save(os.path.join(res, "bg_assemble.jpg"), format="JPEG", quality=88, optimize=False,
                   progressive=False, subsampling=0)
        print("picture res/bg_assemble.jpg 1024x768")
        write_text(os.path.join(res, "assemble", "assemble_preview.csb"), preview_scene(centres))
        fitted = []
        for number, own in enumerate(STEPS, 1):
            path = os.path.join(res, "assemble", f"assemble_step_{number}.csb")
            write_text(path, step_scene(number, fitted, own, centres, images))
            print(f"scene res/assemble/assemble_step_{number}.csb")
            fitted = fitted + own
    except (OSError, placeholder.ArtError) as e:
        print(f"rifle: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

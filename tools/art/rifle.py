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

from PIL import Image, ImageChops, ImageDraw, ImageFilter

import placeholder

SCREEN = (1024, 768)
# The drawing's top-left corner on the 1024x768 screen (y down) and its size.
RIFLE_AT = (112, 235)
RIFLE_SIZE = (800, 290)
# Centre line of the tray the loose pieces lie in, in scene points (y up), and its size.
TRAY_Y = 115
TRAY_SIZE = (904, 190)
PAD = 3

# name: (colour, silhouette in drawing pixels, y down). The silhouette is the piece's outline and
# sets its picture's place; what makes it read as the part it is (a butt pad, finger grooves, a
# rail, vents, a muzzle brake, a scope's bells and rings) is drawn on it by DETAILS below.
PIECES = {
    "stock": ("#9a6430", [(0, 88), (30, 84), (196, 100), (196, 146), (128, 158), (62, 186), (24, 200), (0, 200)]),
    "grip": ("#4a4f55", [(250, 150), (334, 150), (336, 160), (331, 176), (324, 180), (300, 180), (296, 192),
                         (300, 204), (294, 214), (298, 226), (290, 244), (246, 240), (252, 196), (248, 168)]),
    "receiver": ("#6b7885", [(196, 88), (436, 88), (436, 150), (390, 150), (386, 160), (336, 160), (332, 150),
                             (196, 150)]),
    "handguard": ("#66773f", [(436, 94), (596, 94), (606, 102), (606, 138), (596, 146), (436, 146)]),
    "barrel": ("#4a4d52", [(606, 110), (700, 110), (702, 94), (712, 94), (714, 110), (752, 110), (752, 102),
                           (798, 102), (798, 132), (752, 132), (752, 124), (606, 124)]),
    "magazine": ("#55595e", [(340, 150), (388, 150), (398, 196), (414, 252), (416, 262), (366, 274), (362, 262),
                             (350, 204)]),
    "scope": ("#2e3b46", [(236, 44), (262, 40), (268, 48), (300, 48), (304, 30), (332, 30), (336, 48), (380, 48),
                          (388, 36), (420, 34), (420, 80), (388, 78), (380, 68), (374, 68), (376, 88), (352, 88),
                          (354, 68), (300, 68), (302, 88), (278, 88), (280, 68), (268, 68), (262, 76), (236, 72)]),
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


SUPERSAMPLE = 4  # drawn four times as large and shrunk, so edges are smooth
# Every piece wears a dark line round its edge and a pale rim outside it, so it stands out on the
# dark board, in the tray, and as the faint outline of its place.
EDGE = 2
RIM = 2
RIM_COLOUR = (238, 228, 204, 190)
GLASS = (96, 160, 220, 255)
STEEL = (128, 136, 146, 255)


def _shaded(size, fill):
    """fill lighter at the top and darker at the bottom, as bench light falls on a rounded part."""
    w, h = size
    column = Image.new("RGBA", (1, h))
    for y in range(h):
        t = y / max(1, h - 1)
        factor = 1.35 - 0.75 * t
        column.putpixel((0, y), tuple(min(255, int(c * factor)) for c in fill[:3]) + (255,))
    return column.resize(size)


def _lighter(colour, factor=1.5):
    return tuple(min(255, int(c * factor)) for c in colour[:3]) + (255,)


class Pen:
    """Draws in the rifle drawing's pixels on one piece's supersampled picture."""

    def __init__(self, draw, left, top, fill):
        self.draw, self.left, self.top = draw, left, top
        self.dark, self.deep = placeholder.darker(fill, 0.6), placeholder.darker(fill, 0.35)
        self.light = _lighter(fill)

    def at(self, points):
        k = SUPERSAMPLE
        return [((x - self.left + PAD) * k, (y - self.top + PAD) * k) for x, y in points]

    def poly(self, points, colour):
        self.draw.polygon(self.at(points), fill=colour)

    def line(self, points, colour, width=1.0):
        self.draw.line(self.at(points), fill=colour, width=max(1, int(width * SUPERSAMPLE)))

    def box(self, x0, y0, x1, y1, colour, radius=0.0):
        (a, b), (c, d) = self.at([(x0, y0), (x1, y1)])
        self.draw.rounded_rectangle([a, b, c, d], radius=radius * SUPERSAMPLE, fill=colour)

    def oval(self, x0, y0, x1, y1, colour):
        (a, b), (c, d) = self.at([(x0, y0), (x1, y1)])
        self.draw.ellipse([a, b, c, d], fill=colour)

    def rail(self, x0, x1, y0, y1, step=8):
        """A mounting rail's row of slots."""
        self.box(x0, y0, x1, y1, self.dark)
        for x in range(int(x0) + 2, int(x1) - step // 2, step):
            self.box(x, y0, x + step // 2, y1, self.light)


def _stock(pen, rng):
    for _ in range(16):  # the grain runs along the stock
        y = rng.uniform(92, 196)
        pen.line([(12, y), (196, y - rng.uniform(10, 26))], placeholder.darker(pen.light, 0.55), 1.2)
    pen.box(0, 84, 11, 202, (40, 36, 34, 255))                       # rubber butt pad
    for y in range(94, 198, 8):
        pen.line([(1, y), (10, y)], (70, 64, 60, 255), 1.5)
    pen.line([(30, 92), (170, 104)], pen.light, 2)                   # the comb's edge
    pen.box(186, 96, 197, 150, STEEL)                                # the metal end cap
    pen.oval(96, 158, 108, 168, pen.deep)                            # sling stud


def _grip(pen, rng):
    for y in range(182, 238, 6):                                     # stippled for the hand
        for x in range(256 + (y // 6) % 2 * 3, 292, 6):
            pen.oval(x, y, x + 2, y + 2, pen.dark)
    pen.box(250, 150, 300, 158, pen.deep)
    pen.poly(TRIGGER, STEEL)


# The grip carries the trigger guard: the hole inside it, and the trigger standing in the hole.
TRIGGER = [(313, 154), (320, 154), (320, 164), (315, 172), (310, 171), (314, 163)]
HOLES = {"grip": [(304, 155), (328, 155), (330, 160), (326, 174), (304, 175)]}
FILLED = {"grip": TRIGGER}


def _receiver(pen, rng):
    pen.rail(200, 432, 88, 95)
    pen.line([(196, 124), (436, 124)], pen.deep, 2)                  # upper and lower halves
    pen.box(296, 102, 374, 120, pen.deep, 2)                         # ejection port
    pen.box(300, 106, 370, 111, STEEL, 1)                            # the bolt in it
    pen.box(204, 100, 224, 108, pen.deep, 2)                         # charging handle
    for x in (248, 292, 414):
        pen.oval(x - 3, 130, x + 3, 136, pen.deep)                   # pins
    pen.poly([(226, 128), (240, 126), (240, 130), (226, 134)], pen.light)  # safety lever
    pen.line([(332, 150), (390, 150)], pen.deep, 2)                  # the magazine well


def _handguard(pen, rng):
    pen.rail(440, 594, 94, 100)
    pen.rail(440, 594, 140, 146)
    for x in range(450, 590, 22):
        pen.box(x, 108, x + 14, 130, pen.deep, 6)                    # cooling vents
    pen.line([(596, 100), (596, 140)], pen.deep, 2)


def _barrel(pen, rng):
    pen.line([(606, 113), (752, 113)], pen.light, 2)                 # the light along the tube
    pen.box(606, 109, 616, 125, STEEL)                               # the collar at the chamber
    pen.box(696, 108, 718, 126, pen.deep, 2)                         # front sight block
    pen.box(704, 96, 710, 108, pen.light)                            # its post
    pen.line([(752, 105), (798, 105)], pen.light, 2)
    for x in (760, 772, 784):
        pen.box(x, 108, x + 6, 126, (20, 20, 22, 255), 2)            # the muzzle brake's ports


def _magazine(pen, rng):
    pen.box(338, 150, 392, 157, pen.deep)                            # the feed lips
    for y in (178, 200, 222, 244):
        pen.line([(340, y + 2), (420, y - 14)], pen.dark, 2)          # ribs round its curve
    pen.poly([(358, 258), (416, 250), (418, 264), (366, 276), (360, 266)], pen.deep)  # the base plate


def _scope(pen, rng):
    pen.box(236, 40, 248, 76, (30, 30, 30, 255), 3)                  # the eyepiece's rubber cup
    pen.line([(268, 52), (382, 52)], pen.light, 2)
    pen.box(300, 30, 336, 48, pen.dark, 3)                           # the turret
    for x in range(304, 334, 4):
        pen.line([(x, 31), (x, 40)], pen.deep, 1)
    for x0 in (278, 352):                                            # the two mounts: ring and base
        pen.box(x0 + 2, 44, x0 + 22, 72, STEEL, 3)
        pen.box(x0, 78, x0 + 24, 88, STEEL)
        pen.oval(x0 + 9, 56, x0 + 15, 62, (60, 64, 70, 255))
        pen.line([(x0 + 2, 78), (x0 + 22, 78)], (60, 64, 70, 255), 1.5)
    pen.oval(408, 36, 424, 78, GLASS)                                # the objective lens
    pen.oval(413, 44, 418, 54, (230, 244, 255, 255))


DETAILS = {"stock": _stock, "grip": _grip, "receiver": _receiver, "handguard": _handguard,
           "barrel": _barrel, "magazine": _magazine, "scope": _scope}


def draw_piece(name):
    """The piece's picture and its centre on the screen in scene points (y up)."""
    colour, outline = PIECES[name]
    fill = placeholder.parse_colour(colour)
    left, top, right, bottom = bbox(outline)
    size = (right - left + 1 + 2 * PAD, bottom - top + 1 + 2 * PAD)
    k = SUPERSAMPLE
    big = (size[0] * k, size[1] * k)

    mask = Image.new("L", big, 0)
    cut = ImageDraw.Draw(mask)
    helper = Pen(cut, left, top, fill)
    cut.polygon(helper.at(outline), fill=255)
    if name in HOLES:
        cut.polygon(helper.at(HOLES[name]), fill=0)
        cut.polygon(helper.at(FILLED[name]), fill=255)
    body = _shaded(big, fill)
    pen = Pen(ImageDraw.Draw(body), left, top, fill)
    DETAILS[name](pen, random.Random(name))
    image = Image.new("RGBA", big, (0, 0, 0, 0))
    image.paste(body, (0, 0), mask)
    # The dark edge inside the silhouette, then the pale rim outside it.
    edge = ImageChops.subtract(mask, mask.filter(ImageFilter.MinFilter(2 * EDGE * k + 1)))
    image.paste(Image.new("RGBA", big, placeholder.darker(fill, 0.3)), (0, 0), edge)
    grown = mask.filter(ImageFilter.MaxFilter(2 * RIM * k + 1))
    rim = ImageChops.subtract(grown, mask).point(lambda a: a * RIM_COLOUR[3] // 255)
    image.paste(Image.new("RGBA", big, RIM_COLOUR[:3] + (255,)), (0, 0), rim)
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

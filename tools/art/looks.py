"""How each finished picture of the game looks: icons of the Game Icons collection laid on painted
panels and backdrops, words only where a real game has them (titles, captions, numbers).

A list row whose shape is `look` is drawn by the look of its name here; the row's size, colour
and label are handed to it, so a list still says how big a picture is, its main colour and its
caption. Rows with the plain shapes keep the flat stand-ins of placeholder.py, so a new screen can
list its pictures first and get its looks later. Every look is deterministic: randomness comes
from generators seeded with the picture's name.
"""

import math
import random

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

import icons
import placeholder

BOLD = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
WHITE = (255, 255, 255, 255)
INK = (18, 20, 26, 255)
SKIN = (224, 172, 128, 255)
STEEL = (58, 62, 70, 255)
GOLD = (255, 205, 70, 255)


# --- colour helpers

def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(4))


def shade(colour, factor):
    """Darker below 1, lighter above 1 (towards white)."""
    if factor <= 1:
        return (int(colour[0] * factor), int(colour[1] * factor), int(colour[2] * factor), colour[3])
    t = min(1.0, factor - 1)
    return mix(colour, (255, 255, 255, colour[3]), t)


# --- pictures from pictures

def blank(size):
    return Image.new("RGBA", size, (0, 0, 0, 0))


def gradient(size, top, bottom):
    """A vertical blend from top to bottom."""
    w, h = size
    column = Image.new("RGBA", (1, h))
    for y in range(h):
        column.putpixel((0, y), mix(top, bottom, y / max(1, h - 1)))
    return column.resize((w, h), Image.NEAREST)


def masked(picture, mask):
    """picture with its alpha multiplied by mask (an L picture of the same size)."""
    out = picture.copy()
    out.putalpha(ImageChops.multiply(picture.getchannel("A"), mask))
    return out


def rounded_mask(size, radius):
    mask = Image.new("L", size, 0)
    ImageDraw.Draw(mask).rounded_rectangle([0, 0, size[0] - 1, size[1] - 1], radius=radius, fill=255)
    return mask


def outlined(picture, colour, width):
    """picture on a silhouette of itself grown by width pixels, so it reads over any backdrop."""
    if width <= 0:
        return picture
    pad = width + 1
    grown = Image.new("RGBA", (picture.width + 2 * pad, picture.height + 2 * pad), (0, 0, 0, 0))
    grown.paste(picture, (pad, pad))
    alpha = grown.getchannel("A").filter(ImageFilter.MaxFilter(2 * width + 1))
    edge = Image.new("RGBA", grown.size, colour)
    edge.putalpha(ImageChops.multiply(alpha, Image.new("L", grown.size, colour[3])))
    edge.alpha_composite(grown)
    return edge.crop((pad, pad, pad + picture.width, pad + picture.height))


def shadowed(picture, offset=(3, 4), blur=3, strength=150):
    """picture over a soft dark shadow of itself, same size (the shadow is cut at the edges)."""
    shadow = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    alpha = picture.getchannel("A").point(lambda a: a * strength // 255)
    dark = Image.new("RGBA", picture.size, (0, 0, 0, 255))
    dark.putalpha(alpha)
    shadow.paste(dark, offset, dark)
    shadow = shadow.filter(ImageFilter.GaussianBlur(blur))
    shadow.alpha_composite(picture)
    return shadow


def banded(picture, bands):
    """Recolours picture's shape in horizontal bands: [(fraction of its height where the band ends,
    colour)], measured over the shape's own extent, so a figure gets a head, a body and legs."""
    box = picture.getchannel("A").getbbox()
    if not box:
        return picture
    top, bottom = box[1], box[3]
    paint = Image.new("RGBA", picture.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(paint)
    start = 0
    for end, colour in bands:
        y0 = top + int(round((bottom - top) * start))
        y1 = top + int(round((bottom - top) * end))
        draw.rectangle([0, y0, picture.width, y1], fill=colour)
        start = end
    draw.rectangle([0, top + int(round((bottom - top) * start)), picture.width, picture.height], fill=bands[-1][1])
    paint.putalpha(ImageChops.multiply(paint.getchannel("A"), picture.getchannel("A")))
    return paint


def glyph(name, side, colour, rotate=0, flip=False):
    """An icon as a side x side picture, optionally mirrored and turned (degrees, anticlockwise)."""
    picture = icons.icon(name, (side, side), colour)
    if flip:
        picture = picture.transpose(Image.FLIP_LEFT_RIGHT)
    if rotate:
        picture = picture.rotate(rotate, resample=Image.BICUBIC, expand=False)
    return picture


def put(canvas, picture, centre):
    """Lays picture on canvas with its middle at centre."""
    x = int(round(centre[0] - picture.width / 2))
    y = int(round(centre[1] - picture.height / 2))
    layer = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    layer.paste(picture, (x, y), picture)
    canvas.alpha_composite(layer)


def font(size):
    return ImageFont.truetype(BOLD, size)


def fitted_size(texts, width, height, largest):
    """The largest font size, up to largest, at which every text fits width x height, so a row of
    captions reads at one size."""
    probe = ImageDraw.Draw(Image.new("RGBA", (1, 1)))
    size = largest
    while size > 8:
        face = font(size)
        stroke = max(1, size // 12)
        if all(_text_box(probe, t, face, stroke)[0] <= width and _text_box(probe, t, face, stroke)[1] <= height
               for t in texts):
            return size
        size -= 1
    return size


def _text_box(draw, text, face, stroke):
    left, top, right, bottom = draw.multiline_textbbox((0, 0), text, font=face, align="center", stroke_width=stroke,
                                                       spacing=2)
    return right - left, bottom - top, left, top


def words(canvas, text, centre, size, colour=WHITE, edge=INK, stroke=None):
    """Bold words with a dark rim, centred on centre."""
    draw = ImageDraw.Draw(canvas)
    face = font(size)
    stroke = max(1, size // 12) if stroke is None else stroke
    w, h, left, top = _text_box(draw, text, face, stroke)
    draw.multiline_text((centre[0] - w / 2 - left, centre[1] - h / 2 - top), text, font=face, fill=colour,
                        align="center", stroke_width=stroke, stroke_fill=edge, spacing=2)


def panel(size, top, bottom, radius, edge=None, edge_width=3, gloss=True):
    """A rounded panel: a vertical blend, a lighter rim at its top half and a dark edge."""
    w, h = size
    body = gradient(size, top, bottom)
    if gloss:
        shine = Image.new("RGBA", size, (0, 0, 0, 0))
        ImageDraw.Draw(shine).rounded_rectangle([edge_width, edge_width, w - 1 - edge_width, h // 2],
                                                radius=max(1, radius - edge_width), fill=(255, 255, 255, 46))
        body.alpha_composite(shine)
    body = masked(body, rounded_mask(size, radius))
    if edge is not None:
        rim = Image.new("RGBA", size, (0, 0, 0, 0))
        ImageDraw.Draw(rim).rounded_rectangle([0, 0, w - 1, h - 1], radius=radius, outline=edge, width=edge_width)
        body.alpha_composite(rim)
    return body


def disc(side, colour, edge=None, edge_width=4):
    """A round button face: lighter at the top, darker at the bottom, with a rim."""
    face = gradient((side, side), shade(colour, 1.35), shade(colour, 0.7))
    mask = Image.new("L", (side, side), 0)
    ImageDraw.Draw(mask).ellipse([0, 0, side - 1, side - 1], fill=255)
    face = masked(face, mask)
    rim = Image.new("RGBA", (side, side), (0, 0, 0, 0))
    ImageDraw.Draw(rim).ellipse([0, 0, side - 1, side - 1], outline=edge or shade(colour, 0.45), width=edge_width)
    face.alpha_composite(rim)
    return face


# --- scenery: backdrops with depth (far things small, pale and hazy; near things large and dark)

def sky(size, top, horizon):
    return gradient(size, top, horizon)


def skyline(canvas, rng, base_y, height_range, colour, window_colour=None, width_range=(40, 110), lit=0.35):
    """A row of buildings standing on base_y, with lit windows when window_colour is given."""
    draw = ImageDraw.Draw(canvas)
    x = -rng.randint(0, 40)
    while x < canvas.width:
        w = rng.randint(*width_range)
        h = rng.randint(*height_range)
        draw.rectangle([x, base_y - h, x + w, base_y], fill=colour)
        if rng.random() < 0.25:  # a roof box or a mast
            rw = max(6, w // 4)
            draw.rectangle([x + w // 3, base_y - h - rw, x + w // 3 + rw, base_y - h], fill=colour)
        if window_colour is not None:
            step_x, step_y = max(8, w // 6), 14
            for wy in range(base_y - h + 10, base_y - 8, step_y):
                for wx in range(x + 6, x + w - 8, step_x):
                    if rng.random() < lit:
                        draw.rectangle([wx, wy, wx + step_x // 2, wy + 6], fill=window_colour)
        x += w + rng.randint(2, 14)


def hills(canvas, rng, base_y, amplitude, colour, waves=3):
    """A rolling hill line across the canvas, filled down to its bottom."""
    w, h = canvas.size
    phases = [rng.uniform(0, 2 * math.pi) for _ in range(waves)]
    points = []
    for x in range(0, w + 8, 8):
        y = base_y
        for i, phase in enumerate(phases):
            y -= amplitude / (i + 1) * math.sin(x / w * math.pi * (i + 1.3) + phase)
        points.append((x, y))
    points += [(w, h), (0, h)]
    ImageDraw.Draw(canvas).polygon(points, fill=colour)


def haze(canvas, y0, y1, colour):
    """A band of mist between y0 and y1, thickest at y1: distance fades into the sky."""
    band = gradient((canvas.width, max(1, y1 - y0)), (colour[0], colour[1], colour[2], 0), colour)
    canvas.alpha_composite(band, (0, y0))


def floor(canvas, horizon, colour_far, colour_near, lines=None, vanish_x=None):
    """Ground from the horizon down, lighter far away, with lines running to a vanishing point."""
    w, h = canvas.size
    ground = gradient((w, h - horizon), colour_far, colour_near)
    canvas.alpha_composite(ground, (0, horizon))
    if lines:
        colour, count = lines
        vx = w // 2 if vanish_x is None else vanish_x
        draw = ImageDraw.Draw(canvas)
        for i in range(-count, count + 1):
            draw.line([(vx + i * w / (4 * count), horizon), (vx + i * w / count * 1.4, h)], fill=colour, width=3)


# A backdrop is drawn on a large square and shown scaled up round its middle: a 4:3 screen sees
# about its middle third, a wide one a little more, a tall phone nearly all of it. So what a
# player must see (the horizon, the near buildings) sits between a third and two thirds down.

def scene_street(size, seed):
    rng = random.Random(seed)
    w, h = size
    canvas = sky(size, (70, 92, 130, 255), (196, 170, 150, 255))
    # A deep street seen from a little above: its far end well up the screen, so people stand on it
    # at every depth above the panels along the bottom, the far ones small.
    horizon = int(h * 0.423)
    skyline(canvas, rng, horizon, (h // 20, h // 7), (132, 136, 156, 255), width_range=(30, 80))
    haze(canvas, horizon - h // 8, horizon, (196, 170, 150, 170))
    skyline(canvas, rng, horizon + h // 60, (h // 10, h // 4), (88, 90, 108, 255), (214, 196, 150, 255),
            width_range=(110, 220), lit=0.12)
    haze(canvas, horizon - h // 12, horizon + h // 60, (150, 140, 140, 70))
    base = horizon + h // 60
    floor(canvas, base, (118, 116, 118, 255), (62, 60, 64, 255))
    draw = ImageDraw.Draw(canvas)
    # pavements either side and a dashed centre line that shrinks into the distance
    for side in (-1, 1):
        draw.polygon([(w / 2 + side * w / 16, base), (w / 2 + side * w / 2, base), (w / 2 + side * w * 1.4, h),
                      (w / 2 + side * w * 0.5, h)], fill=(140, 132, 124, 255))
    for i in range(10):
        t0, t1 = (i / 10) ** 1.8, ((i + 0.45) / 10) ** 1.8
        y0, y1 = base + (h - base) * t0, base + (h - base) * t1
        half0, half1 = 1 + 12 * t0, 1 + 12 * t1
        draw.polygon([(w / 2 - half0, y0), (w / 2 + half0, y0), (w / 2 + half1, y1), (w / 2 - half1, y1)],
                     fill=(226, 210, 150, 255))
    return canvas


def scene_range(size, seed):
    """An indoor shooting range: lanes and dividers running to the back wall."""
    rng = random.Random(seed)
    w, h = size
    canvas = gradient(size, (56, 64, 70, 255), (30, 34, 38, 255))
    horizon = int(h * 0.5)
    draw = ImageDraw.Draw(canvas)
    # back wall with acoustic panels, lit from above
    for x in range(0, w, 64):
        tone = 80 + rng.randint(-8, 8)
        draw.rectangle([x + 2, int(h * 0.18), x + 60, horizon - 4], fill=(tone, tone + 6, tone + 10, 255))
    for x in range(w // 10, w, w // 5):
        draw.ellipse([x - 60, int(h * 0.02), x + 60, int(h * 0.12)], fill=(255, 246, 214, 255))
    haze(canvas, int(h * 0.1), int(h * 0.3), (255, 240, 200, 40))
    floor(canvas, horizon, (124, 112, 96, 255), (52, 46, 40, 255), lines=((190, 176, 140, 255), 4))
    # the shooter's bench across the front
    draw.rectangle([0, int(h * 0.9), w, h], fill=(96, 66, 40, 255))
    draw.rectangle([0, int(h * 0.9), w, int(h * 0.91)], fill=(150, 110, 70, 255))
    return canvas


def scene_outdoor_range(size, seed):
    """An outdoor range seen from its firing line: sky, trees on a high earth berm behind the
    targets, mown lanes, and the wooden bench of the firing line in front."""
    rng = random.Random(seed)
    w, h = size
    canvas = sky(size, (112, 164, 214, 255), (214, 230, 236, 255))
    draw = ImageDraw.Draw(canvas)
    berm_top = int(h * 0.16)
    for _ in range(40):  # the treeline on the berm, far and hazy
        x, r = rng.randint(-20, w + 20), rng.randint(h // 24, h // 12)
        draw.ellipse([x - r, berm_top - r * 1.4, x + r, berm_top + r * 0.6], fill=(96, 128, 104, 255))
    haze(canvas, berm_top - h // 10, berm_top + h // 40, (214, 230, 236, 120))
    hills(canvas, rng, berm_top + h // 30, h // 80, (132, 118, 84, 255))
    floor(canvas, int(h * 0.55), (120, 150, 84, 255), (86, 120, 60, 255), lines=((150, 176, 110, 255), 3))
    for y in range(int(h * 0.2), int(h * 0.55), 6):  # the berm's earth, darker lower down
        t = (y - h * 0.2) / (h * 0.35)
        draw.line([(0, y), (w, y)], fill=mix((140, 124, 88, 255), (104, 92, 66, 255), t), width=6)
    deck = int(h * 0.72)
    draw.rectangle([0, deck, w, h], fill=(122, 86, 52, 255))
    for x in range(0, w, 90):
        draw.line([(x, deck), (x - 40, h)], fill=(96, 66, 40, 255), width=3)
    draw.rectangle([0, deck - 8, w, deck + 4], fill=(176, 132, 86, 255))
    return canvas


def scene_field(size, seed):
    rng = random.Random(seed)
    w, h = size
    canvas = sky(size, (84, 140, 206, 255), (206, 226, 236, 255))
    horizon = int(h * 0.55)
    draw = ImageDraw.Draw(canvas)
    for _ in range(6):  # clouds
        cx, cy, r = rng.randint(0, w), rng.randint(h // 12, h // 3), rng.randint(h // 30, h // 14)
        for k in range(5):
            draw.ellipse([cx + k * r * 0.8 - r, cy - r * (0.6 + 0.3 * (k % 2)), cx + k * r * 0.8 + r, cy + r * 0.5],
                         fill=(250, 252, 255, 220))
    hills(canvas, rng, horizon - h // 10, h // 14, (140, 164, 176, 255))
    haze(canvas, horizon - h // 5, horizon, (206, 226, 236, 140))
    hills(canvas, rng, horizon, h // 18, (98, 140, 84, 255))
    hills(canvas, rng, horizon + h // 8, h // 22, (70, 116, 56, 255))
    hills(canvas, rng, horizon + h // 3, h // 30, (50, 88, 40, 255))
    for _ in range(60):  # tufts of grass in front
        x, y = rng.randint(0, w), rng.randint(horizon + h // 3, h)
        draw.line([(x, y), (x + rng.randint(-6, 6), y - rng.randint(10, 26))], fill=(40, 70, 30, 255), width=3)
    return canvas


def scene_panorama(size, seed):
    """A wide city skyline at dusk, rooftops nearest."""
    rng = random.Random(seed)
    w, h = size
    canvas = sky(size, (24, 32, 66, 255), (226, 128, 86, 255))
    horizon = int(h * 0.62)
    skyline(canvas, rng, horizon - h // 40, (h // 24, h // 8), (96, 84, 120, 255), width_range=(24, 70))
    haze(canvas, horizon - h // 6, horizon - h // 40, (226, 128, 86, 120))
    skyline(canvas, rng, horizon + h // 30, (h // 14, h // 5), (50, 42, 70, 255), (255, 206, 130, 255),
            width_range=(60, 150), lit=0.14)
    skyline(canvas, rng, h, (h // 4, h // 3), (22, 20, 32, 255), (255, 190, 110, 255), width_range=(140, 280),
            lit=0.08)
    return canvas


SCENERY = {"street": scene_street, "range": scene_range, "field": scene_field, "panorama": scene_panorama,
           "outdoor_range": scene_outdoor_range}


def backdrop(kind, size, seed, dim=0):
    picture = SCENERY[kind](size, seed)
    if dim:
        picture.alpha_composite(Image.new("RGBA", size, (0, 0, 0, dim)))
    return picture


# --- the people of the games

def figure(height, clothes, head, legs, weapon=None, outline=None, hands_up=False):
    """A standing person, height pixels tall: the collection's person, coloured as head, body and
    legs, with an outline; an armed one carries weapon across the chest, an unarmed one may hold
    both hands up."""
    side = height
    body = glyph("person", side, WHITE)
    body = banded(body, [(0.26, head), (0.64, clothes), (1.0, legs)])
    if hands_up:
        # the person's shoulders are about a third of the way down, either side of the middle
        draw = ImageDraw.Draw(body)
        for sx, hx in ((0.39, 0.22), (0.61, 0.78)):
            draw.line([(side * sx, side * 0.36), (side * hx, side * 0.1)], fill=clothes, width=max(3, side // 13))
            r = side * 0.045
            draw.ellipse([side * hx - r, side * 0.07 - r, side * hx + r, side * 0.07 + r], fill=head)
    if weapon:
        gun = glyph(weapon, int(side * 0.72), (92, 96, 106, 255), rotate=28)
        gun = outlined(gun, (214, 214, 222, 255), max(1, side // 80))
        put(body, gun, (side * 0.5, side * 0.47))
    if outline:
        body = outlined(body, outline, max(2, side // 45))
    return body


def look_enemy(size, fill, label):
    """An armed man in a black balaclava and dark clothes with a rifle across his chest, rimmed in
    the game's red so he reads as the one to shoot."""
    canvas = blank(size)
    man = figure(int(size[1] * 0.98), clothes=fill, head=(24, 24, 28, 255), legs=(40, 42, 48, 255),
                 weapon="ak47", outline=(255, 96, 80, 255))
    mask = glyph("balaclava", int(size[1] * 0.2), (24, 24, 28, 255))
    mask = outlined(mask, (255, 96, 80, 255), 1)
    put(man, mask, (man.width * 0.5, man.height * 0.115))
    put(canvas, man, (size[0] / 2, size[1] / 2))
    return canvas


def look_hostage(size, fill, label):
    """An unarmed civilian in a light shirt, hands up, with a white rim: someone not to shoot."""
    canvas = blank(size)
    person = figure(int(size[1] * 0.98), clothes=fill, head=SKIN, legs=(70, 88, 140, 255), outline=WHITE,
                    hands_up=True)
    put(canvas, person, (size[0] / 2, size[1] / 2))
    return canvas


def look_icon(name, scale=0.9, outline=INK, rotate=0, flip=False):
    """One icon in the row's colour with a dark rim, filling the picture."""
    def draw(size, fill, label):
        canvas = blank(size)
        side = int(min(size) * scale)
        picture = glyph(name, side, fill, rotate=rotate, flip=flip)
        if outline:
            picture = outlined(picture, outline, max(2, side // 28))
        put(canvas, shadowed(picture, (2, 3), 2), (size[0] / 2, size[1] / 2))
        return canvas
    return draw


def look_round_button(name, scale=0.58, icon_colour=WHITE):
    """A round button in the row's colour with an icon on it."""
    def draw(size, fill, label):
        canvas = blank(size)
        side = min(size)
        face = disc(side - 4, fill)
        mark = glyph(name, int(side * scale), icon_colour)
        mark = outlined(mark, shade(fill, 0.4), max(1, side // 40))
        put(face, mark, (face.width / 2, face.height / 2))
        put(canvas, shadowed(face, (2, 3), 2), (size[0] / 2, size[1] / 2))
        return canvas
    return draw


def look_more_button(name, scale=0.6):
    """The round button to the maker's other guns: the gun on the button's face with a gold "+"
    badge at its top right, so it reads as "more guns" and not as a second way to the workbench."""
    plain = look_round_button(name, scale=scale)

    def draw(size, fill, label):
        canvas = plain(size, fill, label)
        side = min(size)
        r = side * 0.2
        cx, cy = size[0] - r - 2, r + 2
        badge = ImageDraw.Draw(canvas)
        badge.ellipse([cx - r, cy - r, cx + r, cy + r], fill=GOLD, outline=INK, width=max(2, side // 40))
        arm, thick = r * 0.58, max(3, int(r * 0.34))
        badge.line([(cx - arm, cy), (cx + arm, cy)], fill=INK, width=thick)
        badge.line([(cx, cy - arm), (cx, cy + arm)], fill=INK, width=thick)
        return canvas
    return draw


def look_round_caption_button(name, scale=0.5):
    """A big round button for a thumb: an icon over its short caption (the label)."""
    def draw(size, fill, label):
        canvas = blank(size)
        side = min(size)
        face = disc(side - 4, fill)
        mark = outlined(glyph(name, int(side * scale), WHITE), shade(fill, 0.4), max(1, side // 40))
        put(face, mark, (face.width / 2, face.height * 0.42))
        if label:
            words(face, label, (face.width / 2, face.height * 0.76),
                  fitted_size([label], int(face.width * 0.64), face.height // 6, face.height // 7), edge=shade(fill, 0.3))
        put(canvas, shadowed(face, (2, 3), 2), (size[0] / 2, size[1] / 2))
        return canvas
    return draw


def look_button(name=None, caption_size=None, rotate=0):
    """A rounded button in the row's colour: an icon on the left and its caption (the label)."""
    def draw(size, fill, label):
        w, h = size
        canvas = blank(size)
        face = panel((w - 4, h - 5), shade(fill, 1.3), shade(fill, 0.72), radius=h // 4, edge=shade(fill, 0.45))
        text_left = 0
        if name:
            mark = outlined(glyph(name, int(h * 0.62), WHITE, rotate=rotate), shade(fill, 0.35), 2)
            put(face, mark, (h * 0.5, face.height / 2))
            text_left = int(h * 0.8)
        if label:
            # A clear margin to the button's right edge, the caption's dark rim included.
            room = face.width - text_left - max(24, h // 3)
            size_pt = caption_size or fitted_size([label], room, int(h * 0.5), int(h * 0.42))
            words(face, label, (text_left + (face.width - text_left) / 2, face.height / 2), size_pt,
                  edge=shade(fill, 0.3))
        put(canvas, shadowed(face, (2, 3), 2), (w / 2 - 1, h / 2 - 1))
        return canvas
    return draw


def look_switch(on):
    """A sliding switch: a lit track with its knob to the right (on) or a grey one to the left."""
    def draw(size, fill, label):
        w, h = size
        canvas = blank(size)
        track = panel((w - 4, h - 4), shade(fill, 1.2), shade(fill, 0.75), radius=(h - 4) // 2,
                      edge=shade(fill, 0.45))
        knob = disc(h - 12, (236, 236, 240, 255), edge=(120, 120, 130, 255), edge_width=2)
        kx = track.width - h / 2 if on else h / 2 - 2
        if label:
            words(track, label, (track.width * (0.36 if on else 0.64), track.height / 2), int(h * 0.36),
                  edge=shade(fill, 0.3))
        put(track, knob, (kx, track.height / 2))
        put(canvas, shadowed(track, (1, 2), 2), (w / 2, h / 2))
        return canvas
    return draw


def look_ring(weight):
    """A spinner ring: an arc that fades along its length, so its turning shows."""
    def draw(size, fill, label):
        w, h = size
        scale = 4  # drawn large and shrunk, for smooth edges
        big = Image.new("RGBA", (w * scale, h * scale), (0, 0, 0, 0))
        draw_big = ImageDraw.Draw(big)
        thickness = int(min(w, h) * weight * scale)
        box = [thickness // 2, thickness // 2, w * scale - 1 - thickness // 2, h * scale - 1 - thickness // 2]
        steps = 36
        for i in range(steps):
            start = -90 + i * 280 / steps
            colour = (fill[0], fill[1], fill[2], int(30 + 225 * (i + 1) / steps))
            draw_big.arc(box, start=start, end=start + 280 / steps + 1, fill=colour, width=thickness)
        return big.resize((w, h), Image.LANCZOS)
    return draw


def look_words(colour=None, edge=INK):
    """Words the way a game sets them: heavy letters in a warm colour with a dark rim."""
    def draw(size, fill, label):
        canvas = blank(size)
        size_pt = fitted_size([label], size[0] - 8, size[1] - 6, int(size[1] * 0.8))
        words(canvas, label, (size[0] / 2, size[1] / 2), size_pt, colour=colour or GOLD, edge=edge,
              stroke=max(2, size_pt // 10))
        return shadowed(canvas, (2, 3), 2)
    return draw


def look_tally_words(icon_name, icon_colour):
    """A results-board row's name with a picture of what it counts on its left (a head in the
    sights for kills, linked rings for a chain, a bull for nice shots, a star for the score), so
    the tally reads without the words."""
    def draw(size, fill, label):
        w, h = size
        canvas = blank(size)
        side = h - 4
        mark = outlined(glyph(icon_name, side - 6, icon_colour), INK, 3)
        put(canvas, mark, (side / 2 + 2, h / 2))
        room = w - side - 10
        size_pt = fitted_size([label], room, h - 6, int(h * 0.8))
        words(canvas, label, (side + 6 + room / 2, h / 2), size_pt, colour=GOLD, edge=INK,
              stroke=max(2, size_pt // 10))
        return shadowed(canvas, (2, 3), 2)
    return draw


def look_top_panel(size, fill, label):
    """The bar across the top of a screen: brushed steel with a gold edge, and the game's name."""
    w, h = size
    bar = gradient(size, shade(fill, 1.25), shade(fill, 0.6))
    draw = ImageDraw.Draw(bar)
    rng = random.Random("panel_top")
    for y in range(0, h, 2):  # brushing
        tone = rng.randint(-6, 6)
        draw.line([(0, y), (w, y)], fill=(128 + tone, 128 + tone, 128 + tone, 18))
    draw.rectangle([0, h - 5, w, h - 1], fill=GOLD)
    draw.rectangle([0, h - 7, w, h - 6], fill=shade(GOLD, 0.5))
    if label:
        words(bar, label, (w / 2, h / 2 - 3), int(h * 0.42), colour=WHITE, edge=shade(fill, 0.3))
    return bar


CARD_CAPTION = 30  # every card's name at one size: the longest of them sets it (see look_card)


def look_card(scenery, subject, extras=(), subject_colour=WHITE, subject_scale=0.62, subject_at=(0.5, 0.4)):
    """A mini-game card: its game's scenery, the game's subject as a large icon in the upper part and
    the name in a band along the bottom, clear of the lock that a locked card wears in its middle."""
    def draw(size, fill, label):
        w, h = size
        card = backdrop(scenery, (w, h), "card" + subject, dim=40) if scenery else gradient(
            (w, h), shade(fill, 1.2), shade(fill, 0.55))
        tint = Image.new("RGBA", (w, h), (fill[0], fill[1], fill[2], 90))
        card.alpha_composite(tint)
        side = int(w * subject_scale)
        picture = subject_picture(subject, side, subject_colour)
        put(card, shadowed(outlined(picture, INK, 3), (3, 4), 3), (w * subject_at[0], h * subject_at[1]))
        for name, colour, scale, at in extras:
            mark = shadowed(outlined(subject_picture(name, int(w * scale), colour), INK, 3), (3, 4), 3)
            put(card, mark, (w * at[0], h * at[1]))
        band_top = int(h * 0.76)
        band = gradient((w, h - band_top), (10, 12, 18, 200), (10, 12, 18, 240))
        card.alpha_composite(band, (0, band_top))
        ImageDraw.Draw(card).rectangle([0, band_top, w, band_top + 3], fill=fill)
        if label:
            words(card, label, (w / 2, (band_top + h) / 2), CARD_CAPTION, colour=WHITE, edge=INK, stroke=3)
        card = masked(card, rounded_mask((w, h), w // 10))
        rim = blank((w, h))
        ImageDraw.Draw(rim).rounded_rectangle([0, 0, w - 1, h - 1], radius=w // 10, outline=shade(fill, 0.5), width=5)
        card.alpha_composite(rim)
        return card
    return draw


def subject_picture(subject, side, colour):
    if subject == "enemy":
        return figure(side, clothes=(74, 78, 60, 255), head=(24, 24, 28, 255), legs=(40, 42, 48, 255), weapon="ak47")
    if subject == "hostage":
        return figure(side, clothes=(120, 186, 230, 255), head=SKIN, legs=(70, 88, 140, 255), hands_up=True)
    return glyph(subject, side, colour)


def look_lock(badge, badge_colour):
    """A padlock over a locked card with a small badge saying what opens it (a star: rate the game;
    a download arrow: install the other game)."""
    def draw(size, fill, label):
        w, h = size
        canvas = blank(size)
        backing = disc(min(size) - 4, (30, 30, 36, 255), edge=(200, 200, 210, 255), edge_width=3)
        backing.putalpha(backing.getchannel("A").point(lambda a: a * 225 // 255))
        put(canvas, backing, (w / 2, h / 2))
        lock = outlined(glyph("padlock", int(min(size) * 0.6), (236, 236, 242, 255)), INK, 2)
        put(canvas, lock, (w / 2, h * 0.47))
        mark = outlined(glyph(badge, int(min(size) * 0.36), badge_colour), INK, 2)
        put(canvas, mark, (w * 0.74, h * 0.72))
        return canvas
    return draw


def look_hand(size, fill, label):
    """The player's hand and pistol, seen from behind the shoulder, as one picture: the pistol points
    up and into the scene, the hand closes round its grip (fingers wrapped over the front, the thumb
    along the side) and the forearm comes up from below, clear of the bottom-right corner where a
    game keeps its ammunition panel. The scene file hangs the magazine under the picture, in the
    grip, so only its base plate shows below the hand; on a reload it drops out of it."""
    w, h = size
    canvas = blank(size)
    draw = ImageDraw.Draw(canvas)
    skin_dark = shade(SKIN, 0.5)
    arm = [(w * 0.56, h), (w * 0.84, h), (w * 0.86, h * 0.74), (w * 0.8, h * 0.56), (w * 0.62, h * 0.56),
           (w * 0.58, h * 0.74)]
    draw.polygon(arm, fill=shade(SKIN, 0.82), outline=skin_dark)
    draw.polygon([(w * 0.54, h), (w * 0.86, h), (w * 0.87, h * 0.86), (w * 0.56, h * 0.84)],
                 fill=(52, 66, 52, 255), outline=(30, 38, 30, 255))
    gun = glyph("pistol-gun", w, STEEL, rotate=-22, flip=True)
    gun = outlined(gun, (176, 180, 190, 255), 2)
    put(canvas, gun, (w * 0.44, h * 0.3))
    # The hand round the grip: the palm behind it, four fingers over its front, the thumb on top.
    hand = blank(size)
    pen = ImageDraw.Draw(hand)
    pen.rounded_rectangle([w * 0.6, h * 0.36, w * 0.84, h * 0.6], radius=w * 0.08, fill=SKIN, outline=skin_dark,
                          width=2)
    for i in range(4):
        top = h * (0.4 + i * 0.05)
        pen.rounded_rectangle([w * 0.54, top, w * 0.72, top + h * 0.052], radius=h * 0.024, fill=SKIN,
                              outline=skin_dark, width=2)
    pen.line([(w * 0.8, h * 0.42), (w * 0.7, h * 0.33)], fill=skin_dark, width=int(w * 0.07) + 2)
    pen.line([(w * 0.8, h * 0.42), (w * 0.7, h * 0.33)], fill=SKIN, width=int(w * 0.07) - 2)
    canvas.alpha_composite(hand)
    return canvas


def look_hand_loaded(size, fill, label):
    """The hand and pistol with the magazine in the grip, for a game whose scene file hangs no
    magazine of its own."""
    w, h = size
    canvas = look_hand(size, fill, label)
    magazine = look_magazine((int(w * 0.2), int(h * 0.2)), fill, label)
    hand = blank(size)
    put(hand, magazine, (w * 0.66, h * 0.66))
    hand.alpha_composite(canvas)
    return hand


def target_face(side):
    """A range target's face: white outer rings, a black aiming mark with white rings and a red
    centre, rimmed dark; rings spaced so each is about ten points of a shot's score."""
    scale = 3  # drawn large and shrunk, for round edges
    big = side * scale
    face = Image.new("RGBA", (big, big), (0, 0, 0, 0))
    draw = ImageDraw.Draw(face)
    c = big / 2
    rings = 7
    for k in range(rings):
        r = c * (1 - k / rings) - (scale if k == 0 else 0)
        inner_black = k >= 3
        fill = (24, 24, 28, 255) if inner_black else (246, 242, 230, 255)
        line = (246, 242, 230, 255) if inner_black else (40, 40, 44, 255)
        draw.ellipse([c - r, c - r, c + r, c + r], fill=fill, outline=line, width=scale * (3 if k == 0 else 1))
    r = c / rings * 0.55
    draw.ellipse([c - r, c - r, c + r, c + r], fill=(214, 40, 36, 255))
    return face.resize((side, side), Image.LANCZOS)


def look_target(size, fill, label):
    """A round range target filling its picture, its middle the bull."""
    return target_face(min(size))


def look_target_broken(size, fill, label):
    """The target bursting: its face split into shards along clear cracks, the shards pushed out
    from the middle."""
    side = min(size)
    face = blank((side, side))
    put(face, target_face(int(side * 0.86)), (side / 2, side / 2))
    rng = random.Random("mg2_target_break")
    canvas = blank(size)
    pieces = 7
    start = rng.uniform(0, 360)
    c = side / 2
    for k in range(pieces):
        a0 = math.radians(start + k * 360 / pieces + rng.uniform(-8, 8))
        a1 = math.radians(start + (k + 1) * 360 / pieces)
        mask = Image.new("L", (side, side), 0)
        ImageDraw.Draw(mask).polygon([(c, c), (c + side * math.cos(a0), c + side * math.sin(a0)),
                                      (c + side * math.cos((a0 + a1) / 2), c + side * math.sin((a0 + a1) / 2)),
                                      (c + side * math.cos(a1), c + side * math.sin(a1))], fill=255)
        shard = masked(face, mask)
        mid = (a0 + a1) / 2
        push = side * 0.06
        shard = shard.rotate(rng.uniform(-12, 12), resample=Image.BICUBIC, center=(c, c))
        canvas.alpha_composite(shard, (int(push * math.cos(mid)), int(push * math.sin(mid))))
    return canvas


def look_magazine(size, fill, label):
    """A pistol magazine: a steel case with its witness holes and base plate."""
    w, h = size
    canvas = blank(size)
    draw = ImageDraw.Draw(canvas)
    draw.rounded_rectangle([w * 0.14, 0, w * 0.86, h - 2], radius=max(2, w // 8), fill=(40, 42, 48, 255),
                           outline=(150, 154, 164, 255), width=2)
    draw.rectangle([w * 0.08, h - 12, w * 0.92, h - 2], fill=(70, 72, 80, 255), outline=(150, 154, 164, 255))
    for y in range(int(h * 0.3), int(h * 0.8), 9):  # witness holes
        draw.ellipse([w * 0.44, y, w * 0.56, y + 5], fill=(200, 160, 70, 255))
    return canvas


def look_bar(size, fill, label):
    """A bar's fill: the colour with a light top and a dark bottom."""
    w, h = size
    return panel(size, shade(fill, 1.35), shade(fill, 0.7), radius=h // 2, edge=shade(fill, 0.5), edge_width=1,
                 gloss=False)


# The health gauge: the frame holds a dark trough where the bar lies (at 62, 12 in the frame, 300 x
# 28, as the defence scene file places it), so the health already lost reads as the gauge's empty
# part; both carry the same tick marks, one for each tenth.
HP_TROUGH = (62, 12, 300, 28)


def _ticks(canvas, box, colour):
    x0, y0, w, h = box
    draw = ImageDraw.Draw(canvas)
    for i in range(1, 10):
        x = x0 + w * i / 10
        draw.line([(x, y0 + 3), (x, y0 + h - 4)], fill=colour, width=2)


def look_hp_frame(size, fill, label):
    """The health panel: an opaque dark plate with a steel rim and the gauge's empty trough."""
    w, h = size
    canvas = panel(size, (40, 46, 58, 255), (16, 18, 24, 255), radius=h // 3, edge=(150, 156, 166, 255),
                   edge_width=2, gloss=False)
    x0, y0, bw, bh = HP_TROUGH
    trough = panel((bw + 4, bh + 4), (8, 8, 10, 255), (30, 12, 12, 255), radius=4, edge=(0, 0, 0, 255),
                   edge_width=2, gloss=False)
    # The scene file counts y up from the bottom; the picture counts it down from the top.
    canvas.alpha_composite(trough, (x0 - 2, h - y0 - bh - 2))
    _ticks(canvas, (x0, h - y0 - bh, bw, bh), (70, 40, 40, 255))
    return canvas


def look_hp_bar(size, fill, label):
    """The health that is left: the colour lit from above, with the gauge's ticks; square at its
    right end, where the game cuts it as health goes."""
    w, h = size
    bar = gradient(size, shade(fill, 1.4), shade(fill, 0.6))
    shine = Image.new("RGBA", size, (0, 0, 0, 0))
    ImageDraw.Draw(shine).rectangle([0, 2, w, h // 2 - 2], fill=(255, 255, 255, 60))
    bar.alpha_composite(shine)
    _ticks(bar, (0, 0, w, h), shade(fill, 0.45))
    return masked(bar, rounded_mask(size, 4))


def look_reload_prompt(size, fill, label):
    """The empty-gun prompt: the word with a magazine icon on each side."""
    w, h = size
    canvas = blank(size)
    size_pt = fitted_size([label], int(w * 0.62), int(h * 0.8), int(h * 0.62))
    words(canvas, label, (w / 2, h / 2), size_pt, colour=fill, edge=INK, stroke=max(2, size_pt // 9))
    for x in (w * 0.1, w * 0.9):
        put(canvas, outlined(glyph("machine-gun-magazine", int(h * 0.8), GOLD), INK, 2), (x, h / 2))
    return shadowed(canvas, (2, 3), 2)


def look_logo(size, fill, label):
    """The studio's mark: an eagle over its name."""
    w, h = size
    canvas = blank(size)
    plate = panel((w - 6, h - 6), shade(fill, 1.3), shade(fill, 0.55), radius=h // 6, edge=GOLD, edge_width=5)
    put(plate, outlined(glyph("eagle-emblem", int(h * 0.62), GOLD), INK, 3), (plate.width / 2, plate.height * 0.36))
    words(plate, label.replace("\n", " "), (plate.width / 2, plate.height * 0.8), int(h * 0.16), colour=WHITE)
    put(canvas, shadowed(plate, (3, 4), 3), (w / 2, h / 2))
    return canvas


def look_promotion(size, fill, label):
    """The badge for the maker's other games: a gamepad on a gold medal with a short caption."""
    w, h = size
    canvas = blank(size)
    face = disc(min(size) - 6, fill, edge=(255, 255, 255, 255), edge_width=4)
    put(face, outlined(glyph("gamepad", int(min(size) * 0.56), WHITE), INK, 3), (face.width / 2, face.height * 0.42))
    if label:
        caption = label.replace("\n", " ")
        words(face, caption, (face.width / 2, face.height * 0.76),
              fitted_size([caption], int(face.width * 0.7), face.height // 6, int(min(size) * 0.13)))
    put(canvas, shadowed(face, (2, 3), 2), (w / 2, h / 2))
    return canvas


def look_stars(size, fill, label):
    """Five stars in a row, as a store shows a rating."""
    w, h = size
    canvas = blank(size)
    side = min(h, w // 5)
    for i in range(5):
        star = outlined(glyph("round-star", side - 4, fill), INK, 2)
        put(canvas, star, (w / 2 + (i - 2) * side * 1.05, h / 2))
    return shadowed(canvas, (2, 2), 2)


def look_trophy(size, fill, label):
    """A gold cup, lit from above, with a star on its bowl: what the rays of the results board
    shine out from."""
    side = int(min(size) * 0.9)
    cup = banded(glyph("trophy", side, fill), [(0.3, shade(fill, 1.35)), (0.7, fill), (1.0, shade(fill, 0.7))])
    star = outlined(glyph("round-star", side // 4, WHITE), shade(fill, 0.55), 2)
    put(cup, star, (side / 2, side * 0.33))
    canvas = blank(size)
    put(canvas, shadowed(outlined(cup, INK, max(3, side // 40)), (3, 4), 3), (size[0] / 2, size[1] / 2))
    return canvas


# --- the tutorials: a small picture of what each game asks the player to tap, and the hand that
# shows it

HAND_FINGERTIP = (0.25, 0.25)  # where the fingertip sits in the hand's picture, from its top-left


def look_tutorial_hand(size, fill, label):
    """A pointing hand in the row's colour with a dark rim and shadow, so it reads over the panel and
    over the pictures alike. The ring round the fingertip says "tap here"; the fingertip is a quarter
    in from the left and a quarter down, the point the tutorial lays on what to tap or drag."""
    w, h = size
    side = int(min(size) * 0.9)
    hand = outlined(glyph("click", side, fill), INK, max(3, side // 22))
    # the icon's fingertip, the middle of its ring, measured on the icon's own canvas
    tip = (side * 0.223, side * 0.2)
    canvas = blank(size)
    at = (int(round(w * HAND_FINGERTIP[0] - tip[0])), int(round(h * HAND_FINGERTIP[1] - tip[1])))
    layer = blank(size)
    layer.paste(hand, at, hand)
    canvas.alpha_composite(shadowed(layer, (3, 4), 3))
    return canvas


def look_tutorial(scenery, people=(), crosshair=False):
    """A tutorial's picture: a small screen of its game, with the people to shoot or spare where the
    game puts them (people: (subject, height as a share of the picture, centre as shares)), and the
    sniper's fixed crosshair in the middle when crosshair is set."""
    def draw(size, fill, label):
        w, h = size
        tile = backdrop(scenery, (w, h), "tutorial" + scenery)
        for subject, height, at in people:
            side = int(h * height)
            person = target_face(side) if subject == "target" else subject_picture(subject, side, WHITE)
            rim = (255, 96, 80, 255) if subject == "enemy" else INK if subject == "target" else WHITE
            put(tile, shadowed(outlined(person, rim, 2), (2, 3), 2), (w * at[0], h * at[1]))
        if crosshair:
            mark = outlined(glyph("crosshair", int(min(size) * 0.42), (255, 80, 70, 255)), INK, 2)
            put(tile, mark, (w / 2, h / 2))
        tile = masked(tile, rounded_mask((w, h), w // 12))
        rim = blank((w, h))
        ImageDraw.Draw(rim).rounded_rectangle([0, 0, w - 1, h - 1], radius=w // 12, outline=fill, width=4)
        tile.alpha_composite(rim)
        return tile
    return draw


def look_list_edge(size, fill, label):
    """The right edge of a scrolling list: the cards fade into the backdrop under an arrow that
    points on (the scene file mirrors it for the left edge)."""
    w, h = size
    canvas = Image.new("RGBA", size, (0, 0, 0, 0))
    for x in range(w):
        t = x / max(1, w - 1)
        canvas.paste((fill[0], fill[1], fill[2], int(230 * t ** 1.3)), (x, 0, x + 1, h))
    arrow = outlined(glyph("play-button", int(w * 0.8), WHITE), INK, 2)
    put(canvas, arrow, (w * 0.58, h / 2))
    return canvas


def look_banner(name, colour):
    """A shout across the screen: an icon and heavy words in colour with a dark rim."""
    def draw(size, fill, label):
        w, h = size
        canvas = blank(size)
        mark = outlined(glyph(name, int(h * 0.86), colour), INK, 3)
        put(canvas, mark, (h * 0.5, h / 2))
        size_pt = fitted_size([label], w - h - 10, int(h * 0.8), int(h * 0.7))
        words(canvas, label, (h + (w - h) / 2, h / 2), size_pt, colour=colour, edge=INK, stroke=max(3, size_pt // 9))
        return shadowed(canvas, (3, 4), 3)
    return draw


def look_hurt_flash(size, fill, label):
    """The screen's edges flushing red when the player is hit; clear in the middle."""
    w, h = size
    canvas = Image.new("RGBA", size, fill[:3] + (0,))
    alpha = Image.new("L", size, 0)
    px = alpha.load()
    for y in range(h):
        for x in range(w):
            d = math.hypot((x - w / 2) / (w / 2), (y - h / 2) / (h / 2))
            px[x, y] = int(fill[3] * min(1.0, max(0.0, (d - 0.35) / 0.65)) ** 1.5)
    canvas.putalpha(alpha)
    return canvas


def look_scenery(kind, dim=0, colours=None):
    """A backdrop; with colours, cut down to that many (a PNG backdrop that stays small)."""
    def draw(size, fill, label):
        picture = backdrop(kind, size, kind, dim=dim)
        if colours:
            picture = picture.convert("RGB").quantize(colours, method=Image.Quantize.MEDIANCUT,
                                                      dither=Image.Dither.NONE)
        return picture
    return draw


# Every look by the name of the picture or frame it draws.
LOOKS = {
    "res/logo.png": look_logo,
    "res/promoting.png": look_promotion,
    # mini-game chooser cards and their locks
    "res/minigames/game_logo_1.png": look_card("street", "enemy", subject_scale=0.7, subject_at=(0.34, 0.42),
                                               extras=[("hostage", WHITE, 0.56, (0.7, 0.47))]),
    "res/minigames/game_logo_2.png": look_card("range", "archery-target", subject_colour=(240, 70, 60, 255)),
    "res/minigames/game_logo_3.png": look_card(None, "hourglass", subject_colour=(220, 220, 228, 255)),
    "res/minigames/game_logo_4.png": look_card("field", "enemy", subject_scale=0.5, subject_at=(0.3, 0.34),
                                               extras=[("enemy", WHITE, 0.44, (0.72, 0.3)),
                                                       ("brick-wall", (176, 96, 70, 255), 0.74, (0.5, 0.6))]),
    "res/minigames/game_logo_5.png": look_card("panorama", "crosshair", subject_colour=(255, 80, 70, 255),
                                               subject_scale=0.7),
    "res/minigames/game_logo_6.png": look_card("range", "target-poster", subject_colour=(250, 240, 220, 255)),
    "res/minigames/game_logo_7.png": look_card(None, "lee-enfield", extras=[("star-formation", GOLD, 0.3, (0.5, 0.16))]),
    "res/minigames/game_logo_8.png": look_card(None, "gamepad", subject_colour=WHITE),
    "res/minigames/game_logo_lock_rate.png": look_lock("round-star", GOLD),
    "res/minigames/game_logo_lock_install.png": look_lock("cloud-download", (120, 200, 255, 255)),
    # hostage rescue
    "res/minigames/mg1_hand.png": look_hand,
    "res/minigames/mg1_magazine.png": look_magazine,
    "res/minigames/mg1_btn_reload.png": look_round_button("reload-gun-barrel", scale=0.6),
    "res/minigames/mg1_chain_bar.png": look_bar,
    "res/minigames/mg1_bg.png": look_scenery("street", dim=30, colours=192),
    "minigames/mg1_enemy.png": look_enemy,
    "minigames/mg1_hostage.png": look_hostage,
    "minigames/mg1_flag_life.png": look_icon("cancel", scale=0.95, outline=WHITE),
    "minigames/_reload_bullet.png": look_reload_prompt,
    # shooting training
    "res/minigames/mg2_bg.png": look_scenery("outdoor_range", colours=192),
    "minigames/mg2_target.png": look_target,
    "minigames/mg2_target_break.png": look_target_broken,
    "minigames/mg2_hand.png": look_hand_loaded,
    "minigames/mg2_btn_reload.png": look_round_button("reload-gun-barrel", scale=0.6),
    # the workbench
    "assemble/step_done.png": look_button("check-mark"),
    # the defence game
    "minigames/_head_shot.png": look_banner("headshot", (255, 70, 50, 255)),
    "res/minigames/mg4_kill_head.png": look_icon("headshot", scale=0.95, outline=INK),
    "res/minigames/mg4_injured.png": look_hurt_flash,
    "res/minigames/mg4_hp_bar.png": look_hp_bar,
    "res/minigames/mg4_hp_frame.png": look_hp_frame,
    # the sniper game
    "res/minigames/mg5_btn_shoot.png": look_round_caption_button("bullets", scale=0.46),
    "res/minigames/mg5_btn_aim.png": look_round_caption_button("crosshair", scale=0.46),
    "res/minigames/mg5_hp_bar.png": look_bar,
    "res/minigames/mg5_hp_heart.png": look_icon("hearts", scale=0.92),

    "res/minigames/tutorial_hand.png": look_tutorial_hand,
    "res/minigames/tutorial_mg1.png": look_tutorial("street", [("enemy", 0.62, (0.36, 0.56)),
                                                                ("hostage", 0.46, (0.76, 0.5))]),
    "res/minigames/tutorial_mg2.png": look_tutorial("outdoor_range", [("target", 0.5, (0.5, 0.42))]),
    "res/minigames/tutorial_mg4.png": look_tutorial("field", [("enemy", 0.56, (0.5, 0.58))]),
    "res/minigames/tutorial_mg5.png": look_tutorial("panorama", [("enemy", 0.26, (0.78, 0.62))], crosshair=True),
    # the menu's sheet
    "ui/btn_equip.png": look_button("lee-enfield"),
    "ui/btn_battle.png": look_button("crosshair"),
    "ui/btn_setting.png": look_round_button("cog", scale=0.6),
    "ui/btn_more.png": look_more_button("ak47", scale=0.6),
    "ui/panel_top.png": look_top_panel,
    "res/circle_1.png": look_ring(0.14),
    "res/circle_2.png": look_ring(0.18),
    "ui/btn_back.png": look_button("plain-arrow", rotate=-90),
    "ui/menu_item_open.png": look_switch(True),
    "ui/menu_item_close.png": look_switch(False),
    "ui/btn_go.png": look_button("play-button"),
    "ui/btn_x.png": look_round_button("cancel", scale=0.7),
    "ui/btn_home.png": look_round_button("house"),
    "ui/btn_restart.png": look_round_button("clockwise-rotation"),
    "ui/txt_killed.png": look_tally_words("headshot", (255, 110, 90, 255)),
    "ui/txt_chain.png": look_tally_words("linked-rings", (150, 210, 255, 255)),
    "ui/txt_nice_shot.png": look_tally_words("archery-target", (255, 110, 90, 255)),
    "ui/txt_score.png": look_tally_words("round-star", GOLD),
    "ui/board_trophy.png": look_trophy,
    "mg_skip_tutorial.png": look_button("fast-forward-button"),
    "ui/icon_music.png": look_icon("musical-notes"),
    "ui/icon_sound.png": look_icon("speaker"),
    "ui/icon_stars.png": look_stars,
    "ui/list_more.png": look_list_edge,
    "res/bg_menu.png": look_scenery("panorama", dim=70, colours=192),
}


def draw(name, size, fill, label):
    look = LOOKS.get(name)
    if look is None:
        raise placeholder.ArtError(f"no look named {name!r} (tools/art/looks.py lists them)")
    picture = look(size, fill, label)
    if picture.size != tuple(size):
        raise placeholder.ArtError(f"look {name!r} drew {picture.size}, not {tuple(size)}")
    return picture

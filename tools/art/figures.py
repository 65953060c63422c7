#!/usr/bin/python3
"""Drawn placeholder figures: the defence game's soldier in every pose, its gun hand, a muzzle
flash and the battlefield backdrops. Drawn the same way on every run.

    figures.py LIST OUTPUT_ROOT

Each row of LIST: path width height shape colour label, like pictures.txt; a path ending in
".jpg" is written as a JPEG. The shapes below also serve sprite sheets (placeholder.py hands them
here). For the soldier's poses the label is "STEP/STEPS": where in its animation the frame is.

    walk      a soldier coming straight at the player, legs swinging
    attack    the soldier raising its rifle at the player and firing
    fall      the soldier hit, falling backwards and lying still
    gunhand   the player's hand and pistol seen from behind
    flash     a muzzle flash
    field     a battlefield backdrop; the label picks one of four looks (1 to 4)
    cover     the brick wall the enemies come from behind
    sandbag   one of the player's sandbags
"""

import math
import os
import random
import sys

from PIL import Image, ImageChops, ImageDraw, ImageFilter

SHAPES = ("walk", "attack", "fall", "gunhand", "flash", "field", "cover", "sandbag")

SKIN = (222, 176, 132, 255)
GUN = (28, 28, 30, 255)
BOOT = (40, 30, 22, 255)
FIRE = (255, 214, 64, 255)
FIRE_CORE = (255, 250, 210, 255)
INK = (16, 16, 18, 255)


def _step(label):
    """'3/11' to (2, 11): a zero-based step and the number of steps."""
    try:
        step, steps = label.split("/")
        step, steps = int(step), int(steps)
    except ValueError:
        raise ValueError(f"pose label {label!r}: want STEP/STEPS") from None
    if not 1 <= step <= steps:
        raise ValueError(f"pose label {label!r}: step out of range")
    return step - 1, steps


def _darker(colour, factor=0.6):
    r, g, b, a = colour
    return (int(r * factor), int(g * factor), int(b * factor), a)


def _limb(draw, start, end, width, colour):
    draw.line([start, end], fill=colour, width=width)
    r = width // 2
    for x, y in (start, end):
        draw.ellipse([x - r, y - r, x + r, y + r], fill=colour)


def _star(draw, centre, outer, inner, points, colour):
    cx, cy = centre
    corners = []
    for i in range(points * 2):
        radius = outer if i % 2 == 0 else inner
        angle = math.pi * i / points - math.pi / 2
        corners.append((cx + radius * math.cos(angle), cy + radius * math.sin(angle)))
    draw.polygon(corners, fill=colour)


def _soldier(size, uniform, sway, stride, aim, firing):
    """A soldier facing the player on a clear picture; the head sits in the top quarter and in the
    middle fifth of the width, where a shot counts as a head shot.

    sway: sideways lean of the body (pixels); stride: -1..1, which leg is forward; aim: 0 rifle at
    the hip .. 1 rifle raised at the player; firing: draw the muzzle flash."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    u = w / 120.0  # the figure is laid out on a 120 x 200 grid
    cx = w / 2 + sway * u
    dark = _darker(uniform)

    # legs: the forward one reaches lower and wider, as a stride seen from the front
    hip_y = 128 * u
    for side in (-1, 1):
        lift = max(0.0, side * stride)
        foot = (cx + side * (14 + 4 * lift) * u, (190 - 14 * lift) * u)
        _limb(draw, (cx + side * 9 * u, hip_y), foot, int(15 * u), dark)
        draw.rectangle([foot[0] - 9 * u, foot[1] - 4 * u, foot[0] + 9 * u, foot[1] + 6 * u], fill=BOOT)

    # body with a belt and a chest plate to aim at
    draw.rounded_rectangle([cx - 24 * u, 56 * u, cx + 24 * u, hip_y + 4 * u], radius=int(10 * u), fill=uniform,
                           outline=dark, width=max(1, int(2 * u)))
    draw.rectangle([cx - 24 * u, 112 * u, cx + 24 * u, 119 * u], fill=BOOT)
    draw.rounded_rectangle([cx - 14 * u, 66 * u, cx + 14 * u, 100 * u], radius=int(5 * u), fill=dark)

    # head with a helmet, a face the player can read at a glance
    head = (cx, 30 * u)
    r = 16 * u
    draw.ellipse([head[0] - r, head[1] - r, head[0] + r, head[1] + r], fill=SKIN, outline=_darker(SKIN),
                 width=max(1, int(2 * u)))
    draw.chord([head[0] - r - 3 * u, head[1] - r - 5 * u, head[0] + r + 3 * u, head[1] + r - 6 * u], 180, 360,
               fill=dark)
    draw.rectangle([head[0] - r - 3 * u, head[1] - 7 * u, head[0] + r + 3 * u, head[1] - 4 * u], fill=dark)
    for side in (-1, 1):
        ex = head[0] + side * 6 * u
        draw.ellipse([ex - 2.5 * u, head[1] - 1 * u, ex + 2.5 * u, head[1] + 4 * u], fill=GUN)
    draw.line([(head[0] - 5 * u, head[1] + 10 * u), (head[0] + 5 * u, head[1] + 10 * u)], fill=_darker(SKIN, 0.4),
              width=max(1, int(2 * u)))

    # rifle: across the hips when walking, raised with its muzzle at the player when aiming
    hold_y = (108 - 34 * aim) * u
    left_hand = (cx - 22 * u, hold_y + 8 * u * (1 - aim))
    right_hand = (cx + 16 * u, hold_y)
    for shoulder, hand in (((cx - 22 * u, 62 * u), left_hand), ((cx + 22 * u, 62 * u), right_hand)):
        _limb(draw, shoulder, hand, int(11 * u), uniform)
        draw.ellipse([hand[0] - 5 * u, hand[1] - 5 * u, hand[0] + 5 * u, hand[1] + 5 * u], fill=SKIN)
    gun_len = 56 * (1 - aim) + 8
    draw.line([(cx - 34 * u, hold_y + 10 * u * (1 - aim)), (cx - 34 * u + gun_len * u, hold_y)], fill=GUN,
              width=max(2, int(8 * u)))
    muzzle = (cx + (-34 + gun_len) * u, hold_y)
    draw.ellipse([muzzle[0] - 6 * u, muzzle[1] - 6 * u, muzzle[0] + 6 * u, muzzle[1] + 6 * u], fill=GUN)
    if firing:
        _star(draw, muzzle, 20 * u, 8 * u, 7, FIRE)
        _star(draw, muzzle, 9 * u, 4 * u, 7, FIRE_CORE)
    return _inked(image, max(2, int(round(3 * u))))


def _inked(image, width):
    """The figure on a dark silhouette of itself grown by width pixels: small at the horizon, it
    still stands out from the ruins and the sky behind it."""
    grown = image.getchannel("A").filter(ImageFilter.MaxFilter(2 * width + 1))
    out = Image.new("RGBA", image.size, INK)
    out.putalpha(grown)
    out.alpha_composite(image)
    return out


def draw_walk(size, fill, label):
    step, steps = _step(label)
    phase = 2 * math.pi * step / steps
    return _soldier(size, fill, sway=3 * math.sin(phase), stride=math.sin(phase), aim=0, firing=False)


def draw_attack(size, fill, label):
    step, steps = _step(label)
    # raise over the first half, fire in the middle, lower again towards the end
    t = step / max(1, steps - 1)
    aim = min(1.0, t * 2.2) if t < 0.75 else 1 - (t - 0.75) * 2
    return _soldier(size, fill, sway=0, stride=0, aim=aim, firing=steps // 2 <= step <= steps // 2 + 1)


def draw_fall(size, fill, label):
    step, steps = _step(label)
    t = step / max(1, steps - 1)
    standing = _soldier(size, fill, sway=0, stride=0, aim=0.3 * (1 - t), firing=False)
    # topples backwards around the feet, flattening as it goes, and lies still for the last frames
    tip = min(1.0, t * 1.4)
    w, h = size
    squash = max(0.18, 1 - 0.82 * tip)
    body = standing.resize((w, max(1, int(h * squash))))
    body = body.rotate(-28 * tip, resample=Image.BICUBIC, expand=False)
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    image.paste(body, (int(10 * tip), h - body.size[1]), body)
    if t > 0.5:
        alpha = image.getchannel("A").point(lambda a: int(a * (1 - 0.45 * (t - 0.5))))
        image.putalpha(alpha)
    return image


def draw_gunhand(size, fill, label):
    """The player's forearm and pistol from behind, pointing up into the screen."""
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    sleeve = fill
    draw.polygon([(w * 0.30, h), (w * 0.70, h), (w * 0.62, h * 0.55), (w * 0.40, h * 0.55)], fill=sleeve,
                 outline=_darker(sleeve), width=3)
    draw.ellipse([w * 0.33, h * 0.38, w * 0.69, h * 0.64], fill=SKIN, outline=_darker(SKIN), width=3)
    # the pistol: slide, grip in the fist, sights at the top
    draw.rounded_rectangle([w * 0.42, h * 0.06, w * 0.60, h * 0.50], radius=int(w * 0.04), fill=GUN)
    draw.rectangle([w * 0.48, h * 0.02, w * 0.54, h * 0.07], fill=GUN)
    draw.rectangle([w * 0.44, h * 0.12, w * 0.58, h * 0.16], fill=(70, 70, 74, 255))
    for y in (0.24, 0.30, 0.36):
        draw.line([(w * 0.44, h * y), (w * 0.58, h * y)], fill=(60, 60, 64, 255), width=2)
    draw.ellipse([w * 0.30, h * 0.46, w * 0.44, h * 0.58], fill=SKIN, outline=_darker(SKIN), width=2)
    return image


def draw_flash(size, fill, label):
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    _star(draw, (w / 2, h / 2), min(w, h) / 2, min(w, h) / 5, 8, fill)
    _star(draw, (w / 2, h / 2), min(w, h) / 4, min(w, h) / 10, 8, FIRE_CORE)
    return image


# --- the battlefield: ruins and walls at several depths, a horizon with a town on it

# Where the horizon lies, as a share of the backdrop's height from its top. The game shows the
# backdrop scaled round its middle, and its enemies grow round a point a little below the middle
# of the screen: the horizon sits there, so the enemies' feet go down the ground as they come.
FIELD_HORIZON = 0.535
# Drawn this many times larger, then shrunk: smooth edges on every slanted line.
FIELD_FINE = 2

FIELD_LOOKS = {
    # sky top, sky at the horizon, clouds, far town, ground far, ground near, brick, sandbag, fires
    "1": ((84, 138, 200), (214, 224, 226), (250, 250, 250), (150, 156, 158), (178, 162, 124), (118, 98, 70),
          (164, 86, 62), (178, 160, 116), False),                                    # dry plain at noon
    "2": ((66, 58, 108), (242, 164, 104), (255, 196, 158), (150, 104, 100), (146, 114, 88), (76, 60, 48),
          (150, 70, 52), (150, 126, 94), False),                                     # dusk
    "3": ((116, 126, 136), (200, 204, 204), (226, 228, 230), (146, 154, 154), (132, 140, 114), (70, 82, 58),
          (140, 76, 60), (160, 150, 118), False),                                    # overcast grassland
    "4": ((14, 18, 40), (112, 84, 88), (74, 80, 112), (52, 54, 76), (70, 70, 78), (30, 32, 40),
          (104, 58, 50), (110, 102, 86), True),                                      # night, the town burning
}


def _mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(min(len(a), len(b))))


def _vertical(size, top, bottom):
    import looks  # at use: looks reaches this module through placeholder

    return looks.gradient(size, tuple(top) + (255,), tuple(bottom) + (255,)).convert("RGB")


def _clouds(canvas, rng, k, colour, count, top, bottom):
    """Soft heaps of cloud with a lit top and a darker flat base."""
    w = canvas.width
    layer = Image.new("RGBA", canvas.size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(layer)
    for _ in range(count):
        cx, cy = rng.uniform(0, w), rng.uniform(top, bottom)
        r = rng.uniform(16, 34) * k * (0.6 + 0.8 * (cy - top) / max(1, bottom - top))
        puffs = rng.randint(4, 7)
        base = _mix(colour, (90, 96, 110), 0.25)
        for p in range(puffs):
            px = cx + (p - puffs / 2) * r * 0.75
            pr = r * rng.uniform(0.6, 1.1)
            draw.ellipse([px - pr, cy - pr, px + pr, cy + pr * 0.4], fill=base + (210,))
            draw.ellipse([px - pr * 0.85, cy - pr * 0.95, px + pr * 0.8, cy + pr * 0.1], fill=colour + (230,))
    canvas.paste(layer.filter(ImageFilter.GaussianBlur(2 * k)), (0, 0), layer.filter(ImageFilter.GaussianBlur(2 * k)))


def _broken_top(rng, x0, x1, top, roughness, step):
    """The jagged top edge of a ruin from x0 to x1 (left to right points)."""
    points, x = [], x0
    while x < x1:
        points.append((x, top + rng.uniform(0, roughness)))
        x += step * rng.uniform(0.5, 1.5)
    points.append((x1, top + rng.uniform(0, roughness)))
    return points


def _far_town(draw, rng, k, w, horizon, colour, window, fires):
    """A ruined town on the skyline: broken blocks, a water tower, a chimney, bare trees. Low in the
    middle, where the enemies' heads come up against the sky."""
    x = -rng.uniform(0, 30) * k
    while x < w:
        bw = rng.uniform(40, 100) * k
        middle = abs((x + bw / 2) / w - 0.5) < 0.08
        bh = rng.uniform(6, 22) * k if middle else rng.uniform(30, 96) * k
        top = horizon - bh
        outline = [(x, horizon)] + _broken_top(rng, x, x + bw, top, bh * 0.35, 12 * k) + [(x + bw, horizon)]
        draw.polygon(outline, fill=colour)
        if not middle:
            for wy in range(int(top + bh * 0.35 + 6 * k), int(horizon - 6 * k), int(14 * k)):
                for wx in range(int(x + 6 * k), int(x + bw - 8 * k), int(14 * k)):
                    if rng.random() < 0.45:
                        lit = fires and rng.random() < 0.4
                        draw.rectangle([wx, wy, wx + 5 * k, wy + 6 * k], fill=(255, 150, 60) if lit else window)
        x += bw + rng.uniform(0, 10) * k
    # water tower on the left, broken chimney on the right
    tx = w * 0.2
    for leg in (-14, -5, 5, 14):
        draw.line([(tx + leg * k, horizon - 80 * k), (tx + leg * 1.5 * k, horizon)], fill=colour, width=int(3 * k))
    draw.rounded_rectangle([tx - 24 * k, horizon - 122 * k, tx + 24 * k, horizon - 78 * k], radius=int(6 * k),
                           fill=colour)
    draw.polygon([(tx - 26 * k, horizon - 122 * k), (tx, horizon - 138 * k), (tx + 26 * k, horizon - 122 * k)],
                 fill=colour)
    cx = w * 0.86
    draw.polygon([(cx - 9 * k, horizon), (cx - 7 * k, horizon - 150 * k), (cx + 3 * k, horizon - 140 * k),
                  (cx + 7 * k, horizon - 146 * k), (cx + 9 * k, horizon)], fill=colour)
    for tx in (w * 0.08, w * 0.41, w * 0.62, w * 0.95):  # bare trees
        trunk = rng.uniform(26, 40) * k
        draw.line([(tx, horizon), (tx, horizon - trunk)], fill=colour, width=int(3 * k))
        for _ in range(5):
            a = rng.uniform(-2.4, -0.7)
            length = rng.uniform(8, 16) * k
            y0 = horizon - trunk * rng.uniform(0.5, 1.0)
            draw.line([(tx, y0), (tx + length * math.cos(a), y0 + length * math.sin(a))], fill=colour,
                      width=int(2 * k))


def _brick_wall(canvas, rng, k, x0, x1, base, height, brick, colour, holes=(), ragged=0.45):
    """A ruined brick wall standing on base: its top broken, bricks in running bond, openings cut
    through it (holes: (x0, x1, bottom, top) in shares of the wall), a dark edge round it all."""
    w, h = int(x1 - x0), int(height)
    wall = Image.new("RGBA", (w + 8 * k, h + 8 * k), (0, 0, 0, 0))
    mask = Image.new("L", wall.size, 0)
    md = ImageDraw.Draw(mask)
    pad = 4 * k
    top = _broken_top(rng, pad, pad + w, pad, h * ragged, 10 * k)
    md.polygon([(pad, pad + h)] + top + [(pad + w, pad + h)], fill=255)
    for hx0, hx1, hb, ht in holes:
        md.rectangle([pad + w * hx0, pad + h * (1 - ht), pad + w * hx1, pad + h * (1 - hb)], fill=0)
    bricks = Image.new("RGBA", wall.size, _mix(colour, (40, 30, 28), 0.45) + (255,))
    bd = ImageDraw.Draw(bricks)
    bw, bh = brick * 2.2, brick
    for row, y in enumerate(range(int(pad + h), 0, -int(bh))):
        shift = (row % 2) * bw / 2
        x = pad - shift
        while x < pad + w:
            tone = _mix(colour, (255, 230, 200), 0.18) if rng.random() < 0.2 else _mix(colour, (30, 20, 16),
                                                                                        rng.uniform(0, 0.25))
            bd.rectangle([x + k, y - bh + k, x + bw - k, y - k], fill=tone + (255,))
            x += bw
    # the lit side of the broken top and a shadow along its foot
    wall.paste(bricks, (0, 0), mask)
    edge = mask.filter(ImageFilter.MaxFilter(2 * k + 1))
    ink = Image.new("RGBA", wall.size, (26, 22, 22, 255))
    out = Image.new("RGBA", wall.size, (0, 0, 0, 0))
    out.paste(ink, (0, 0), edge)
    out.alpha_composite(wall)
    canvas.alpha_composite(out, (int(x0 - pad), int(base - h - pad)))


def _sandbag_row(canvas, rng, k, x0, x1, base, bag_w, rows, colour):
    """Sandbags laid in a running bond from x0 to x1, the top row one bag shorter at each end."""
    bag_h = bag_w * 0.48
    for row in range(rows):
        y1 = base - row * bag_h * 0.78
        start = x0 + row * bag_w * 0.5
        x = start
        while x + bag_w <= x1 - row * bag_w * 0.5 + 1:
            bag = _sandbag((int(bag_w), int(bag_h)), _mix(colour, (60, 50, 40), rng.uniform(0, 0.2)))
            canvas.alpha_composite(bag, (int(x), int(y1 - bag_h)))
            x += bag_w * 0.92


def _sandbag(size, colour):
    """One filled sack lying lengthwise: bulging, its tied corners pinched, a seam, a dark edge."""
    w, h = size
    bag = Image.new("RGBA", size, (0, 0, 0, 0))
    mask = Image.new("L", size, 0)
    md = ImageDraw.Draw(mask)
    e = max(1, w // 40)
    md.rounded_rectangle([e, h * 0.1, w - 1 - e, h - 1 - e], radius=int(h * 0.42), fill=255)
    for cx in (w * 0.08, w * 0.92):  # the tied ears
        md.polygon([(cx - w * 0.06, h * 0.14), (cx, 0), (cx + w * 0.06, h * 0.14)], fill=255)
    light, dark = _mix(colour, (255, 248, 220), 0.25), _mix(colour, (30, 24, 16), 0.45)
    body = _vertical(size, light, dark).convert("RGBA")
    bd = ImageDraw.Draw(body)
    bd.line([(w * 0.16, h * 0.5), (w * 0.84, h * 0.46)], fill=_mix(colour, (40, 30, 20), 0.5), width=max(1, h // 14))
    for i in range(int(w * h / 18)):  # the weave
        x, y = (i * 7919) % w, (i * 104729) % h
        bd.point((x, y), fill=_mix(colour, (40, 30, 20), 0.3) if i % 2 else _mix(colour, (255, 250, 230), 0.2))
    bag.paste(body, (0, 0), mask)
    edge = Image.new("RGBA", size, (40, 32, 22, 255))
    ring = ImageChops.subtract(mask, mask.filter(ImageFilter.MinFilter(2 * e + 1)))
    bag.paste(edge, (0, 0), ring)
    return bag


def _rubble(draw, rng, k, cx, base, width, height, colour, count):
    """A heap of broken bricks and dust."""
    draw.polygon([(cx - width / 2, base), (cx - width * 0.2, base - height), (cx + width * 0.25, base - height * 0.8),
                  (cx + width / 2, base)], fill=_mix(colour, (50, 44, 40), 0.5))
    for _ in range(count):
        x = cx + rng.uniform(-0.45, 0.45) * width
        y = base - rng.uniform(0, 0.8) * height * (1 - abs(x - cx) / width)
        s = rng.uniform(3, 7) * k
        draw.polygon([(x, y), (x + s * 1.6, y - s * 0.3), (x + s * 1.4, y + s * 0.6), (x - s * 0.2, y + s * 0.5)],
                     fill=_mix(colour, (20, 14, 12), rng.uniform(0, 0.4)), outline=(30, 24, 22))


def draw_field(size, fill, label):
    """The battlefield the enemies cross: a town in ruins on the horizon, broken brick walls and
    sandbag lines at several depths on both sides, the road they come down in the middle. The
    enemies' own wall at the horizon and the player's sandbags are pictures of their own."""
    look = FIELD_LOOKS.get(label.strip())
    if look is None:
        raise ValueError(f"field look {label!r}: one of {', '.join(sorted(FIELD_LOOKS))}")
    sky_top, sky_low, cloud, town, far, near, brick, sand, fires = look
    rng = random.Random("field " + label.strip())
    k = FIELD_FINE
    w, h = size[0] * k, size[1] * k
    horizon = int(h * FIELD_HORIZON)
    canvas = _vertical((w, h), sky_top, sky_low).convert("RGBA")
    _clouds(canvas, rng, k, cloud, 11, h * 0.04, horizon - 90 * k)
    draw = ImageDraw.Draw(canvas)
    if fires:  # a moon and the glow of the town burning
        draw.ellipse([w * 0.74, h * 0.1, w * 0.74 + 40 * k, h * 0.1 + 40 * k], fill=(236, 232, 210))
    # far ridge, pale with distance, then the town in front of it
    ridge = [(0, horizon)] + [(x, horizon - 16 * k - 10 * k * math.sin(x / w * 7.1 + 0.6)) for x in
                              range(0, w + 16 * k, 16 * k)] + [(w, horizon)]
    draw.polygon(ridge, fill=_mix(sky_low, town, 0.35))
    _far_town(draw, rng, k, w, horizon + 2 * k, _mix(sky_low, town, 0.7), _mix(sky_low, town, 0.2), fires)
    if fires:  # the sky over the town lit by its fires
        glow = Image.new("RGBA", (w, h), (0, 0, 0, 0))
        ImageDraw.Draw(glow).ellipse([w * 0.1, horizon - 60 * k, w * 0.9, horizon + 30 * k], fill=(255, 120, 40, 50))
        canvas.alpha_composite(glow.filter(ImageFilter.GaussianBlur(20 * k)))
    # the ground, lighter far away, and the road the enemies come down
    canvas.alpha_composite(_vertical((w, h - horizon), far, near).convert("RGBA"), (0, horizon))
    draw = ImageDraw.Draw(canvas)
    vx = w / 2
    road = _mix(far, near, 0.3)
    draw.polygon([(vx - 6 * k, horizon), (vx + 6 * k, horizon), (vx + w * 0.42, h), (vx - w * 0.42, h)],
                 fill=_mix(road, (150, 140, 120), 0.2))
    for side in (-1, 1):
        draw.line([(vx + side * 6 * k, horizon), (vx + side * w * 0.42, h)], fill=_mix(near, (0, 0, 0), 0.3),
                  width=int(2 * k))
        draw.line([(vx + side * 2 * k, horizon), (vx + side * w * 0.14, h)], fill=_mix(road, (0, 0, 0), 0.25),
                  width=int(3 * k))
    for _ in range(900):  # stones and dirt, larger near
        y = horizon + (h - horizon) * rng.random() ** 0.7
        t = (y - horizon) / (h - horizon)
        x = rng.uniform(0, w)
        r = (0.5 + 3 * t) * k
        tone = _mix(near, (0, 0, 0), 0.35) if rng.random() < 0.6 else _mix(far, (255, 255, 255), 0.25)
        draw.ellipse([x - r, y - r * 0.6, x + r, y + r * 0.6], fill=tone)
    for cx, cy, r in ((0.22, 0.70, 60), (0.8, 0.78, 80), (0.56, 0.62, 26)):  # craters
        draw.ellipse([w * cx - r * k, h * cy - r * 0.3 * k, w * cx + r * k, h * cy + r * 0.3 * k],
                     fill=_mix(near, (0, 0, 0), 0.4), outline=_mix(far, (255, 255, 255), 0.15), width=int(2 * k))
    # ruins at middle depth: a broken tower left of the road, a gable right of it, long walls at the sides
    _brick_wall(canvas, rng, k, w * 0.02, w * 0.30, horizon + 34 * k, 74 * k, 6 * k, brick,
                holes=((0.3, 0.42, 0.2, 0.62), (0.62, 0.72, 0.3, 0.6)))
    _brick_wall(canvas, rng, k, w * 0.28, w * 0.37, horizon + 22 * k, 190 * k, 5 * k, _mix(brick, town, 0.2),
                holes=((0.3, 0.7, 0.55, 0.78),), ragged=0.3)
    _brick_wall(canvas, rng, k, w * 0.63, w * 0.70, horizon + 26 * k, 120 * k, 5 * k, _mix(brick, town, 0.2),
                holes=((0.35, 0.65, 0.4, 0.62),), ragged=0.35)
    _brick_wall(canvas, rng, k, w * 0.71, w * 0.99, horizon + 48 * k, 92 * k, 7 * k, brick,
                holes=((0.4, 0.54, 0.0, 0.55),))
    # sandbag lines nearer, at the sides (above the panels the game lays over the lower corners),
    # and rubble
    _sandbag_row(canvas, rng, k, -30 * k, w * 0.24, horizon + 112 * k, 62 * k, 3, sand)
    _sandbag_row(canvas, rng, k, w * 0.78, w + 30 * k, horizon + 122 * k, 66 * k, 3, sand)
    draw = ImageDraw.Draw(canvas)
    _rubble(draw, rng, k, w * 0.34, horizon + 30 * k, 70 * k, 16 * k, brick, 24)
    _rubble(draw, rng, k, w * 0.12, horizon + 44 * k, 90 * k, 14 * k, brick, 24)
    _rubble(draw, rng, k, w * 0.06, h - 10 * k, 200 * k, 40 * k, brick, 60)
    _rubble(draw, rng, k, w * 0.95, h - 6 * k, 220 * k, 46 * k, brick, 60)
    # barbed wire on its posts across the middle distance, clear of the road
    wire_y = horizon + 80 * k
    for x0, x1 in ((w * 0.03, w * 0.33), (w * 0.67, w * 0.97)):
        posts = [x0 + (x1 - x0) * i / 5 for i in range(6)]
        for px in posts:
            draw.line([(px, wire_y), (px, wire_y - 22 * k)], fill=(50, 40, 32), width=int(2 * k))
        for strand in (8, 16):
            pts = [(x, wire_y - strand * k - 2 * k * math.sin(x / (6 * k))) for x in range(int(x0), int(x1), 3 * k)]
            draw.line(pts, fill=(60, 56, 52), width=k)
    return canvas.resize(size, Image.LANCZOS).convert("RGB")


# The enemies' own wall: where they come from, a brick wall across the strip they appear in. Its
# foot stands this many pixels above the picture's lower edge (below it lies rubble); the game
# sets the picture on that line and draws an enemy behind it until the enemy's feet come past it.
COVER_FOOT = 14
COVER_HIGH = 48


def draw_cover(size, fill, label):
    """A long brick wall at the horizon, its ends broken off, rubble at its foot; the enemies stand
    up behind it and climb over it. Its middle stands COVER_HIGH pixels over its foot, so an enemy
    that has just come shows its head and shoulders over it."""
    k = FIELD_FINE
    w, h = size[0] * k, size[1] * k
    rng = random.Random("cover")
    canvas = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    brick = fill[:3]
    foot = h - COVER_FOOT * k
    middle0, middle1 = w * 0.15, w * 0.85
    _brick_wall(canvas, rng, k, w * 0.02, middle0 + 8 * k, foot, COVER_HIGH * 0.6 * k, 7 * k, brick, ragged=0.5)
    _brick_wall(canvas, rng, k, middle1 - 8 * k, w * 0.98, foot, COVER_HIGH * 0.45 * k, 7 * k, brick, ragged=0.5)
    _brick_wall(canvas, rng, k, middle0, middle1, foot, COVER_HIGH * k, 7 * k, brick, ragged=0.08)
    draw = ImageDraw.Draw(canvas)
    _rubble(draw, rng, k, w * 0.5, h - 2 * k, w * 0.9, COVER_FOOT * k * 0.9, brick, 50)
    return canvas.resize(size, Image.LANCZOS)


def draw_sandbag(size, fill, label):
    """One of the player's sandbags."""
    k = FIELD_FINE
    return _sandbag((size[0] * k, size[1] * k), fill[:3]).resize(size, Image.LANCZOS)


DRAW = {
    "walk": draw_walk,
    "attack": draw_attack,
    "fall": draw_fall,
    "gunhand": draw_gunhand,
    "flash": draw_flash,
    "field": draw_field,
    "cover": draw_cover,
    "sandbag": draw_sandbag,
}


def draw(size, shape, fill, label):
    """An RGBA picture of one of SHAPES (placeholder.py calls this for sheets)."""
    image = DRAW[shape](size, fill, label)
    return image if image.mode == "RGBA" else image.convert("RGBA")


def main(argv):
    import placeholder  # the row format is shared with the other lists

    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    listing, root = argv[1], argv[2]
    try:
        for number, fields, label in placeholder.read_table(listing, 5):
            path, size, shape, fill = placeholder.parse_frame_row(listing, number, fields)
            if shape not in SHAPES:
                raise placeholder.ArtError(f"{listing}:{number}: {shape!r} is not a figure shape")
            if os.path.isabs(path) or ".." in path.split("/"):
                raise placeholder.ArtError(f"{listing}:{number}: path {path!r} must stay under the output root")
            try:
                image = DRAW[shape](size, fill, label)
            except ValueError as e:
                raise placeholder.ArtError(f"{listing}:{number}: {e}") from None
            out = os.path.join(root, path)
            if path.endswith(".jpg"):
                os.makedirs(os.path.dirname(out) or ".", exist_ok=True)
                image.convert("RGB").save(out, format="JPEG", quality=82, optimize=False, progressive=False)
            else:
                placeholder.save_png(image, out)
            print(f"figure {path} {size[0]}x{size[1]}")
    except (OSError, placeholder.ArtError) as e:
        print(f"figures: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

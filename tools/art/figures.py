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
"""

import math
import os
import sys

from PIL import Image, ImageDraw

SHAPES = ("walk", "attack", "fall", "gunhand", "flash", "field")

SKIN = (222, 176, 132, 255)
GUN = (28, 28, 30, 255)
BOOT = (40, 30, 22, 255)
FIRE = (255, 214, 64, 255)
FIRE_CORE = (255, 250, 210, 255)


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
    return image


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


FIELD_LOOKS = {
    # sky, far ground, near ground, cover
    "1": ((126, 170, 206), (150, 134, 96), (112, 96, 66), (84, 70, 52)),     # dry plain at noon
    "2": ((232, 150, 96), (120, 104, 84), (82, 70, 58), (58, 48, 42)),       # dusk
    "3": ((150, 160, 168), (104, 118, 96), (72, 88, 66), (60, 64, 58)),      # overcast grassland
    "4": ((36, 44, 78), (60, 66, 82), (40, 44, 56), (26, 28, 36)),           # night
}


def draw_field(size, fill, label):
    """Ground running from the player to a horizon just above the middle, where enemies appear,
    with cover to both sides; the middle stays open so the enemies stand out."""
    look = FIELD_LOOKS.get(label.strip())
    if look is None:
        raise ValueError(f"field look {label!r}: one of {', '.join(sorted(FIELD_LOOKS))}")
    sky, far, near, cover = look
    w, h = size
    horizon = int(h * 0.55)
    image = Image.new("RGB", size, sky)
    draw = ImageDraw.Draw(image)
    for y in range(horizon, h):
        t = (y - horizon) / max(1, h - horizon - 1)
        colour = tuple(int(far[i] + (near[i] - far[i]) * t) for i in range(3))
        draw.line([(0, y), (w, y)], fill=colour)
    # far hills and ruins on the skyline, kept clear of the middle
    for i, (x, top) in enumerate(((0.04, 0.47), (0.14, 0.43), (0.24, 0.49), (0.78, 0.45), (0.88, 0.41))):
        width = w * (0.07 + 0.02 * (i % 2))
        draw.rectangle([w * x, h * top, w * x + width, horizon], fill=cover)
        for wy in range(int(h * top) + 8, horizon - 6, 18):
            draw.rectangle([w * x + 6, wy, w * x + 14, wy + 8], fill=_darker(sky + (255,), 0.8)[:3])
    # furrows converging on the point the enemies come from
    vanish = (w / 2, horizon)
    for k in range(-6, 7):
        draw.line([vanish, (w / 2 + k * w * 0.16, h)], fill=tuple(int(c * 0.85) for c in near), width=2)
    # sandbags in the foreground at both sides
    for side in (0, 1):
        for row in range(3):
            for n in range(4 - row):
                x0 = (w * 0.02 + n * 70 + row * 35) if side == 0 else (w * 0.98 - (n + 1) * 70 - row * 35)
                y0 = h - 60 - row * 34
                draw.rounded_rectangle([x0, y0, x0 + 66, y0 + 32], radius=12, fill=(150, 136, 100),
                                       outline=(96, 86, 62), width=3)
    return image


DRAW = {
    "walk": draw_walk,
    "attack": draw_attack,
    "fall": draw_fall,
    "gunhand": draw_gunhand,
    "flash": draw_flash,
    "field": draw_field,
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

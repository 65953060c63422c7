"""Placeholder art: flat shapes with a readable label, drawn the same way on every run.

Every picture and sprite-sheet frame of the game starts life here until an artist replaces it.
The shapes say what a thing is (a button, a switch, a ring that visibly turns), the label says
which thing it is, so a screenshot of any screen can be read without the real art.
"""

import os

from PIL import Image, ImageDraw, ImageFont

import figures

FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
# The drawn figures (soldier poses, gun hand, ...) of figures.py count as shapes too.
SHAPES = ("box", "round", "pill", "circle", "ring", "target", "broken", "label", "look") + figures.SHAPES


class ArtError(Exception):
    pass


def parse_colour(text):
    """'#rrggbb' or '#rrggbbaa' to an RGBA tuple."""
    digits = text[1:] if text.startswith("#") else ""
    if len(digits) not in (6, 8):
        raise ArtError(f"bad colour {text!r}: want #rrggbb or #rrggbbaa")
    try:
        values = [int(digits[i:i + 2], 16) for i in range(0, len(digits), 2)]
    except ValueError:
        raise ArtError(f"bad colour {text!r}") from None
    if len(values) == 3:
        values.append(255)
    return tuple(values)


def darker(colour, factor=0.55):
    r, g, b, a = colour
    return (int(r * factor), int(g * factor), int(b * factor), a)


def read_table(path, columns):
    """Rows of a whitespace-separated list: `columns` fields, then the label (the rest of the line).

    Lines that are empty or start with '#' are skipped. A '|' in a label breaks the line.
    Returns (line number, fields, label) tuples."""
    rows = []
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            stripped = line.strip()
            if not stripped or stripped.startswith("#"):
                continue
            parts = stripped.split(None, columns)
            if len(parts) < columns:
                raise ArtError(f"{path}:{number}: want {columns} fields and a label")
            label = parts[columns] if len(parts) > columns else ""
            rows.append((number, parts[:columns], label.replace("|", "\n")))
    return rows


def parse_frame_row(path, number, fields):
    """name width height shape colour, checked."""
    name, width, height, shape, colour = fields
    try:
        size = (int(width), int(height))
    except ValueError:
        raise ArtError(f"{path}:{number}: width and height must be whole numbers") from None
    if not (1 <= size[0] <= 4096 and 1 <= size[1] <= 4096):
        raise ArtError(f"{path}:{number}: size {size[0]}x{size[1]} out of range 1..4096")
    if shape not in SHAPES:
        raise ArtError(f"{path}:{number}: unknown shape {shape!r} (one of {', '.join(SHAPES)})")
    try:
        fill = parse_colour(colour)
    except ArtError as e:
        raise ArtError(f"{path}:{number}: {e}") from None
    return name, size, shape, fill


def _fit_font(draw, text, box_w, box_h):
    """The largest font size (down to 8) at which text fits the box."""
    size = max(8, int(box_h * 0.5))
    while True:
        font = ImageFont.truetype(FONT_PATH, size)
        left, top, right, bottom = draw.multiline_textbbox((0, 0), text, font=font, align="center",
                                                           stroke_width=max(1, size // 14))
        if (right - left <= box_w and bottom - top <= box_h) or size <= 8:
            return font, (left, top, right, bottom)
        size -= 1


def _draw_target(draw, w, h, fill, edge):
    """A range target: five rings from the rim in, colour and white in turn, and a dark bull."""
    rings = 5
    for i in range(rings):
        inset_x, inset_y = w * i / (2 * rings + 1), h * i / (2 * rings + 1)
        colour = fill if i % 2 == 0 else (245, 245, 240, fill[3])
        draw.ellipse([inset_x, inset_y, w - 1 - inset_x, h - 1 - inset_y], fill=colour, outline=edge,
                     width=max(1, min(w, h) // 60))
    bull_x, bull_y = w * rings / (2 * rings + 1), h * rings / (2 * rings + 1)
    draw.ellipse([bull_x, bull_y, w - 1 - bull_x, h - 1 - bull_y], fill=edge)


def _crack(draw, w, h, line):
    """Clear cracks from the centre out to the rim: the target split into shards."""
    cx, cy = w / 2, h / 2
    for tx, ty in ((0.05, 0.2), (0.95, 0.1), (0.85, 0.95), (0.15, 0.9), (0.5, 0.0)):
        draw.line([cx, cy, (cx + tx * w) / 2, (cy + ty * h) / 2 + h * 0.05, tx * w, ty * h],
                  fill=(0, 0, 0, 0), width=line * 2)


def draw_placeholder(size, shape, fill, label):
    """An RGBA picture of the shape in the colour with the label centred on it."""
    if shape in figures.SHAPES:
        try:
            return figures.draw(size, shape, fill, label)
        except ValueError as e:
            raise ArtError(str(e)) from None
    w, h = size
    image = Image.new("RGBA", size, (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    edge = darker(fill)
    line = max(2, min(w, h) // 24)
    if shape == "box":
        draw.rectangle([0, 0, w - 1, h - 1], fill=fill, outline=edge, width=line)
    elif shape == "round":
        draw.rounded_rectangle([0, 0, w - 1, h - 1], radius=min(w, h) // 5, fill=fill, outline=edge,
                               width=line)
    elif shape == "pill":
        draw.rounded_rectangle([0, 0, w - 1, h - 1], radius=min(w, h) // 2, fill=fill, outline=edge,
                               width=line)
    elif shape == "circle":
        draw.ellipse([0, 0, w - 1, h - 1], fill=fill, outline=edge, width=line)
    elif shape == "ring":
        # An open ring with a knob at its gap, so its turning shows on screen.
        thickness = max(4, min(w, h) // 9)
        box = [thickness // 2, thickness // 2, w - 1 - thickness // 2, h - 1 - thickness // 2]
        draw.arc(box, start=-60, end=240, fill=fill, width=thickness)
        knob = thickness
        cx, cy = w // 2, thickness // 2
        draw.ellipse([cx - knob, cy - knob // 2, cx + knob, cy + knob * 3 // 2], fill=edge)
    elif shape in ("target", "broken"):
        _draw_target(draw, w, h, fill, edge)
        if shape == "broken":
            _crack(draw, w, h, line)
    # "label": the text alone on a clear background.
    if label:
        margin = max(2, min(w, h) // 10)
        box_w, box_h = w - 2 * margin, h - 2 * margin
        if shape == "circle":
            box_w = int(w * 0.7)
        if shape == "ring":
            box_w, box_h = int(w * 0.55), int(h * 0.4)
        font, (left, top, right, bottom) = _fit_font(draw, label, max(1, box_w), max(1, box_h))
        x = (w - (right - left)) / 2 - left
        y = (h - (bottom - top)) / 2 - top
        stroke = max(1, font.size // 14)
        draw.multiline_text((x, y), label, font=font, fill=(255, 255, 255, 255), align="center",
                            stroke_width=stroke, stroke_fill=(20, 20, 20, 255))
    return image


def draw_row(name, size, shape, fill, label):
    """The picture of one list row: its finished look (looks.py) or the flat stand-in."""
    if shape == "look":
        import looks  # the looks need the icon set; lists of stand-ins alone do not
        return looks.draw(name, size, fill, label)
    return draw_placeholder(size, shape, fill, label)


def save_picture(image, path):
    """PNG, or JPEG (no transparency, fixed quality, no metadata) for a .jpg path."""
    os.makedirs(os.path.dirname(path) or ".", exist_ok=True)
    if path.lower().endswith((".jpg", ".jpeg")):
        image.convert("RGB").save(path, format="JPEG", quality=86, optimize=False, progressive=False)
    else:
        image.save(path, format="PNG", optimize=False)


def save_png(image, path):
    save_picture(image, path)

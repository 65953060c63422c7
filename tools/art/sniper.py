#!/usr/bin/python3
"""Draws the sniper game's pictures that a flat placeholder cannot show.

    sniper.py REPO

- res/minigames/mg5_panorama.png: the view the player pans: sky, hills, a field in the middle and
  a town at either end, with a dark window behind each hiding place of minigames/minigame5.csb
  (read from the scene file, so moving a hiding place there moves its window here). It is drawn
  at the size the scene file shows it and stored at a quarter of that, which the scene file
  stretches back: flat colours lose nothing, and the picture costs a sixteenth of the memory.
- res/minigames/mg5_aim_2.png: the scope: black all round a clear circle with a reticle, stored
  at half the size the game shows it.
- res/minigames/mg5_hand.png: the scoped rifle held up from the bottom of the screen in two gloved
  hands, its muzzle at the top middle, under the crosshair.
- res/minigames/minigame5.plist and .png: the sheet with the enemy's frames 13 to 23 (aiming and
  firing, falling, throwing a grenade), the crosshair, the direction arrow and the head-shot banner.
"""

import math
import os
import sys
import xml.etree.ElementTree as ET

from PIL import Image, ImageDraw

import icons
import pack_sheet
import placeholder

PANORAMA = (4000, 2400)
PANORAMA_STORED = (1000, 600)
# The scenery's heights below are measured from this line, so that the field and the towns sit
# in the middle band every screen shape can look at.
HORIZON_LIFT = 240
SCOPE = (2400, 2400)
SCOPE_STORED = (1200, 1200)
SCOPE_RADIUS = 360
ENEMY = (90, 150)
SKIN = (224, 172, 130, 255)
UNIFORM = (86, 98, 52, 255)
BERET = (190, 30, 40, 255)
RIFLE = (40, 36, 32, 255)
BOOTS = (30, 30, 30, 255)


def hiding_places(scene_path):
    root = ET.parse(scene_path).getroot()
    for node in root.iter():
        if node.get("name") == "background":
            return [(float(n.get("x", 0)), float(n.get("y", 0))) for n in node
                    if (n.get("name") or "").startswith("enemy_")]
    raise placeholder.ArtError(f"{scene_path}: no background")


def draw_building(draw, left, right, bottom, top, colour):
    draw.rectangle([left, top, right, bottom], fill=colour, outline=placeholder.darker(colour), width=6)
    # roof edge
    draw.rectangle([left - 10, top - 16, right + 10, top], fill=placeholder.darker(colour, 0.7))


def panorama(scene_path):
    w, h = PANORAMA
    image = Image.new("RGBA", PANORAMA, (150, 196, 230, 255))
    draw = ImageDraw.Draw(image)
    # Pictures are drawn with y down; the scene file measures y up from the bottom.
    def y(up):
        return h - (up + HORIZON_LIFT)

    draw.rectangle([0, 0, w, y(1300)], fill=(170, 210, 238, 255))
    draw.ellipse([1850, y(1640), 2010, y(1480)], fill=(255, 236, 160, 255))
    # far hills
    hills = [(0, y(1200))] + [(x, y(1200 + 120 * math.sin(x / 310.0))) for x in range(0, w + 1, 40)] + [(w, y(1200))]
    draw.polygon(hills + [(w, y(600)), (0, y(600))], fill=(120, 150, 110, 255))
    # the field between the towns
    draw.rectangle([0, y(640), w, h], fill=(140, 160, 80, 255))
    for x in range(1500, 2600, 90):
        draw.line([(x, y(600)), (x - 300, h)], fill=(125, 145, 70, 255), width=6)
    # a water tower in the middle, something to aim at when there is nothing to aim at
    tower = icons.icon("water-tower", (520, 640), (96, 92, 96, 255))
    image.alpha_composite(tower, (2000 - 260, y(640) - 620))
    # two towns
    for left, right, colour in ((560, 1360, (196, 170, 140, 255)), (2620, 3440, (180, 160, 150, 255))):
        draw_building(draw, left, right, y(640), y(1180), colour)
    # a window behind each hiding place, sill below the enemy's feet
    for (px, py) in hiding_places(scene_path):
        half_w, half_h = 70, 100
        py -= HORIZON_LIFT
        draw.rectangle([px - half_w, y(py + half_h), px + half_w, y(py - half_h)], fill=(40, 36, 40, 255),
                       outline=(90, 70, 50, 255), width=8)
        draw.rectangle([px - half_w - 14, y(py - half_h), px + half_w + 14, y(py - half_h - 18)],
                       fill=(120, 100, 80, 255))
    # ground in front
    draw.rectangle([0, y(300), w, h], fill=(110, 128, 64, 255))
    for x in range(0, w, 220):
        draw.ellipse([x, y(360), x + 160, y(240)], fill=(70, 100, 50, 255))
    return image


def scope():
    w, h = SCOPE
    image = Image.new("RGBA", SCOPE, (0, 0, 0, 255))
    draw = ImageDraw.Draw(image)
    cx, cy, r = w // 2, h // 2, SCOPE_RADIUS
    draw.ellipse([cx - r, cy - r, cx + r, cy + r], fill=(0, 0, 0, 0), outline=(10, 10, 10, 255), width=14)
    line = (10, 10, 10, 230)
    draw.line([(cx - r, cy), (cx - 30, cy)], fill=line, width=4)
    draw.line([(cx + 30, cy), (cx + r, cy)], fill=line, width=4)
    draw.line([(cx, cy - r), (cx, cy - 30)], fill=line, width=4)
    draw.line([(cx, cy + 30), (cx, cy + r)], fill=line, width=4)
    for step in range(1, 6):
        d = step * 50
        for (mx, my) in ((cx + d, cy), (cx - d, cy), (cx, cy + d), (cx, cy - d)):
            draw.ellipse([mx - 5, my - 5, mx + 5, my + 5], fill=(200, 20, 20, 255))
    draw.ellipse([cx - 4, cy - 4, cx + 4, cy + 4], fill=(220, 20, 20, 255))
    return image


def hand():
    """The scoped rifle held up into the view, seen from behind the shoulder: the barrel narrows to
    its muzzle at the top (where the crosshair is), the scope rides on top with its eyepiece nearest,
    the left glove under the fore-end and the right one on the grip."""
    w, h = 260, 300
    k = 3  # drawn three times over and shrunk, for smooth edges
    image = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    d = ImageDraw.Draw(image)
    ink = (16, 16, 18, 255)
    rim = 3 * k

    def poly(points, fill, outline=ink, width=rim):
        d.polygon([(x * k, y * k) for x, y in points], fill=fill, outline=outline, width=width)

    def ell(box, fill, outline=ink, width=rim):
        d.ellipse([v * k for v in box], fill=fill, outline=outline, width=width)

    steel = (58, 62, 66, 255)
    steel_lit = (120, 126, 132, 255)
    stock = (150, 116, 72, 255)
    glove = (64, 74, 44, 255)
    glove_lit = (96, 108, 66, 255)
    # stock and receiver, coming up from the shoulder below the picture
    poly([(88, 300), (172, 300), (160, 214), (100, 214)], stock)
    poly([(100, 222), (160, 222), (154, 176), (106, 176)], steel)
    # barrel, narrowing into the distance, with its muzzle brake at the top
    poly([(121, 150), (139, 150), (134, 22), (126, 22)], steel)
    d.line([(129 * k, 148 * k), (129 * k, 26 * k)], fill=steel_lit, width=2 * k)
    poly([(123, 30), (137, 30), (136, 8), (124, 8)], (40, 42, 46, 255))
    # fore-end round the barrel, with cooling slots
    poly([(108, 186), (152, 186), (142, 108), (118, 108)], (70, 76, 62, 255))
    for y in range(118, 180, 14):
        d.line([(124 * k, y * k), (136 * k, y * k)], fill=ink, width=2 * k)
    # the scope on its mounts, the objective far, the eyepiece near
    poly([(114, 252), (146, 252), (138, 120), (122, 120)], (28, 28, 32, 255))
    ell([116, 106, 144, 126], (40, 44, 52, 255))
    ell([121, 110, 139, 122], (70, 110, 150, 255), width=k)
    for y in (150, 196):  # mounts: a ring round the tube on a base
        poly([(115 - (y - 150) * 0.05, y), (145 + (y - 150) * 0.05, y), (145 + (y - 150) * 0.05, y + 7),
              (115 - (y - 150) * 0.05, y + 7)], steel_lit, width=2 * k)
    ell([108, 162, 118, 176], steel)  # turrets either side
    ell([142, 162, 152, 176], steel)
    ell([102, 228, 158, 280], (30, 30, 34, 255))  # eyepiece, nearest the eye
    ell([112, 236, 148, 272], (46, 84, 120, 255), width=2 * k)
    ell([118, 242, 128, 252], (200, 230, 255, 255), outline=None)  # the lens's glint
    sleeve = (88, 84, 60, 255)
    # the arms: sleeves up from the bottom corners to the gloves
    poly([(4, 300), (70, 300), (110, 196), (68, 160)], sleeve)
    poly([(214, 300), (260, 300), (260, 236), (200, 226)], sleeve)
    # left glove under the fore-end, fingers over its side
    ell([58, 140, 122, 206], glove)
    for i, y in enumerate((146, 160, 174, 188)):
        d.rounded_rectangle([(96 + i) * k, y * k, (124 - i) * k, (y + 12) * k], radius=5 * k, fill=glove_lit,
                            outline=ink, width=2 * k)
    # right glove on the grip, the trigger finger along the guard
    ell([152, 222, 232, 300], glove)
    d.rounded_rectangle([146 * k, 232 * k, 176 * k, 244 * k], radius=5 * k, fill=glove_lit, outline=ink, width=2 * k)
    for y in (250, 264, 278):
        d.rounded_rectangle([156 * k, y * k, 190 * k, (y + 12) * k], radius=5 * k, fill=glove_lit, outline=ink,
                            width=2 * k)
    return image.resize((w, h), Image.LANCZOS)


def crosshair():
    size = 200
    image = Image.new("RGBA", (size, size), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    c = size // 2
    red = (230, 30, 30, 255)
    draw.ellipse([10, 10, size - 10, size - 10], outline=red, width=8)
    for a, b in (((c, 0), (c, 70)), ((c, 130), (c, size)), ((0, c), (70, c)), ((130, c), (size, c))):
        draw.line([a, b], fill=red, width=8)
    draw.ellipse([c - 6, c - 6, c + 6, c + 6], fill=red)
    return image


def arrow():
    w, h = 120, 80
    image = Image.new("RGBA", (w, h), (0, 0, 0, 0))
    draw = ImageDraw.Draw(image)
    # pointing right
    draw.polygon([(0, 24), (70, 24), (70, 0), (w - 1, h // 2), (70, h - 1), (70, 56), (0, 56)],
                 fill=(255, 170, 20, 255), outline=(120, 60, 0, 255))
    return image


def figure(pose, step):
    """One enemy frame: a soldier in a red beret with a rifle, facing the player, drawn four times
    over and shrunk so that its edges stay smooth when the scope shows it magnified. The head keeps
    to where the game looks for a head shot: the top quarter, below its top eighth, in the middle."""
    w, h = ENEMY
    if pose == "fall":
        # falls back: the whole figure tips over, then lies
        image = Image.new("RGBA", ENEMY, (0, 0, 0, 0))
        tipped = figure("aim", 0).rotate(40 if step == 0 else 85, resample=Image.BICUBIC, expand=True)
        scale = min(w / tipped.width, h / tipped.height)
        tipped = tipped.resize((max(1, int(tipped.width * scale)), max(1, int(tipped.height * scale))),
                               resample=Image.LANCZOS)
        image.paste(tipped, ((w - tipped.width) // 2, h - tipped.height), tipped)
        return image
    k = 4
    big = Image.new("RGBA", (w * k, h * k), (0, 0, 0, 0))
    draw = ImageDraw.Draw(big)
    ink = (20, 20, 22, 255)
    line = 2 * k

    def box(x0, y0, x1, y1, fill, radius=0):
        draw.rounded_rectangle([x0 * k, y0 * k, x1 * k, y1 * k], radius=radius * k, fill=fill, outline=ink, width=line)

    def oval(x0, y0, x1, y1, fill, outline=ink):
        draw.ellipse([x0 * k, y0 * k, x1 * k, y1 * k], fill=fill, outline=outline, width=line)

    dark = (62, 72, 36, 255)
    cx = w // 2
    # legs, knees and boots
    box(cx - 18, 100, cx - 3, 141, UNIFORM, 3)
    box(cx + 3, 100, cx + 18, 141, UNIFORM, 3)
    box(cx - 23, 136, cx - 1, 149, BOOTS, 3)
    box(cx + 1, 136, cx + 23, 149, BOOTS, 3)
    # body with its belt and chest pouches
    box(cx - 23, 45, cx + 23, 105, UNIFORM, 9)
    box(cx - 23, 92, cx + 23, 99, dark, 2)
    for x in (cx - 18, cx - 6, cx + 6):
        box(x, 70, x + 11, 84, dark, 2)
    # neck, head, face and beret with its badge
    box(cx - 6, 38, cx + 6, 48, SKIN, 2)
    oval(cx - 15, 12, cx + 15, 44, SKIN)
    for ex in (cx - 6, cx + 6):
        draw.ellipse([(ex - 2.5) * k, 24 * k, (ex + 2.5) * k, 29 * k], fill=ink)
        draw.line([(ex - 4) * k, 21 * k, (ex + 4) * k, 20 * k], fill=ink, width=line)
    draw.line([(cx - 5) * k, 36 * k, (cx + 5) * k, 36 * k], fill=ink, width=line)
    draw.chord([(cx - 18) * k, 3 * k, (cx + 18) * k, 31 * k], start=180, end=360, fill=BERET, outline=ink, width=line)
    oval(cx + 5, 9, cx + 11, 15, (230, 200, 90, 255))
    if pose == "aim":
        # the rifle raised at the player in both hands, the muzzle flashing on the last frame
        lift = step * 4
        box(cx - 30, 56 - lift, cx + 30, 66 - lift, RIFLE, 2)
        oval(cx - 34, 54 - lift, cx - 24, 68 - lift, SKIN)
        oval(cx + 24, 54 - lift, cx + 34, 68 - lift, SKIN)
        oval(cx - 8, 50 - lift, cx + 8, 72 - lift, (20, 20, 20, 255), outline=(90, 90, 96, 255))
        if step == 2:
            oval(cx - 16, 42, cx + 16, 74, (255, 220, 60, 255), outline=(255, 150, 40, 255))
            oval(cx - 8, 50, cx + 8, 66, (255, 255, 200, 255), outline=None)
    else:
        # a grenade drawn back over the shoulder and thrown: six steps of the arm
        angle = (-150, -120, -80, -40, 0, 30)[step]
        sx, sy = cx + 20, 54
        ex = sx + 30 * math.cos(math.radians(angle))
        ey = sy + 30 * math.sin(math.radians(angle))
        draw.line([(sx * k, sy * k), (ex * k, ey * k)], fill=ink, width=14 * k)
        draw.line([(sx * k, sy * k), (ex * k, ey * k)], fill=UNIFORM, width=10 * k)
        box(cx - 30, 74, cx + 14, 80, RIFLE, 2)  # rifle slung low
        if step < 5:
            oval(ex - 7, ey - 7, ex + 7, ey + 7, (50, 90, 40, 255))
    return big.resize(ENEMY, Image.LANCZOS)


def sheet(plist_path):
    drawn = {}
    for step, number in enumerate(range(13, 16)):
        drawn[f"minigames/mg5_enemy_{number}.png"] = figure("aim", step)
    for step, number in enumerate(range(16, 18)):
        drawn[f"minigames/mg5_enemy_{number}.png"] = figure("fall", step)
    for step, number in enumerate(range(18, 24)):
        drawn[f"minigames/mg5_enemy_{number}.png"] = figure("throw", step)
    drawn["minigames/mg5_aim_1.png"] = crosshair()
    drawn["minigames/mg5_dir_arrow.png"] = arrow()
    drawn["minigames/_head_shot.png"] = placeholder.draw_placeholder((360, 90), "label", (0, 0, 0, 255),
                                                                     "HEAD SHOT!")
    frames = [(name, image.size) for name, image in drawn.items()]
    places, size = pack_sheet.pack(frames)
    picture = Image.new("RGBA", size, (0, 0, 0, 0))
    for name, image in drawn.items():
        picture.paste(image, places[name])
    picture_path = os.path.splitext(plist_path)[0] + ".png"
    placeholder.save_png(picture, picture_path)
    with open(plist_path, "w", encoding="utf-8", newline="\n") as f:
        f.write(pack_sheet.plist_text(os.path.basename(picture_path), frames, places))


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    res = os.path.join(argv[1], "res", "minigames")
    try:
        view = panorama(os.path.join(res, "minigame5.csb")).resize(PANORAMA_STORED, resample=Image.BOX)
        placeholder.save_png(view, os.path.join(res, "mg5_panorama.png"))
        placeholder.save_png(scope().resize(SCOPE_STORED, resample=Image.BOX), os.path.join(res, "mg5_aim_2.png"))
        placeholder.save_png(hand(), os.path.join(res, "mg5_hand.png"))
        sheet(os.path.join(res, "minigame5.plist"))
    except (OSError, ET.ParseError, placeholder.ArtError) as e:
        print(f"sniper: {e}", file=sys.stderr)
        return 1
    print("sniper pictures and sheet minigames/minigame5.plist")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

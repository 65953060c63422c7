#!/usr/bin/python3
"""Checks that every resource name the game's code relies on exists in res/.

    tools/check_resources.py [SOURCE.cpp ...]     (default: every .cpp under game/)

Each screen keeps the names it takes from the resources as named constants at the top of its
source. The constant's name says what kind of name it holds:

    kScene...      a scene file            kChild...      a child of that screen's scene file(s)
    kSheet...      a sprite sheet          kAnimation...  an animation of that screen's scene file(s)
    kPicture...    a picture file          kFrame...      a frame of one of the sprite sheets in res/
    kMusic...      a music file            kSound...      an effect file
    kFont...       a font file

e.g. `constexpr const char* kChildSkip = "TextSkip";`. A list of names of one kind is an array
constant, e.g. `constexpr const char* kSoundEffects[] = {"sound/sound20.wav", ...};`, and each of
its names is checked. Files are looked up as the game looks them up: in res/ and then res/ui/.
Constants ending in "Key" (stored-setting keys) are skipped. Prints one line per missing name and
exits with 1 if any.
"""

import glob
import os
import re
import sys
import xml.etree.ElementTree as ET

REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SEARCH_PATHS = ("res", "res/ui")
FILE_KINDS = ("Scene", "Sheet", "Picture", "Music", "Sound", "Font")
NAME_KINDS = ("Child", "Animation", "Frame")
CONSTANT = re.compile(
    r'constexpr\s+(?:const\s+)?(?:char\s*(?:const\s*)?\*|std::string_view)\s*(?:const\s+)?'
    r'k(' + "|".join(FILE_KINDS + NAME_KINDS) + r')(\w*)\s*=\s*"((?:[^"\\]|\\.)*)"')
LIST = re.compile(
    r'constexpr\s+(?:const\s+)?char\s*(?:const\s*)?\*\s*(?:const\s+)?'
    r'k(' + "|".join(FILE_KINDS + NAME_KINDS) + r')(\w*)\s*\[\s*\]\s*=\s*\{([^}]*)\}')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')


def resolve(name):
    for base in SEARCH_PATHS:
        path = os.path.join(REPO, base, name)
        if os.path.isfile(path):
            return path
    return None


def contract_of(source):
    """[(kind, constant, value)] of one source file."""
    with open(source, encoding="utf-8") as f:
        text = f.read()
    found = [(m.group(1), "k" + m.group(1) + m.group(2), m.group(3)) for m in CONSTANT.finditer(text)]
    for m in LIST.finditer(text):
        found += [(m.group(1), "k" + m.group(1) + m.group(2), v) for v in LITERAL.findall(m.group(3))]
    # Stored-setting keys share the words ("kMusicEnableKey") but name no resource.
    return [item for item in found if not item[1].endswith("Key")]


def scene_names(path):
    """(node names, animation names) of a scene file, or None when it cannot be read."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    nodes = {e.get("name") for e in root.iter() if e.get("name") and e.tag not in ("animation", "scene")}
    animations = {e.get("name") for e in root.iter("animation") if e.get("name")}
    return nodes, animations


def sheet_frames(path):
    """The frame names of a sprite sheet's property list, or None when it cannot be read."""
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError):
        return None
    top = root.find("dict")
    if top is None:
        return None
    children = list(top)
    for key, value in zip(children, children[1:]):
        if key.tag == "key" and key.text == "frames" and value.tag == "dict":
            return {k.text for k in value if k.tag == "key"}
    return None


def all_frames():
    frames = set()
    for plist in glob.glob(os.path.join(REPO, "res", "**", "*.plist"), recursive=True):
        frames |= sheet_frames(plist) or set()
    return frames


def check(sources):
    problems = []
    frames = all_frames()
    for source in sources:
        shown = os.path.relpath(source, REPO)
        contract = contract_of(source)
        scenes = []
        for kind, constant, value in contract:
            if kind not in FILE_KINDS:
                continue
            path = resolve(value)
            if not path:
                problems.append(f"{shown}: {constant} '{value}': no such file in {' or '.join(SEARCH_PATHS)}")
                continue
            if kind == "Scene":
                names = scene_names(path)
                if names is None:
                    problems.append(f"{shown}: {constant} '{value}': not a readable scene file")
                else:
                    scenes.append((value, names))
            if kind == "Sheet" and sheet_frames(path) is None:
                problems.append(f"{shown}: {constant} '{value}': not a readable sprite sheet")
        for kind, constant, value in contract:
            if kind == "Frame" and value not in frames:
                problems.append(f"{shown}: {constant} '{value}': no sprite sheet in res/ has this frame")
            if kind in ("Child", "Animation"):
                if not scenes:
                    problems.append(f"{shown}: {constant} '{value}': the source names no scene file to look in")
                    continue
                index = 0 if kind == "Child" else 1
                if not any(value in names[index] for _, names in scenes):
                    where = ", ".join(scene for scene, _ in scenes)
                    problems.append(f"{shown}: {constant} '{value}': not in {where}")
    return problems


def main(argv):
    sources = argv[1:] or sorted(glob.glob(os.path.join(REPO, "game", "**", "*.cpp"), recursive=True))
    problems = check([os.path.abspath(s) for s in sources])
    for line in problems:
        print(line)
    checked = sum(len(contract_of(os.path.abspath(s))) for s in sources)
    print(f"check_resources: {checked} names checked, {len(problems)} missing", file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

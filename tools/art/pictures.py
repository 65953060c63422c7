#!/usr/bin/python3
"""Draws the stand-alone placeholder pictures listed in pictures.txt.

    pictures.py LIST OUTPUT_ROOT

Each row: path width height shape colour label. The path is relative to OUTPUT_ROOT.
"""

import os
import sys

import placeholder


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    listing, root = argv[1], argv[2]
    try:
        for number, fields, label in placeholder.read_table(listing, 5):
            path, size, shape, fill = placeholder.parse_frame_row(listing, number, fields)
            if os.path.isabs(path) or ".." in path.split("/"):
                raise placeholder.ArtError(f"{listing}:{number}: path {path!r} must stay under the output root")
            image = placeholder.draw_row(path, size, shape, fill, label)
            placeholder.save_picture(image, os.path.join(root, path))
            print(f"picture {path} {size[0]}x{size[1]}")
    except (OSError, placeholder.ArtError) as e:
        print(f"pictures: {e}", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))

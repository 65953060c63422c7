#!/usr/bin/env bash
# Regenerates every picture, sprite sheet, font and sound of res/ from the lists beside this
# script. Deterministic: the same lists give the same bytes, so a diff shows only what a list changed.
#
#   tools/art/generate.sh
#
# Needs Debian's python3 with python3-pil (/usr/bin/python3), librsvg2-bin (rsvg-convert), lame,
# and npm once, to install the pinned icon set beside this script (tools/art/package-lock.json).
# The generated files are committed, so building and testing the game needs none of these.
set -euo pipefail
art=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$art/../.." && pwd)
py=/usr/bin/python3
missing=()
command -v rsvg-convert >/dev/null || missing+=(librsvg2-bin)
command -v lame >/dev/null || missing+=(lame)
"$py" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
[[ -f "$art/node_modules/@iconify-json/game-icons/icons.json" ]] || command -v npm >/dev/null || missing+=(npm)
if ((${#missing[@]})); then
  echo "generate: missing Debian packages. Run this, then try again:" >&2
  echo "  sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
if [[ ! -f "$art/node_modules/@iconify-json/game-icons/icons.json" ]]; then
  npm ci --prefix "$art" --no-audit --no-fund --loglevel=error
fi
cd "$repo"
# Every icon the pictures use is noted here and credited in res/CREDITS.md at the end.
used=$(mktemp)
trap 'rm -f "$used"' EXIT
export KE_ART_ICONS_USED=$used
"$py" "$art/pictures.py" "$art/pictures.txt" .
"$py" "$art/figures.py" "$art/figures.txt" .
"$py" "$art/bitmap_fonts.py" "$art/fonts.txt" .
# tools/art/sheets/NAME.txt becomes res/NAME.plist and res/NAME.png (sub-folders kept).
while IFS= read -r -d '' list; do
  rel=${list#"$art/sheets/"}
  "$py" "$art/pack_sheet.py" "$list" "res/${rel%.txt}.plist"
done < <(find "$art/sheets" -name '*.txt' -print0 | sort -z)
"$py" "$art/sniper.py" .
"$py" "$art/sounds.py" "$art/sounds.txt" res
# The effects' levels as a phone plays them, into the table of tools/art/README.md.
"$py" "$art/sound_levels.py" --write
# The workbench: the rifle's pieces, its bench and the preview and step scene files cut from them.
"$py" "$art/rifle.py" .
"$py" "$art/credits.py" "$used" res/CREDITS.md

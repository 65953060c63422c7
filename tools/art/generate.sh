#!/usr/bin/env bash
# Regenerates every placeholder picture, sprite sheet and sound of res/ from the lists beside this
# script. Deterministic: the same lists give the same bytes, so a diff shows only what a list changed.
#
#   tools/art/generate.sh
#
# Needs Debian's python3 with python3-pil (/usr/bin/python3) and lame (tools/packages.txt).
set -euo pipefail
art=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$art/../.." && pwd)
py=/usr/bin/python3
cd "$repo"
"$py" "$art/pictures.py" "$art/pictures.txt" .
"$py" "$art/bitmap_fonts.py" "$art/fonts.txt" .
# tools/art/sheets/NAME.txt becomes res/NAME.plist and res/NAME.png (sub-folders kept).
while IFS= read -r -d '' list; do
  rel=${list#"$art/sheets/"}
  "$py" "$art/pack_sheet.py" "$list" "res/${rel%.txt}.plist"
done < <(find "$art/sheets" -name '*.txt' -print0 | sort -z)
"$py" "$art/sniper.py" .
"$py" "$art/sounds.py" "$art/sounds.txt" res
# The workbench: the rifle's pieces, its bench and the preview and step scene files cut from them.
"$py" "$art/rifle.py" .

#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian machine, then lays the font the game ships.
# As root it installs missing packages; otherwise it prints the exact command and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/tools/packages.txt")
source "$here/tools/packages.sh"
mapfile -t missing < <(missing_packages "${wanted[@]}")
install_packages setup "${missing[@]}"
# The game's font is a free font from Debian, copied under the name the screens use.
font_src=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$here/res/fonts"
if [[ ! -f "$here/res/fonts/lintsec_.ttf" ]]; then
  cp "$font_src" "$here/res/fonts/lintsec_.ttf"
fi

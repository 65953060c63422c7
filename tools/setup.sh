#!/usr/bin/env bash
# Installs what the project needs on a fresh Debian machine, then lays the font the game ships.
# As root it installs missing packages; otherwise it prints the exact command and stops.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mapfile -t wanted < <(grep -v -E '^\s*(#|$)' "$here/tools/packages.txt")
missing=()
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "setup: installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
  else
    echo "setup: missing Debian packages. Run this, then try again:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
fi
# The game's font is a free font from Debian, copied under the name the screens use.
font_src=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
mkdir -p "$here/res/fonts"
if [[ ! -f "$here/res/fonts/lintsec_.ttf" ]]; then
  cp "$font_src" "$here/res/fonts/lintsec_.ttf"
fi

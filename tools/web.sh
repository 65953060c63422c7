#!/usr/bin/env bash
# Builds the game as a web page in build/web/ (index.html, kestrine.wasm, the packed resources)
# and serves it on 127.0.0.1 with Python's http.server, printing the address.
# As root it installs what it needs; otherwise it prints the exact command and stops.
# Usage: tools/web.sh [--build-only] [--port N]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
serve=1
port=8040
while (($#)); do
  case $1 in
    --build-only) serve=0 ;;
    --port) port=$2; shift ;;
    *) echo "usage: tools/web.sh [--build-only] [--port N]" >&2; exit 2 ;;
  esac
  shift
done

# emscripten builds it (and brings the node it runs on), cmake drives it, gzip packs what is served.
wanted=(emscripten cmake python3 gzip)
source tools/packages.sh
mapfile -t missing < <(missing_packages "${wanted[@]}")
install_packages web "${missing[@]}"
# The game's font is a free font from Debian, laid under the name the screens use (as setup.sh does).
if [[ ! -f res/fonts/lintsec_.ttf && -f /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf ]]; then
  cp /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf res/fonts/lintsec_.ttf
fi

# Debian's emscripten runs its JS optimiser on node, which finds Debian's acorn only here.
export NODE_PATH=/usr/share/nodejs
jobs=${KE_WEB_JOBS:-3}
bash tools/web/deps.sh build/web-deps
prefix=$here/build/web-deps/prefix
emcmake cmake -S . -B build/web-build -DCMAKE_BUILD_TYPE=Release -DKE_WERROR=ON -DKE_BUILD_BENCH=OFF \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DKE_WEB_PAGE_DIR="$here/build/web" >/dev/null
cmake --build build/web-build -j "$jobs" --target kestrine
# What a browser fetches goes out packed where it asks for it.
for f in kestrine.wasm kestrine.data kestrine.js; do
  gzip -9 -k -f -n "build/web/$f"
done
echo "web: built build/web/ ($(du -sh build/web | cut -f1))"
if ((serve)); then
  exec python3 tools/web/serve.py --dir build/web --port "$port"
fi

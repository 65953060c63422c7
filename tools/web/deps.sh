#!/usr/bin/env bash
# Builds the libraries the browser build links (SDL2 with its image, ttf and mixer libraries,
# FreeType, pugixml) to WebAssembly from Debian's own source packages, into a cache under build/.
# Nothing is downloaded from anywhere but the Debian mirror this machine already uses, apt checks
# the archive signatures, and a library already in the cache is not built again.
# Usage: tools/web/deps.sh [cache folder]   (default build/web-deps; prints the prefix at the end)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
cache=${1:-$here/build/web-deps}
mkdir -p "$cache"
cache=$(cd "$cache" && pwd)
prefix=$cache/prefix
jobs=${KE_WEB_JOBS:-3}
# Debian's emscripten runs its JS optimiser on node, which finds Debian's acorn only here.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
export EM_CACHE=${EM_CACHE:-}
[[ -n $EM_CACHE ]] || unset EM_CACHE

# The mirror and the release come from this machine's own apt sources, read now rather than
# written down, so the script follows the machine it runs on.
mirror() {
  local f uri
  for f in /etc/apt/sources.list.d/*.sources; do
    [[ -f $f ]] || continue
    uri=$(awk '/^URIs:/ {u=$2} /^Suites:/ && u != "" { for (i = 2; i <= NF; i++) if ($i !~ /-/) { print u; exit } }' "$f")
    [[ -n $uri ]] && { echo "$uri"; return; }
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -f $f ]] || continue
    uri=$(awk '$1 == "deb" && $0 ~ /debian/ && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^(https?|file):/) { print $i; exit } }' "$f")
    [[ -n $uri ]] && { echo "$uri"; return; }
  done
}
suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
uri=$(mirror)
if [[ -z $uri ]]; then
  echo "web deps: no Debian mirror found in /etc/apt/sources.list*" >&2
  exit 1
fi

src=$cache/src
mkdir -p "$src" "$cache/apt-lists/partial" "$prefix"
fetch() { # fetch SOURCE-PACKAGE: unpacks Debian's source once, prints its folder
  local pkg=$1 dir
  dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1)
  if [[ -z $dir ]]; then
    if [[ ! -f $cache/deb-src.sources ]] || ! grep -q "$uri" "$cache/deb-src.sources"; then
      printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
        "$uri" "$suite" >"$cache/deb-src.sources"
      rm -f "$cache/apt-lists/updated"
    fi
    local apt=(-o "Dir::Etc::SourceList=$cache/deb-src.sources" -o Dir::Etc::SourceParts=/dev/null
      -o "Dir::State::Lists=$cache/apt-lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
    if [[ ! -f $cache/apt-lists/updated ]]; then
      apt-get "${apt[@]}" -qq update >&2
      touch "$cache/apt-lists/updated"
    fi
    (cd "$src" && apt-get "${apt[@]}" -qq source --download-only "$pkg" >&2 && \
      for d in ./*.dsc; do dpkg-source --no-check -x "$d" >/dev/null 2>&1 || true; done)
    dir=$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$pkg-*" | head -n1)
  fi
  [[ -n $dir ]] || { echo "web deps: could not unpack Debian's source of $pkg" >&2; exit 1; }
  echo "$dir"
}

build() { # build NAME SOURCE-PACKAGE [cmake options...]
  local name=$1 pkg=$2
  shift 2
  if [[ -f $cache/$name.done ]]; then
    echo "web deps: $name cached"
    return
  fi
  local dir
  dir=$(fetch "$pkg")
  echo "web deps: building $name from $(basename "$dir")"
  rm -rf "$cache/build-$name"
  emcmake cmake -S "$dir" -B "$cache/build-$name" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$cache/$name.log" 2>&1 || { tail -n 30 "$cache/$name.log" >&2; exit 1; }
  emmake make -C "$cache/build-$name" -j "$jobs" install >>"$cache/$name.log" 2>&1 ||
    { tail -n 30 "$cache/$name.log" >&2; exit 1; }
  touch "$cache/$name.done"
}

build pugixml pugixml -DPUGIXML_BUILD_TESTS=OFF
build freetype freetype -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON
build sdl2 libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
# Pictures are PNG and JPEG, read by the image library's own built-in decoder.
build sdl2_image libsdl2-image -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_VENDORED=OFF \
  -DSDL2IMAGE_SAMPLES=OFF -DSDL2IMAGE_TESTS=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_JXL=OFF -DSDL2IMAGE_TIF=OFF \
  -DSDL2IMAGE_WEBP=OFF
build sdl2_ttf libsdl2-ttf -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
# Sound is WAV and MP3, both read by the mixer's own built-in decoders.
build sdl2_mixer libsdl2-mixer -DSDL2MIXER_DEPS_SHARED=OFF -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF \
  -DSDL2MIXER_CMD=OFF -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF \
  -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_MP3=ON -DSDL2MIXER_MP3_DRMP3=ON -DSDL2MIXER_MP3_MPG123=OFF -DSDL2MIXER_WAVE=ON
echo "web deps: ready in $prefix"

#!/usr/bin/env bash
# The headless tour on every frame shape a player's screen may have (the design's 4:3, the wide
# and tall phones sold today, square and 21:9, and the same held upright), each with seeds 1 to 5.
# Fails, naming the shape, the seed and the step, when one of them does not play to its end.
#
# Usage: tools/tour_shapes.sh [--kestrine PATH]   (default: build/release, built when missing)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kestrine=""
if [[ ${1:-} == --kestrine ]]; then
  kestrine=$2
fi
if [[ -z $kestrine ]]; then
  kestrine=$here/build/release/platform/desktop/kestrine
  (cd "$here" && cmake --preset release >/dev/null && cmake --build --preset release -j "$(nproc)" --target kestrine)
fi
shapes="1024x768 1920x1080 2160x1080 2340x1080 2400x1080 2532x1170 2520x1080 1080x1080
768x1024 1080x1920 1080x2340 1080x2400 1170x2532 1080x2520"
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrine-shapes-XXXXXX")
trap 'rm -rf "$work"' EXIT

play() {
  local shape=$1 seed=$2
  "$kestrine" --headless --no-jvm --autoplay --seed "$seed" --frame-size "$shape" \
    >/dev/null 2>"$work/$shape-$seed.err"
  echo $? >"$work/$shape-$seed.rc"
}
export -f play
export kestrine work
jobs=$(nproc)
((jobs > 4)) && jobs=4
for shape in $shapes; do
  for seed in 1 2 3 4 5; do echo "$shape $seed"; done
done | xargs -P "$jobs" -L 1 bash -c 'play "$0" "$1"'

status=0
for shape in $shapes; do
  for seed in 1 2 3 4 5; do
    if [[ $(cat "$work/$shape-$seed.rc") != 0 ]]; then
      status=1
      echo "tour_shapes: $shape seed $seed: $(grep -h 'kestrine: ' "$work/$shape-$seed.err" | tail -1)" >&2
    fi
  done
done
((status == 0)) && echo "tour_shapes: the tour played to its end on every shape, seeds 1 to 5"
exit $status

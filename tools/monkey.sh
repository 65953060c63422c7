#!/usr/bin/env bash
# Monkey soak: HOURS virtual hours of seeded random play on the sanitizer build, split over RUNS
# fresh launches (seeds FIRST, FIRST+1, ...) played side by side, one per core. The runs take the
# frame shapes in turn (tablets, 16:9, phones held both ways) and every other one plays with the
# Java host on. Fails on a crash, a sanitizer finding, a hang or a broken invariant, and then
# prints the seed and the command that replays the failing run. Together the runs must also reach
# everything --reach names: scene ids and the workbench's stages ("preview", "step-1", ...,
# "window"), as each run's closing line lists them.
#
# Usage: tools/monkey.sh [--kestrine PATH] [--reach "100 101 ... step-1 ..."] [HOURS [FIRST [RUNS]]]
#   default: 1 hour, first seed 1, 4 runs; kestrine from build/sanitize (built when missing).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kestrine="" reach=""
while [[ $# -gt 0 && $1 == --* ]]; do
  case $1 in
    --kestrine) kestrine=$2; shift 2 ;;
    --reach) reach=$2; shift 2 ;;
    *) echo "monkey: unknown option $1" >&2; exit 2 ;;
  esac
done
hours=${1:-1} first=${2:-1} runs=${3:-4}
if [[ -z $kestrine ]]; then
  kestrine=$here/build/sanitize/platform/desktop/kestrine
  (cd "$here" && cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$(nproc)" --target kestrine)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrine-soak-XXXXXX")
trap 'rm -rf "$work"' EXIT
each=$(awk -v h="$hours" -v r="$runs" 'BEGIN { printf "%.6g", h / r }')
echo "monkey: $hours virtual hours as $runs runs of $each h, seeds $first to $((first + runs - 1))"

# The frame shapes the tests use: 4:3 both ways, 16:9, and phones (19.5:9, 20:9, 2532x1170) both ways.
shapes_list="1024x768 2340x1080 1080x2400 2532x1170 768x1024 2400x1080 1170x2532 1280x720 1080x2340"
# What run SEED is launched with: its frame shape, and the Java host on for every other seed.
launch_of() {
  local i=$(($1 - first)) host=--no-jvm
  local -a shapes
  read -r -a shapes <<<"$shapes_list"
  ((i % 2 == 1)) && host=""
  echo "--frame-size ${shapes[i % ${#shapes[@]}]}${host:+ $host}"
}

# One run: its transcript and messages in $work/SEED.*, its recording kept as $work/SEED.ks.
play() {
  local seed=$1
  # kestrine's own sanitizer settings hold: a finding ends it with exit status 3.
  # shellcheck disable=SC2046
  env -u UBSAN_OPTIONS -u LSAN_OPTIONS ASAN_OPTIONS=quarantine_size_mb=64 "$kestrine" --headless $(launch_of "$seed") \
    --monkey "$each" --seed "$seed" --record "$work/$seed.ks" >"$work/$seed.out" 2>"$work/$seed.err"
  echo $? >"$work/$seed.rc"
}
# One case a core, but at most four at once: a sanitizer run holds some 400 MB, and a shared
# machine runs other builds beside this one.
jobs=$(nproc)
((jobs > 4)) && jobs=4
export -f play launch_of
export kestrine work each first shapes_list
seq "$first" $((first + runs - 1)) | xargs -P "$jobs" -I{} bash -c 'play {}'

status=0
declare -A reached=()
for seed in $(seq "$first" $((first + runs - 1))); do
  rc=$(cat "$work/$seed.rc")
  summary=$(grep -h "actions over" "$work/$seed.err" || true)
  echo "monkey: seed $seed ($(launch_of "$seed")): exit $rc; ${summary#kestrine: monkey: }"
  for id in $(sed -n 's/.*screens reached:\([0-9 ]*\);.*/\1/p' "$work/$seed.err") \
    $(sed -n 's/.*workbench reached:\([a-z0-9 -]*\);.*/\1/p' "$work/$seed.err"); do
    reached[$id]=1
  done
  if [[ $rc != 0 ]]; then
    status=1
    case $rc in
      1) why="an invariant broke" ;;
      3) why="a sanitizer finding" ;;
      4) why="a hang" ;;
      *) why="a crash (exit $rc)" ;;
    esac
    kept=${TMPDIR:-/tmp}/kestrine-monkey-seed$seed.ks
    cp "$work/$seed.ks" "$kept"
    echo "monkey: seed $seed FAILED: $why. Its messages:"
    tail -n 40 "$work/$seed.err" | sed 's/^/  | /'
    echo "monkey: the last transcript lines:"
    tail -n 15 "$work/$seed.out" | sed 's/^/  | /'
    echo "monkey: replay it with: $kestrine --headless $(launch_of "$seed") --script $kept"
  fi
done
for id in $reach; do
  if [[ -z ${reached[$id]:-} ]]; then
    echo "monkey: no run reached $id"; status=1
  fi
done
exit $status

#!/usr/bin/env bash
# The damaged-resource matrix: every file of res/ removed, emptied and replaced with garbage, one
# at a time, then the whole tour on that pack (the sanitizer build by default), the cases side by
# side, one per core; a JPEG is also cut to half its length and has one bit flipped (a seeded
# one, past its headers). A case passes when the game neither crashes nor trips a sanitizer (a
# tour that stops at a failed expectation is fine: something it shows is missing; so is a pack
# refused up front because its brasketh.xml is gone) and, when the damage changed what the tour
# did, some new line names the damaged file. A JPEG cut short changes only pixels, which the
# transcript does not show, so for it the line is asked for whenever the tour reads the file; a
# flipped bit is one the decoder may not notice (a JPEG carries no checksum): the summary says how
# many it did.
#
# Usage: tools/damaged_resources.sh [--kestrine PATH] [--only-with VAR] [FILE...]
#   (default: every file of res/; --only-with VAR: skip, exit 77, unless VAR=1 in the environment)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
kestrine=""
if [[ ${1:-} == --kestrine ]]; then kestrine=$(realpath "$2"); shift 2; fi
if [[ ${1:-} == --only-with ]]; then
  if [[ ${!2:-} != 1 ]]; then echo "damaged resources: skipped ($2 is not 1; tools/test.sh sets it)"; exit 77; fi
  shift 2
fi
if [[ -z $kestrine ]]; then
  kestrine=$here/build/sanitize/platform/desktop/kestrine
  (cd "$here" && cmake --preset sanitize >/dev/null && cmake --build --preset sanitize -j "$(nproc)" --target kestrine)
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrine-damage-XXXXXX")
trap 'rm -rf "$work"' EXIT
if [[ $# -gt 0 ]]; then files=("$@"); else mapfile -t files < <(cd "$here/res" && find . -type f | sed 's|^\./||' | sort); fi

# The tour on a pack, in a folder of its own so that every transcript names its screenshots alike;
# kestrine's own sanitizer settings hold (a finding is exit status 3), with a smaller quarantine for
# freed memory so that four runs side by side fit in memory.
tour() {
  mkdir -p "$2"
  (cd "$2" && env -u UBSAN_OPTIONS -u LSAN_OPTIONS ASAN_OPTIONS=quarantine_size_mb=64 \
    "$kestrine" --headless --no-jvm --autoplay --seed 1 --res "$1" --shots shots >"$3.out" 2>"$3.err")
}
# One case: "FILE DAMAGE". The pack is linked to res/, the damaged file replaced, never written through.
damage() {
  local file=$1 how=$2 id key
  id=$(printf '%s-%s' "$file" "$how" | tr '/' '_')
  # The pack and the run folder go by a name that does not hold the file's: the run's messages
  # name them, and only the game's own lines may count as naming the file.
  key=$(printf '%s' "$id" | md5sum | cut -c1-16)
  local pack=$work/$key.pack
  cp -al "$here/res" "$pack"
  rm -f "$pack/$file"
  case $how in
    emptied) : >"$pack/$file" ;;
    garbage) python3 -c 'import random, sys; r = random.Random(sys.argv[1]); sys.stdout.buffer.write(bytes(r.randrange(256) for _ in range(2048)))' "$file" >"$pack/$file" ;;
    truncated) head -c $(($(stat -c %s "$here/res/$file") / 2)) "$here/res/$file" >"$pack/$file" ;;
    flipped) python3 -c '
import random, sys
data = bytearray(open(sys.argv[1], "rb").read())
r = random.Random(sys.argv[2])
start = data.find(b"\xff\xda") + 20  # past the headers: in the coded picture
at = r.randrange(start, len(data) - 2)
data[at] ^= 1 << r.randrange(8)
sys.stdout.buffer.write(data)' "$here/res/$file" "$file" >"$pack/$file" ;;
  esac
  set +e; tour "$pack" "$work/$key.run" "$work/$id"; echo $? >"$work/$id.rc"; set -e
  rm -rf "$pack" "$work/$key.run"
}
# One case a core, but at most four at once: a sanitizer run holds some 400 MB, and a shared
# machine runs other builds beside this one.
jobs=$(nproc)
((jobs > 4)) && jobs=4
export -f tour damage
export kestrine work here

tour "$here/res" "$work/base.run" "$work/base" || { echo "damaged resources: the undamaged tour fails"; cat "$work/base.err"; exit 1; }
cut -d' ' -f2- "$work/base.out" | sort -u >"$work/base.lines"
# The kinds of damage a file gets: every file the three, a JPEG two more.
damages_of() {
  case $1 in
    *.jpg) echo removed emptied garbage truncated flipped ;;
    *) echo removed emptied garbage ;;
  esac
}
for file in "${files[@]}"; do for how in $(damages_of "$file"); do echo "$file $how"; done; done |
  xargs -P "$jobs" -L 1 bash -c 'damage "$0" "$1"'

status=0 fine=0 stopped=0 refused=0 unchanged=0 cases=0 flips=0 flips_seen=0 read_by_tour=1 untouched=()
for file in "${files[@]}"; do
  for how in $(damages_of "$file"); do
    cases=$((cases + 1))
    id=$(printf '%s-%s' "$file" "$how" | tr '/' '_')
    rc=$(cat "$work/$id.rc")
    # 2: refused up front as a pack that is no pack (its brasketh.xml gone), which must name it.
    if [[ $rc != 0 && $rc != 1 && $rc != 2 ]]; then
      status=1
      echo "damaged resources: $file $how: exit $rc (a crash or a sanitizer finding):"
      tail -n 30 "$work/$id.err" | sed 's/^/  | /'
      continue
    fi
    case $rc in
      0) fine=$((fine + 1)) ;;
      1) stopped=$((stopped + 1)) ;;
      2) refused=$((refused + 1)) ;;
    esac
    # Lines the undamaged tour never wrote, the time stamps left out, that name the file.
    named() {
      cut -d' ' -f2- "$work/$id.out" "$work/$id.err" | sort -u | comm -13 "$work/base.lines" - |
        grep -qF "$(basename "$file")"
    }
    if [[ $how == flipped ]]; then
      flips=$((flips + 1))
      named && flips_seen=$((flips_seen + 1))
    fi
    # Whether the tour reads the file at all: taking it away changed what the tour did.
    if [[ $how == removed ]]; then
      read_by_tour=1
      cmp -s "$work/base.out" "$work/$id.out" && read_by_tour=0
    fi
    if [[ $how == truncated ]] && ((read_by_tour)) && ! named; then
      status=1
      echo "damaged resources: $file cut to half is drawn without a line naming it"
      continue
    fi
    if cmp -s "$work/base.out" "$work/$id.out"; then
      unchanged=$((unchanged + 1))
      [[ $how == flipped ]] || untouched+=("$file $how")  # counted above
      continue
    fi
    if ! named; then
      status=1
      echo "damaged resources: $file $how changed the tour (exit $rc), but no new line names it:"
      cut -d' ' -f2- "$work/$id.out" | sort -u | comm -13 "$work/base.lines" - | head -n 8 | sed 's/^/  | /'
      tail -n 3 "$work/$id.err" | sed 's/^/  | /'
    fi
  done
done
echo "damaged resources: ${#files[@]} files, $cases cases: $fine played the tour through," \
     "$stopped stopped at a failed expectation, $refused refused as no pack, $unchanged left the tour as it was"
if ((flips)); then echo "damaged resources: the decoder saw $flips_seen of $flips JPEGs with a bit flipped"; fi
if ((unchanged)); then printf 'damaged resources: the tour does not read: %s\n' "${untouched[@]}"; fi
exit $status

#!/usr/bin/env bash
# Whether long monkey play holds its memory flat: the peak memory of a LONG-hour run stays within
# RATIO times that of a SHORT-hour run with the same seed (the closing line of each says it).
#
# Usage: tools/monkey_memory.sh KESTRINE SHORT LONG RATIO
set -euo pipefail
kestrine=$1 short=$2 long=$3 ratio=$4
peak() {
  "$kestrine" --headless --no-jvm --seed 1 --monkey "$1" 2>&1 >/dev/null |
    sed -n 's/.*peak memory \([0-9]*\) KB.*/\1/p'
}
# Side by side: the short run costs nothing beside the long one.
peak "$short" >"${TMPDIR:-/tmp}/kestrine-memory-$$" &
large=$(peak "$long")
wait $!
small=$(cat "${TMPDIR:-/tmp}/kestrine-memory-$$")
rm -f "${TMPDIR:-/tmp}/kestrine-memory-$$"
if [[ -z $small || -z $large ]]; then
  echo "monkey memory: a run gave no closing line"
  exit 1
fi
echo "monkey memory: $short h: $small KB, $long h: $large KB (at most $ratio times)"
awk -v s="$small" -v l="$large" -v r="$ratio" 'BEGIN { exit !(l <= s * r) }' || {
  echo "monkey memory: FAILED: the $long-hour run holds more than $ratio times the $short-hour one"
  exit 1
}

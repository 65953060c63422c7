#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each one briefly on its seed corpus.
# Usage: tools/fuzz.sh [SECONDS_PER_TARGET]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
seconds=${1:-20}
ls fuzz/*.cpp >/dev/null 2>&1 || { echo "fuzz: no targets"; exit 0; }
cmake --preset fuzz >/dev/null
targets=()
for src in fuzz/*.cpp; do targets+=("fuzz_$(basename "$src" .cpp)"); done
# Only the fuzz targets: the tests and the game are built by the other presets.
cmake --build --preset fuzz -j "$(nproc)" --target "${targets[@]}"
status=0
for src in fuzz/*.cpp; do
  name=$(basename "$src" .cpp)
  corpus="build/fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds="fuzz/corpus/$name"
  [[ -d "$seeds" ]] || seeds=""
  echo "fuzz: $name for ${seconds}s"
  if ! "build/fuzz/fuzz/fuzz_$name" -max_total_time="$seconds" -print_final_stats=0 "$corpus" $seeds \
       >"build/fuzz/$name.log" 2>&1; then
    echo "fuzz: $name FOUND A CRASH, see build/fuzz/$name.log"; tail -n 40 "build/fuzz/$name.log"; status=1
  fi
done
exit $status

#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the sanitizer build, then a short fuzz run,
# then the game's web page in headless Chromium.
# Its last line says whether everything passed and how many tests ran.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/setup.sh || { echo "test.sh: FAILED: set-up did not finish (see above); no test ran"; exit 1; }
jobs=$(nproc)
# The whole command runs the long checks too (the damaged-resource matrix).
export KE_LONG_TESTS=1
logs=build/test-logs
mkdir -p "$logs"

ran=0
failed=0
parts=()
problems=()
# record NAME RAN FAILED: one step's tally for the closing line.
record() {
  ran=$((ran + $2))
  failed=$((failed + $3))
  parts+=("$1 $2")
  (($3 == 0)) || problems+=("$1: $3 failed")
}
# ctest's own summary line: "97% tests passed, 3 tests failed out of 100".
record_ctest() {
  local name=$1 log=$2 line total bad
  line=$(grep -E 'tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1)
  if [[ -z $line ]]; then
    problems+=("$name: ctest gave no summary")
    return
  fi
  total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
  bad=$(sed -E 's/.*, ([0-9]+) tests? failed.*/\1/' <<<"$line")
  record "$name" "$total" "$bad"
}

for preset in release sanitize; do
  echo "== $preset: configure and build"
  if ! { cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" -j "$jobs"; }; then
    problems+=("$preset: the build failed")
    continue
  fi
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" 2>&1 | tee "$logs/$preset.log"
  record_ctest "$preset" "$logs/$preset.log"
done

if [[ -x tools/fuzz.sh ]]; then
  echo "== fuzz: short runs"
  bash tools/fuzz.sh 20 2>&1 | tee "$logs/fuzz.log"
  fuzz_ran=$(grep -c '^fuzz: .* for [0-9]*s$' "$logs/fuzz.log" || true)
  fuzz_bad=$(grep -c 'FOUND A CRASH' "$logs/fuzz.log" || true)
  record "fuzz targets" "$fuzz_ran" "$fuzz_bad"
  ((fuzz_ran > 0)) || problems+=("fuzz: no target ran")
fi

echo "== web: the game's page in headless Chromium"
bash tools/web/check.sh 2>&1 | tee "$logs/web.log"
web_ran=$(sed -nE 's/^# tests ([0-9]+)$/\1/p' "$logs/web.log" | tail -n 1)
web_bad=$(sed -nE 's/^# fail ([0-9]+)$/\1/p' "$logs/web.log" | tail -n 1)
if [[ -n $web_ran ]]; then
  record "browser tests" "$web_ran" "${web_bad:-0}"
else
  problems+=("web: the browser tests did not run (see $logs/web.log)")
fi

summary="$ran ran ($(IFS=,; echo "${parts[*]}" | sed 's/,/, /g'))"
if ((${#problems[@]} == 0)); then
  echo "test.sh: ALL PASSED: $summary"
  exit 0
fi
echo "test.sh: FAILED: $(IFS=';'; echo "${problems[*]}" | sed 's/;/; /g'); $summary"
exit 1

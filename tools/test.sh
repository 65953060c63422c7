#!/usr/bin/env bash
# Builds and runs every test: the optimised build, then the sanitizer build, then a short fuzz run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/setup.sh
jobs=$(nproc)
# The whole command runs the long checks too (the damaged-resource matrix).
export KE_LONG_TESTS=1
status=0
for preset in release sanitize; do
  echo "== $preset: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" -j "$jobs"
  echo "== $preset: tests"
  ctest --preset "$preset" -j "$jobs" || status=1
done
if [[ -x tools/fuzz.sh ]]; then
  echo "== fuzz: short runs"
  bash tools/fuzz.sh 20 || status=1
fi
exit $status

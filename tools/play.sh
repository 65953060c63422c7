#!/usr/bin/env bash
# Builds the game and plays it: in a window where a display exists, otherwise the headless tour.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
bash tools/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target kestrine
exec build/release/platform/desktop/kestrine "$@"

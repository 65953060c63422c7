#!/usr/bin/env bash
# Builds the game quietly and plays it: in a window where a display exists, otherwise the headless
# tour of every screen, which leaves a screenshot of each and a contact sheet of them all. Prints a
# short summary; the game's transcript goes to a file unless --transcript is given.
#
#   bash tools/play.sh                 play (window or tour)
#   bash tools/play.sh --transcript    the same, with the transcript on the terminal as it runs
#   bash tools/play.sh --seed 1700000000 --frame-size 1920x1080   any other kestrine option too
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

show_transcript=false
what="no display, so the game played its built-in tour of every screen headless"
seed=""
shots=""
args=()
while (($#)); do
  case "$1" in
    --transcript) show_transcript=true ;;
    --seed) seed=${2:-}; args+=("$1" "${2:-}"); shift ;;
    --shots) shots=${2:-}; args+=("$1" "${2:-}"); shift ;;
    --script) what="the game played the script ${2:-} headless"; args+=("$1" "${2:-}"); shift ;;
    *) args+=("$1") ;;
  esac
  shift
done
# The same seed plays the same game: pick one now so the summary can say how to play this run again.
if [[ -z $seed ]]; then
  seed=$(date +%s)
  args+=(--seed "$seed")
fi
if [[ -z $shots ]]; then
  shots=shots
  args+=(--shots "$shots")
fi

bash tools/setup.sh
logs=build/release/play
mkdir -p "$logs"
build_log=$logs/build.log
echo "play: building the game (log: $build_log)"
if ! { cmake --preset release && cmake --build --preset release -j "$(nproc)" --target kestrine; } >"$build_log" 2>&1; then
  tail -n 30 "$build_log" >&2
  echo "play: the build failed; the whole log is in $build_log" >&2
  exit 1
fi

transcript=$logs/transcript.txt
messages=$logs/messages.txt
game=build/release/platform/desktop/kestrine
status=0
if $show_transcript; then
  "$game" "${args[@]}" 2>"$messages" | tee "$transcript" || status=${PIPESTATUS[0]}
else
  "$game" "${args[@]}" >"$transcript" 2>"$messages" || status=$?
fi

windowed=false
grep -q '^kestrine: .*screenshot' "$messages" || windowed=true
if ((status != 0)); then
  cat "$messages" >&2
  echo "play: the game stopped with exit status $status; its transcript is in $transcript" >&2
  exit "$status"
fi
grep -q 'playing the headless tour instead' "$messages" && sed -n 's/^kestrine: //p' "$messages" | head -n 1
if $windowed; then
  echo "play: played in a window."
else
  count=$(grep -c '^[0-9.]* shot ' "$transcript" || true)
  echo "play: $what ($count screenshots)."
  echo "  screenshots:   $(cd "$shots" && pwd)/"
  if [[ -f $shots/contact-sheet.png ]]; then
    echo "  contact sheet: $(cd "$shots" && pwd)/contact-sheet.png (every screen at a glance)"
  fi
fi
echo "  transcript:    $here/$transcript (or add --transcript to see it as it runs)"
echo "  play this run again: bash tools/play.sh --seed $seed"

#!/usr/bin/env bash
# A person at the window, played by a seeded random hand: SECONDS of real play in a real window
# under Xvfb (mouse presses, drags and moves, the window minimised and restored), recorded with
# --record; then the recording replayed headless must write the very same transcript. Needs
# xvfb-run and xdotool; exits 77 (skipped) without them.
#
# Usage: tools/window_replay.sh KESTRINE [SECONDS [SEED]]
set -uo pipefail
kestrine=$1 seconds=${2:-60} seed=${3:-1}
if [[ -z ${KE_WINDOW_REPLAY_INSIDE:-} ]]; then
  for tool in xvfb-run xdotool; do
    command -v "$tool" >/dev/null || { echo "window replay: skipped ($tool is not installed)"; exit 77; }
  done
  # A display of its own, so nothing the hand does reaches another window.
  KE_WINDOW_REPLAY_INSIDE=1 exec xvfb-run -a -s "-screen 0 1280x1024x24" bash "$0" "$@"
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/kestrine-window-XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data SDL_AUDIODRIVER=dummy
RANDOM=$seed

"$kestrine" --window --no-jvm --seed "$seed" --seconds "$seconds" --record "$work/play.ks" \
  >"$work/window.out" 2>"$work/window.err" &
game=$!
window=""
for _ in $(seq 100); do
  window=$(xdotool search --name "Kestrine K40" 2>/dev/null | head -n 1) && [[ -n $window ]] && break
  sleep 0.1
done
if [[ -z $window ]]; then
  echo "window replay: FAILED: the window never opened"; cat "$work/window.err"; kill "$game" 2>/dev/null; exit 1
fi

# Somewhere on the 1024x768 window; a press held, slid and lifted; now and then a trip away.
point() { echo $((RANDOM % 1024)) $((RANDOM % 768)); }
hidden=0 presses=0 drags=0 trips=0
while kill -0 "$game" 2>/dev/null; do
  roll=$((RANDOM % 100))
  if ((hidden)); then
    sleep 0.$((RANDOM % 9 + 1)); xdotool windowmap "$window" 2>/dev/null; hidden=0
  elif ((roll < 45)); then
    xdotool mousemove --window "$window" $(point) click 1 2>/dev/null; presses=$((presses + 1))
  elif ((roll < 75)); then
    xdotool mousemove --window "$window" $(point) mousedown 1 2>/dev/null
    for _ in 1 2 3 4; do xdotool mousemove --window "$window" $(point) 2>/dev/null; sleep 0.05; done
    xdotool mouseup 1 2>/dev/null; drags=$((drags + 1))
  elif ((roll < 85)); then
    xdotool mousemove --window "$window" $(point) 2>/dev/null  # a move with no button: no touch
  elif ((roll < 90)); then
    # Minimised under a held button: the touch is cancelled.
    ((RANDOM % 2)) && xdotool mousemove --window "$window" $(point) mousedown 1 2>/dev/null
    xdotool windowunmap "$window" 2>/dev/null; xdotool mouseup 1 2>/dev/null; hidden=1; trips=$((trips + 1))
  fi
  sleep 0.$((RANDOM % 3))$((RANDOM % 10))
done
wait "$game"
status=$?
echo "window replay: $seconds s in the window: $presses taps, $drags drags, $trips trips away; exit $status"
if ((status != 0)); then
  echo "window replay: FAILED: the window run ended with exit $status:"; tail -n 30 "$work/window.err"; exit 1
fi
"$kestrine" --headless --no-jvm --script "$work/play.ks" >"$work/replay.out" 2>"$work/replay.err"
status=$?
if ((status != 0)); then
  echo "window replay: FAILED: the replay ended with exit $status:"; tail -n 30 "$work/replay.err"; exit 1
fi
touches=$(grep -cE '^(press|move|release|cancel) ' "$work/play.ks")
away=$(grep -c '^background' "$work/play.ks")
if ! cmp -s "$work/window.out" "$work/replay.out"; then
  kept=${TMPDIR:-/tmp}/kestrine-window-seed$seed.ks
  cp "$work/play.ks" "$kept"
  echo "window replay: FAILED: the replay's transcript differs from the window's (recording kept as $kept):"
  diff "$work/window.out" "$work/replay.out" | head -n 20
  exit 1
fi
echo "window replay: the recording ($touches touch phases, $away trips to the background," \
  "$(wc -l <"$work/window.out") transcript lines) replays to the same transcript"

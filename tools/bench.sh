#!/usr/bin/env bash
# Builds the release preset, runs every benchmark program five times and prints the README's
# Performance table: for each budgeted figure (bench/budgets.txt) the median of the five runs and
# their range. Figures without a budget follow, one line each.
# Usage: tools/bench.sh [--cpus LIST] [--runs N]
#   --cpus LIST  pin every run to these cores with taskset (default 0,1: a 2-core machine)
#   --runs N     runs of each benchmark (default 5)
# Every benchmark repetition runs for at least KE_BENCH_MIN_TIME seconds (default 0.2), after a
# warm-up of KE_BENCH_WARMUP seconds (default 0.1) that is not counted: a benchmark that starts in
# a slow moment of the machine (its first, a core waking up) measures the code, not that moment.
# The last lines say how busy the machine's other cores were while each program ran. On the
# development machine (a virtual one, shared) the same code on one pinned core ran up to twice as
# slow in some spells of seconds to minutes as in others, in one process as from one process to
# the next, with address randomisation on or off: a row that moved from one run to the next may
# have moved with the machine, not with the code.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
cpus=0,1
runs=5
while [[ $# -gt 0 ]]; do
  case "$1" in
    --cpus) cpus=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    *) echo "bench: unknown option $1" >&2; exit 2 ;;
  esac
done
min_time=${KE_BENCH_MIN_TIME:-0.2}
warmup=${KE_BENCH_WARMUP:-0.1}
pin=()
if [[ -n "$cpus" ]] && command -v taskset >/dev/null; then pin=(taskset -c "$cpus"); fi

cmake --preset release >/dev/null
cmake --build --preset release -j 8 >/dev/null
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
programs=(build/release/bench/bench_* build/release/platform/desktop/bench_*)
for program in "${programs[@]}"; do
  [[ -x "$program" ]] || continue
  name=$(basename "$program")
  echo "bench: $name, $runs runs" >&2
  cat /proc/stat >"$out/$name.stat-before" 2>/dev/null || true
  if ! "${pin[@]}" "$program" --benchmark_repetitions="$runs" --benchmark_min_time="$min_time" \
       --benchmark_min_warmup_time="$warmup" \
       --benchmark_format=json --benchmark_out="$out/$name.json" --benchmark_out_format=json \
       >/dev/null 2>"$out/$name.log"; then
    echo "bench: $name failed, see its figures as missing" >&2
  fi
  cat /proc/stat >"$out/$name.stat-after" 2>/dev/null || true
done
# The peak memory and the wall-clock time of the whole headless tour with its screenshots, as a
# player starts it (the process from its start to its exit), a run each.
for ((i = 0; i < runs; ++i)); do
  shots="$out/shots"
  rm -rf "$shots"
  "${pin[@]}" /usr/bin/time -f "%M %e" -o "$out/peak.$i" build/release/platform/desktop/kestrine \
    --headless --autoplay --no-jvm --shots "$shots" >/dev/null 2>&1 || true
done

python3 - "$out" bench/budgets.txt "$cpus" <<'PY'
import glob, json, os, statistics, sys

out, budgets_file, cpus = sys.argv[1], sys.argv[2], sys.argv[3]
scale = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0, "x": 1.0, "MB": 1.0, "B": 1.0}
shown = {"us": "µs"}

runs = {}  # (program, benchmark) -> list of run entries
for path in glob.glob(os.path.join(out, "*.json")):
    program = os.path.basename(path)[:-5]
    try:
        with open(path) as f:
            data = json.load(f)
    except (OSError, ValueError):
        continue
    for b in data.get("benchmarks", []):
        if b.get("run_type") == "iteration" and not b.get("error_occurred"):
            runs.setdefault((program, b["run_name"]), []).append(b)

def seconds(entry, key):
    return entry[key] * scale[entry.get("time_unit", "ns")]

def process_runs():
    found = []  # (peak MB, wall seconds) of each run of the whole tour
    for path in sorted(glob.glob(os.path.join(out, "peak.*"))):
        try:
            kb, wall = open(path).read().split()[-2:]
            found.append((int(kb) / 1024.0, float(wall)))
        except (OSError, ValueError, IndexError):
            pass
    return found

def values(program, benchmark, figure):
    if program == "kestrine-peak":
        if figure == "peak":
            return [peak for peak, _ in process_runs()]
        # x_real_time:PROGRAM:BENCHMARK: the virtual seconds that benchmark counts for the tour,
        # over each run's wall-clock seconds.
        _, source, name = figure.split(":", 2)
        tour = [e["virtual_s"] for e in runs.get((source, name), []) if "virtual_s" in e]
        if not tour:
            return []
        return [statistics.median(tour) / wall for _, wall in process_runs() if wall > 0]
    entries = runs.get((program, benchmark), [])
    if figure == "cpu":
        return [seconds(e, "cpu_time") for e in entries]
    if figure == "wall":
        return [seconds(e, "real_time") for e in entries]
    if figure.startswith("ratio:"):
        # ratio:BASE:COUNTER, this benchmark's counter over BASE's, run by run.
        _, base, name = figure.split(":", 2)
        pairs = zip(entries, runs.get((program, base), []))
        return [a[name] / b[name] for a, b in pairs if name in a and b.get(name)]
    name = figure.split(":", 1)[1]
    return [e[name] for e in entries if name in e]

def number(v):
    if v >= 100:
        return f"{v:,.0f}"
    if v >= 10:
        return f"{v:.1f}".rstrip("0").rstrip(".")
    return f"{v:.2f}".rstrip("0").rstrip(".")

print("| what | budget | measured: median (range) of %s runs | within |" % "five")
print("| --- | --- | --- | --- |")
budgeted = set()
for line in open(budgets_file):
    line = line.strip()
    if not line or line.startswith("#"):
        continue
    program, benchmark, figure, budget, what = [p.strip() for p in line.split("|", 4)]
    budgeted.add((program, benchmark))
    sign, limit, unit = budget.split()
    found = [v / scale[unit] for v in values(program, benchmark, figure)]
    where = f"`{program}`" if program != "kestrine-peak" else "`kestrine --headless --autoplay --no-jvm`"
    budget_text = ("at most " if sign == "<=" else "at least ") + f"{limit} {shown.get(unit, unit)}"
    if not found:
        print(f"| {what} ({where}) | {budget_text} | not measured | |")
        continue
    median = statistics.median(found)
    holds = median <= float(limit) if sign == "<=" else median >= float(limit)
    u = shown.get(unit, unit)
    print(f"| {what} ({where}) | {budget_text} | {number(median)} {u} ({number(min(found))} to "
          f"{number(max(found))}) | {'yes' if holds else 'NO'} |")

others = sorted(k for k in runs if k not in budgeted)
if others:
    print()
    print("Figures without a budget (CPU time, median of the runs):")
    for program, benchmark in others:
        found = sorted(seconds(e, "cpu_time") for e in runs[(program, benchmark)])
        print(f"  {program} {benchmark}: {statistics.median(found) * 1e6:.2f} µs")

def pinned_cores(text):
    # A taskset list: "0,1", "12-13", "0,4-6".
    cores = set()
    for part in filter(None, text.split(",")):
        low, _, high = part.partition("-")
        cores.update(range(int(low), int(high or low) + 1))
    return cores

def core_times(path):
    # Per core: (all jiffies, idle and waiting jiffies) from /proc/stat.
    found = {}
    try:
        for line in open(path):
            name, *fields = line.split()
            if name.startswith("cpu") and name[3:].isdigit():
                ticks = [int(f) for f in fields]
                found[int(name[3:])] = (sum(ticks), ticks[3] + ticks[4])
    except (OSError, ValueError, IndexError):
        return {}
    return found

pinned = pinned_cores(cpus) if cpus else set()
busy = []
for path in sorted(glob.glob(os.path.join(out, "*.stat-before"))):
    program = os.path.basename(path)[: -len(".stat-before")]
    before, after = core_times(path), core_times(os.path.join(out, program + ".stat-after"))
    others = [c for c in before if c in after and c not in pinned]
    load = 0.0
    for c in others:
        total = after[c][0] - before[c][0]
        if total > 0:
            load += 1 - (after[c][1] - before[c][1]) / total
    if others:
        busy.append(f"  {program}: {load:.1f} of {len(others)}")
if busy:
    print()
    print("How many of the other cores were busy, on average, while each program ran:")
    print("\n".join(busy))
PY

#!/usr/bin/env bash
# Parallel efficiency of tolvane-sweep: the same grid with one thread and
# with THREADS threads, side by side, on a grid of many more units than
# cores (4 leaders x 10 concentrations x 20 blocks = 800 units). Checks that
# both tables are identical, and prints
#   efficiency = wall(1 thread) / (THREADS x wall(THREADS threads))
# with the load average before and after (the machine may be shared), and
#   busy = CPU seconds / (THREADS x wall), how much of the time the threads ran:
# a busy fraction near 1 with a lower efficiency means each core got slower
# (other work on the machine, shared caches, clock), not that threads waited.
# Usage: bench/sweep_efficiency.sh [SWEEP_BINARY] [THREADS] [RUNS] [BLOCK]
#        (defaults: build/release/tolvane-sweep, all cores, 500, 25)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/tolvane-sweep}
threads=${2:-$(nproc)}
runs=${3:-500}
block=${4:-25}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

timed() {  # timed NAME THREADS: prints "wall-seconds cpu-seconds"
  /usr/bin/time -f "%e %U %S" -o "$out/$1.time" "$bin" examples/leaders.fa --runs "$runs" \
    --block "$block" --threads "$2" --quiet --tsv "$out/$1.tsv"
  awk '{ print $1, $2 + $3 }' "$out/$1.time"
}

units=$((4 * 10 * ((runs + block - 1) / block)))
echo "grid: examples/leaders.fa, 10 concentrations, $runs runs per point in blocks of $block: $units units"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
read -r w1 c1 < <(timed one 1)
read -r wn cn < <(timed many "$threads")
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
cmp -s "$out/one.tsv" "$out/many.tsv" && same=identical || same=DIFFERENT
printf '1 thread:   %8.2f s wall %8.2f s CPU\n' "$w1" "$c1"
printf '%d threads: %8.2f s wall %8.2f s CPU\n' "$threads" "$wn" "$cn"
printf 'speed-up %.2f, efficiency %.3f, busy %.3f; tables %s\n' "$(echo "$w1 / $wn" | bc -l)" \
  "$(echo "$w1 / ($threads * $wn)" | bc -l)" "$(echo "$cn / ($threads * $wn)" | bc -l)" "$same"
[ "$same" = identical ]

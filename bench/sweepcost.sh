#!/usr/bin/env bash
# bench/sweepcost.sh [BUILD] [RUNS]: the cost of a run of each leader of
# examples/leaders.fa (tolvane-sweep on one thread, the default grid, RUNS
# runs per point, default 200), and what a genome-scale sweep of 10 000
# leaders x 10 concentrations x 1000 runs costs in core-hours at those rates.
# Run it on a quiet machine: the figures are wall-clock time.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$src/build/release}
runs=${2:-200}
sweep="$build/tolvane-sweep"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

total=0
count=0
printf '%-8s %6s %10s %12s\n' leader length "ms/run" "core-hours*"
while read -r name; do
  awk -v n="$name" '/^>/ { p = ($1 == ">" n) } p' "$src/examples/leaders.fa" >"$work/one.fa"
  start=$(date +%s.%N)
  "$sweep" --quiet --threads 1 --runs "$runs" "$work/one.fa" >"$work/one.tsv"
  end=$(date +%s.%N)
  points=$(($(wc -l <"$work/one.tsv") - 1))
  length=$(awk -F'\t' 'NR == 2 { print $2 }' "$work/one.tsv")
  ms=$(echo "($end - $start) * 1000 / ($points * $runs)" | bc -l)
  hours=$(echo "$ms / 1000 * 10000 * 10 * 1000 / 3600" | bc -l)
  printf '%-8s %6s %10.2f %12.0f\n' "$name" "$length" "$ms" "$hours"
  total=$(echo "$total + $ms" | bc -l)
  count=$((count + 1))
done < <(sed -n 's/^>\([^ ]*\).*/\1/p' "$src/examples/leaders.fa")
mean=$(echo "$total / $count" | bc -l)
printf '%-8s %6s %10.2f %12.0f\n' mean "" "$mean" "$(echo "$mean / 1000 * 10000 * 10 * 1000 / 3600" | bc -l)"
echo "* 10 000 leaders x 10 concentrations x 1000 runs (10^8 runs) at this leader's rate, one core"

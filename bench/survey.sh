#!/usr/bin/env bash
# What a genome survey costs: a fixed set of random leaders with lengths
# uniform over 100-299 nt (the same every time: a fixed-seed generator),
# RUNS runs of each with an earlier commit's program and with the working
# tree's, side by side on the same inputs and seeds. Prints, per length band
# and over all leaders, the mean CPU time per run of each, their ratio, and
# the core-hours that 10^8 runs (10 000 leaders x 10 concentrations x 1000
# runs) cost at that mean; and whether the two programs wrote the same
# report and console bytes (both run with a frozen clock).
#
# Usage: bench/survey.sh BASE [RUNS]
#   BASE  a commit (hash, branch or tag) to compare with
#   RUNS  runs per leader (default 3)
# Environment: LEADERS (default 200) leaders; SEED (default 19) of the
#   generator; JOBS (default 8) leaders measured at once (each job runs its
#   leader with both programs in turn, so both see the same load); TIMEOUT
#   (default 1800) seconds before a run is stopped (its leader then counts
#   as stopped and is left out of the means).
# The cost is user plus system CPU time of the whole program (set-up
# included, a few milliseconds, which weighs on the shortest leaders only),
# which a machine shared with other work inflates less than wall time; the
# ratio is the figure to read. Builds go to build/sidebyside/ as for bench/sidebyside.sh.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:?usage: bench/survey.sh BASE [RUNS]}
runs=${2:-3}
leaders=${LEADERS:-200}
seed=${SEED:-19}
jobs=${JOBS:-8}
limit=${TIMEOUT:-1800}
[[ $runs =~ ^[1-9][0-9]*$ ]] || { echo "survey: RUNS must be a positive number" >&2; exit 2; }
[[ $leaders =~ ^[1-9][0-9]*$ ]] || { echo "survey: LEADERS must be a positive number" >&2; exit 2; }

# shellcheck source=bench/buildpair.sh
. "$root/bench/buildpair.sh"
buildpair "$root" "$base"  # sets $old, $new and $work

dir=$work/survey
rm -rf "$dir"
mkdir -p "$dir/in"

# The leaders: a 31-bit linear congruential generator from SEED gives, per
# leader, its length (100 + state mod 200) and then its letters (bits 16-17
# of each state), as bench/inputs.sh makes its random sequences.
x=$seed
letters=acgt
for ((i = 1; i <= leaders; ++i)); do
  x=$(( (x * 1103515245 + 12345) % 2147483648 ))
  n=$(( 100 + (x >> 8) % 200 ))
  out=""
  for ((k = 0; k < n; ++k)); do
    x=$(( (x * 1103515245 + 12345) % 2147483648 ))
    out+=${letters:$(( (x >> 16) & 3 )):1}
  done
  echo "$out" >"$dir/in/$i.seq"
done

# One leader with both programs: prints "i length cpu_old cpu_new rc_old rc_new same".
one() {
  local i=$1 side bin d t rc n
  n=$(($(wc -c <"$dir/in/$i.seq") - 1))
  local -A cpu=() status=()
  local order="old new"
  ((i % 2 == 0)) && order="new old"
  for side in $order; do
    bin=$old; [ "$side" = new ] && bin=$new
    d=$dir/run/$i/$side
    mkdir -p "$d"
    cp "$dir/in/$i.seq" "$d/in.seq"
    TIMEFORMAT='%3U %3S'
    { time (cd "$d" && LD_PRELOAD="$work/frozenclock.so" \
       timeout --foreground "$limit" "$bin" "-Z$runs" -O0 "-SV$i" in.seq in.out >console.txt 2>&1) ; } \
      2>"$d/time.raw" && rc=0 || rc=$?
    t=$(tail -1 "$d/time.raw" | awk '{ print $1 + $2 }')
    cpu[$side]=$t
    status[$side]=$rc
  done
  local same=1
  for f in in.out console.txt; do
    local a=$dir/run/$i/old/$f b=$dir/run/$i/new/$f
    if [ -f "$a" ] || [ -f "$b" ]; then cmp -s "$a" "$b" || same=0; fi
  done
  echo "$i $n ${cpu[old]} ${cpu[new]} ${status[old]} ${status[new]} $same"
  rm -rf "$dir/run/$i"
}
export -f one
export dir old new work runs limit

echo "measuring $leaders leaders x $runs runs with both programs ($jobs at a time) ..." >&2
seq 1 "$leaders" | xargs -P "$jobs" -I{} bash -c 'one {}' >"$dir/results.txt"
sort -n -o "$dir/results.txt" "$dir/results.txt"

awk -v runs="$runs" '
  function band(n) { return n < 150 ? 1 : n < 200 ? 2 : n < 250 ? 3 : 4 }
  function row(name, c, a, b) {
    if (c == 0) { printf "%-10s %7d %12s %12s %8s %12s %12s\n", name, 0, "-", "-", "-", "-", "-"; return }
    ma = a / (c * runs) * 1000; mb = b / (c * runs) * 1000
    printf "%-10s %7d %12.2f %12.2f %8.2f %12.0f %12.0f\n", name, c, ma, mb,
      (mb > 0 ? ma / mb : 0), ma / 1000 * 1e8 / 3600, mb / 1000 * 1e8 / 3600
  }
  {
    if ($5 == 124 || $6 == 124) { stopped++; next }
    if ($5 != $6) differ++
    if (!$7) differ++
    k = band($2); c[k]++; a[k] += $3; b[k] += $4
    call++; aall += $3; ball += $4
  }
  END {
    printf "%-10s %7s %12s %12s %8s %12s %12s\n", "length", "leaders", "base ms/run", "new ms/run",
      "ratio", "base core-h", "new core-h"
    split("100-149 150-199 200-249 250-299", names, " ")
    for (k = 1; k <= 4; ++k) row(names[k], c[k], a[k], b[k])
    row("all", call, aall, ball)
    printf "core-h: 10^8 runs at the mean cost per run, one core; %d leader(s) stopped, %d with different output\n",
      stopped, differ
  }' "$dir/results.txt"

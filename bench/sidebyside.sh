#!/usr/bin/env bash
# Runs the cases of bench/cases.txt with an earlier commit's program and with
# the working tree's, side by side on the same inputs, and prints per case the
# wall time of each (best of REPEAT), their ratio, the peak memory of each,
# and whether the two wrote the same report, console and HTML bytes (both run
# with a frozen clock, so the printed seconds agree).
#
# Usage: bench/sidebyside.sh BASE [PATTERN]
#   BASE     a commit (hash, branch or tag) to compare with
#   PATTERN  an extended regular expression over the case names (of either
#            group: anchor it, "^rand" does not match "KN1-rand299"); "all" runs
#            every case; default: the cases of the "quick" group
# Environment: REPEAT (default 3) runs of each program per case, the best time
#   counts; TIMEOUT (default 600) seconds before a run is stopped, shown as
#   ">TIMEOUT"; JOBS (default 8) build jobs.
# Builds go to build/sidebyside/ (Release, no tests); the base build is kept
# per commit and reused.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
base=${1:?usage: bench/sidebyside.sh BASE [PATTERN]}
pattern=${2:-}
repeat=${REPEAT:-3}
limit=${TIMEOUT:-600}
[ -x /usr/bin/time ] || { echo "sidebyside: /usr/bin/time is missing (Debian package 'time')" >&2; exit 1; }

# shellcheck source=bench/buildpair.sh
. "$root/bench/buildpair.sh"
buildpair "$root" "$base"  # sets $old, $new and $work

inputs=$work/inputs
"$root/bench/inputs.sh" "$inputs"

# One run of program $1 for case folder $2 with the options in $3; leaves
# "seconds KiB status" in $2/time.
runone() {
  local bin=$1 dir=$2 opts=$3 input=$4
  rm -rf "$dir" && mkdir -p "$dir"
  cp "$inputs/$input.seq" "$dir/in.seq"
  # shellcheck disable=SC2086
  (cd "$dir" && LD_PRELOAD="$work/frozenclock.so" /usr/bin/time -f "%e %M" -o time.raw \
     timeout --foreground "$limit" "$bin" $opts in.seq in.out >console.txt 2>&1) && rc=0 || rc=$?
  echo "$(tail -1 "$dir/time.raw") $rc" >"$dir/time"
}

printf '%-20s %10s %10s %8s %9s %9s  %s\n' case "base s" "new s" ratio "base MB" "new MB" output
grep -v '^#' "$root/bench/cases.txt" | while read -r name group input opts; do
  [ -n "$name" ] || continue
  if [ -z "$pattern" ]; then
    [ "$group" = quick ] || continue
  elif [ "$pattern" != all ]; then
    [[ $name =~ $pattern ]] || continue
  fi
  best_old="" best_new="" mem_old=0 mem_new=0 rc_old=0 rc_new=0
  for ((k = 0; k < repeat; ++k)); do
    for side in old new; do
      bin=$old; [ $side = new ] && bin=$new
      runone "$bin" "$work/run/$name/$side" "$opts" "$input"
      read -r secs kib rc <"$work/run/$name/$side/time"
      if [ $side = old ]; then
        if [ -z "$best_old" ] || awk "BEGIN{exit !($secs < $best_old)}"; then best_old=$secs; fi
        ((kib > mem_old)) && mem_old=$kib
        rc_old=$rc
      else
        if [ -z "$best_new" ] || awk "BEGIN{exit !($secs < $best_new)}"; then best_new=$secs; fi
        ((kib > mem_new)) && mem_new=$kib
        rc_new=$rc
      fi
    done
    # A stopped base run would only be stopped again.
    [ "$rc_old" = 124 ] && break
  done
  same=same
  for f in in.out console.txt in.html; do
    a=$work/run/$name/old/$f b=$work/run/$name/new/$f
    if [ -f "$a" ] || [ -f "$b" ]; then cmp -s "$a" "$b" || same="DIFFERENT ($f)"; fi
  done
  shown_old=$best_old shown_new=$best_new
  [ "$rc_old" = 124 ] && shown_old=">$limit" && same="base stopped"
  [ "$rc_new" = 124 ] && shown_new=">$limit" && same="new stopped"
  ratio=$(awk -v a="$best_old" -v b="$best_new" -v s="$rc_old" \
    'BEGIN { if (b <= 0) b = 0.005; r = a / b; printf (s == 124 ? ">%.1f" : "%.2f"), r }')
  printf '%-20s %10s %10s %8s %9.1f %9.1f  %s\n' "$name" "$shown_old" "$shown_new" "$ratio" \
    "$(awk -v k="$mem_old" 'BEGIN{print k/1024}')" "$(awk -v k="$mem_new" 'BEGIN{print k/1024}')" "$same"
done

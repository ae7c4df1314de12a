#!/usr/bin/env bash
# Parallel efficiency of tolvane-sweep, side by side with one thread, on the
# workloads that used to leave cores idle, and the cost of small chunks:
#   mixed     5 leaders (trpL, hisL, pheL, thrL and a 155-nt leader that costs
#             about ten times trpL a run) x 8 concentrations x 40 runs
#   onepoint  one point (trpL at 0.1) of POINTRUNS runs
#   chunk     one point of 2000 trpL runs on one thread in chunks of 1 run
#             against chunks of 1000: the per-run cost of a tiny chunk
# For each: the tables of both sides must be identical, and
#   efficiency = wall(1 thread) / (THREADS x wall(THREADS threads))
#   busy = CPU seconds / (THREADS x wall): near 1 with a lower efficiency
#   means each core got slower (other work on the machine), not idle threads;
#   demand = (CPU + run-queue wait of every thread) / (THREADS x wall), from
#   /proc/PID/task/*/schedstat sampled while it runs: the share of the time
#   the threads had work, whether or not a loaded machine let them run it.
#   On a quiet machine efficiency, busy and demand agree.
# Usage: bench/sweep_efficiency.sh [SWEEP_BINARY] [THREADS] [POINTRUNS]
#        (defaults: build/release/tolvane-sweep, 8, 200000)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release/tolvane-sweep}
threads=${2:-8}
pointruns=${3:-200000}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The 155-nt leader: a start codon, two Trp codons, 128 letters from a
# 31-bit linear congruential generator started at 39595 (bits 16-17 pick
# the letter), a GC stem and a U-run.
lcg() {
  local n=$1 x=$2 s="" letters=acgt i
  for ((i = 0; i < n; ++i)); do
    x=$(((x * 1103515245 + 12345) % 2147483648))
    s+=${letters:$(((x >> 16) & 3)):1}
  done
  echo "$s"
}
{
  cat examples/leaders.fa
  echo ">syn155 aa=TRP"
  echo "atgaaatggtgg$(lcg 128 39595)gcccgcctttttttt"
} >"$out/five.fa"
awk '/^>/ { p = ($1 == ">trpL") } p' examples/leaders.fa >"$out/trpL.fa"

timed() {  # timed NAME THREADS ARGS...: prints "wall-seconds cpu-seconds demand-seconds"
  local name=$1 t=$2
  shift 2
  python3 - "$bin" "$@" --threads "$t" --quiet --tsv "$out/$name.tsv" <<'PY'
import glob, os, subprocess, sys, time
start = time.monotonic()
p = subprocess.Popen(sys.argv[1:])
seen = {}
while p.poll() is None:
    for f in glob.glob(f"/proc/{p.pid}/task/*/schedstat"):
        try:
            cpu, wait, _ = open(f).read().split()
            seen[f] = (int(cpu), int(wait))
        except (OSError, ValueError):
            pass
    time.sleep(0.02)
wall = time.monotonic() - start
if p.returncode != 0:
    sys.exit(p.returncode)
import resource
usage = resource.getrusage(resource.RUSAGE_CHILDREN)
print(f"{wall:.3f} {usage.ru_utime + usage.ru_stime:.3f} "
      f"{sum(c + w for c, w in seen.values()) / 1e9:.3f}")
PY
}

side() {  # side LABEL ARGS...: one thread against THREADS threads
  local label=$1
  shift
  read -r w1 c1 _ < <(timed "$label-1" 1 "$@")
  read -r wn cn dn < <(timed "$label-n" "$threads" "$@")
  cmp -s "$out/$label-1.tsv" "$out/$label-n.tsv" && same=identical || same=DIFFERENT
  printf '%-9s 1 thread %7.2f s, %d threads %7.2f s wall %7.2f s CPU: efficiency %.3f, busy %.3f, demand %.3f; tables %s\n' \
    "$label" "$w1" "$threads" "$wn" "$cn" "$(echo "$w1 / ($threads * $wn)" | bc -l)" \
    "$(echo "$cn / ($threads * $wn)" | bc -l)" "$(echo "$dn / ($threads * $wn)" | bc -l)" "$same"
  [ "$same" = identical ]
}

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
side mixed "$out/five.fa" --conc 0,0.02,0.05,0.1,0.2,0.5,1,5 --runs 40
side onepoint "$out/trpL.fa" --conc 0.1 --runs "$pointruns"
read -r wsmall _ _ < <(timed chunk1 1 "$out/trpL.fa" --conc 0.1 --runs 2000 --block 1)
read -r wbig _ _ < <(timed chunk1000 1 "$out/trpL.fa" --conc 0.1 --runs 2000 --block 1000)
cmp -s "$out/chunk1.tsv" "$out/chunk1000.tsv" && same=identical || same=DIFFERENT
printf 'chunk     2000 runs, chunks of 1 %.2f s against chunks of 1000 %.2f s: %.3f times the per-run cost; tables %s\n' \
  "$wsmall" "$wbig" "$(echo "$wsmall / $wbig" | bc -l)" "$same"
echo "load average after:  $(cut -d' ' -f1-3 /proc/loadavg)"
[ "$same" = identical ]

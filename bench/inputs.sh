#!/usr/bin/env bash
# Writes the benchmark input sequences into DIR (default build/bench-inputs):
# random sequences from fixed seeds, alternating GC runs, two short poly-U
# sequences and two real leaders. The same seed always gives the same files,
# so two builds measured on them see the same inputs; bench/inputs.h makes
# the same sequences for the in-process benchmarks.
# Usage: bench/inputs.sh [DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dir=${1:-$here/../build/bench-inputs}
mkdir -p "$dir"

# N letters of acgt from a 31-bit linear congruential generator started at
# SEED; bits 16-17 of each state pick the letter.
random() {
  local n=$1 x=$2 out="" i
  local letters=acgt
  for ((i = 0; i < n; ++i)); do
    x=$(( (x * 1103515245 + 12345) % 2147483648 ))
    out+=${letters:$(( (x >> 16) & 3 )):1}
  done
  echo "$out"
}

# N letters gcgc...
alternating() {
  local n=$1 out="" i
  for ((i = 0; i < n; ++i)); do
    if ((i % 2 == 0)); then out+=g; else out+=c; fi
  done
  echo "$out"
}

random 200 4 >"$dir/rand200.seq"
random 250 2 >"$dir/rand250.seq"
random 299 5 >"$dir/rand299.seq"
random 299 7 >"$dir/rand299b.seq"
alternating 160 >"$dir/gc160.seq"
alternating 200 >"$dir/gc200.seq"
alternating 299 >"$dir/gc299.seq"
echo auuuuuuuucuuccaaaaaaauguagc >"$dir/polyu27.seq"
echo auuuuuuuucuuccaaaaaaauguagcaaaaaguuuuuuugcuuu >"$dir/polyu45.seq"
install -m 644 "$here/../examples/trpL.seq" "$dir/trpL.seq"
install -m 644 "$here/inputs/hisL.seq" "$dir/hisL.seq"

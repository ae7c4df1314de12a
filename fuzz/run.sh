#!/usr/bin/env bash
# Builds the fuzz targets (the `fuzz` preset) and runs every one of them,
# side by side, for SECONDS each, starting from the seed corpus kept in
# fuzz/corpus/<target>. Inputs the fuzzer finds go to build/fuzz/corpus/
# (kept between runs); a crash, leak, timeout or out-of-memory ends that
# target, leaves its reproducer in build/fuzz/artifacts/<target>/ and makes
# the script exit non-zero.
#
#   fuzz/run.sh SECONDS [TARGET...]      (default: every target)
#
# A reproducer is replayed with: build/fuzz/fuzz/fuzz_<target> <file>
set -uo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 1 ] || ! [[ "$1" =~ ^[0-9]+$ ]]; then
  echo "usage: fuzz/run.sh SECONDS [TARGET...]" >&2
  exit 2
fi
seconds=$1
shift
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(args sequence simulation htmlpost sweep_records sweep_grid sweep_resume)

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz -j8 >/dev/null || {
  echo "fuzz: build failed" >&2
  exit 1
}

out=build/fuzz
# Longest time one input may take: a short simulation finishes well within
# a second, the other targets far faster.
timeout_of() { [ "$1" = simulation ] && echo 30 || echo 10; }

pids=()
for t in "${targets[@]}"; do
  bin=$out/fuzz/fuzz_$t
  if [ ! -x "$bin" ] || [ ! -d "fuzz/corpus/$t" ]; then
    echo "fuzz: no target $t" >&2
    exit 2
  fi
  mkdir -p "$out/corpus/$t" "$out/artifacts/$t"
  dict=()
  [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
  "$bin" -max_total_time="$seconds" -timeout="$(timeout_of "$t")" -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$out/artifacts/$t/" "${dict[@]}" \
    "$out/corpus/$t" "fuzz/corpus/$t" >"$out/fuzz_$t.log" 2>&1 &
  pids+=($!)
done

failed=0
for i in "${!targets[@]}"; do
  t=${targets[$i]}
  log=$out/fuzz_$t.log
  if wait "${pids[$i]}"; then
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]* ft: [0-9]*' "$log" | tail -1)
    echo "fuzz $t: ok, ${runs:-?} runs, ${cov:-no coverage line}"
  else
    failed=1
    echo "fuzz $t: FAILED (log: $log)" >&2
    grep -E '^==[0-9]+==|^SUMMARY|^artifact_prefix|Test unit written to' "$log" | head -20 >&2
  fi
done
exit $failed

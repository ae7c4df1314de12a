#!/usr/bin/env bash
# workflow/test.sh BUILD [FASTA]: runs the workflow with `snakemake --cores 2`
# on FASTA (default examples/leaders.fa) with few runs and small shards, and
# checks that the merged table, summary and plot are byte-identical to one
# tolvane-sweep run over all records with the same options; then that a bad
# record stops the workflow with tolvane-sweep's own message and no table.
# BUILD is a build directory configured with -DTOLVANE_PYTHON=ON.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)
fasta=$(realpath "${2:-$src/examples/leaders.fa}")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export PYTHONPATH="$build/python${PYTHONPATH:+:$PYTHONPATH}"

options=(--conc 0,0.1,1 --runs 12 --block 5 --seed 77)
cat >"$work/config.yaml" <<CONFIG
inputs: ["$fasta"]
conc: "0,0.1,1"
runs: 12
block: 5
seed: 77
model: "-LAPO30"
shard_size: 2
threads: 2
outdir: results
tolvane_sweep: "$build/tolvane-sweep"
CONFIG
snakemake --snakefile "$src/workflow/Snakefile" --directory "$work" \
  --configfile "$work/config.yaml" --cores 2 --quiet >"$work/log" 2>&1 || { cat "$work/log"; exit 1; }

"$build/tolvane-sweep" --quiet "${options[@]}" --tsv "$work/single.tsv" \
  --summary "$work/single.summary.tsv" --svg "$work/single.svg" "$fasta" -- -LAPO30
shards=$(ls "$work/results/tables/"*.summary.tsv | wc -l)
records=$(($(wc -l <"$work/single.summary.tsv") - 1))
cmp "$work/results/table.tsv" "$work/single.tsv"
cmp "$work/results/summary.tsv" "$work/single.summary.tsv"
cmp "$work/results/curves.svg" "$work/single.svg"
echo "workflow: $records records in $shards shards, merged table, summary and plot identical to one tolvane-sweep run"

# Bad input stops the workflow before any job, with tolvane-sweep's own message
# and no output: a bad record, a missing file, a refused model option.
printf '>good\nacgt\n>bad\nacgxt\n' >"$work/bad.fa"
check_refused() {  # check_refused INPUT MODEL: tolvane-sweep INPUT -- MODEL fails; so does the workflow
  local input=$1 model=$2 expected
  sed -i "s|^inputs:.*|inputs: [\"$input\"]|; s|^outdir:.*|outdir: bad|; s|^model:.*|model: \"$model\"|" \
    "$work/config.yaml"
  expected=$("$build/tolvane-sweep" "$input" -- $model 2>&1 >/dev/null || true)
  [ -n "$expected" ] || { echo "tolvane-sweep accepted $input -- $model"; exit 1; }
  if snakemake --snakefile "$src/workflow/Snakefile" --directory "$work" \
       --configfile "$work/config.yaml" --cores 2 --quiet >"$work/badlog" 2>&1; then
    echo "the workflow accepted $input -- $model"; exit 1
  fi
  grep -qF -- "$expected" "$work/badlog" || { echo "expected: $expected"; cat "$work/badlog"; exit 1; }
  [ ! -e "$work/bad" ] || { echo "bad input left output behind"; ls -R "$work/bad"; exit 1; }
  echo "workflow: stops with: $expected"
}
check_refused "$work/bad.fa" -LAPO30
check_refused "$work/missing.fa" -LAPO30
check_refused "$fasta" -Q-1

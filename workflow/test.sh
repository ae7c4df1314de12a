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

# Paths with spaces: the input, the output folder, and a file "my" beside
# "my results" that no step may touch.
cp "$fasta" "$work/in put.fa"
echo "keep" >"$work/my"
options=(--conc 0,0.1,1 --runs 12 --block 5 --seed 77)
cat >"$work/config.yaml" <<CONFIG
inputs: ["$work/in put.fa"]
conc: "0,0.1,1"
runs: 12
block: 5
seed: 77
model: "-LAPO30"
shard_size: 2
threads: 2
outdir: my results
tolvane_sweep: "$build/tolvane-sweep"
CONFIG
run_workflow() {  # run_workflow LOG [OVERRIDE-LINES]: the workflow with config.yaml and the overrides
  local log=$1
  printf '%s\n' "${2:-"{}"}" >"$work/override.yaml"
  timeout 600 snakemake --snakefile "$src/workflow/Snakefile" --directory "$work" \
    --configfile "$work/config.yaml" "$work/override.yaml" --cores 2 --quiet >"$log" 2>&1
}
run_workflow "$work/log" || { cat "$work/log"; exit 1; }

"$build/tolvane-sweep" --quiet "${options[@]}" --tsv "$work/single.tsv" \
  --summary "$work/single.summary.tsv" --svg "$work/single.svg" "$fasta" -- -LAPO30
shards=$(ls "$work/my results/tables/"*.summary.tsv | wc -l)
records=$(($(wc -l <"$work/single.summary.tsv") - 1))
cmp "$work/my results/table.tsv" "$work/single.tsv"
cmp "$work/my results/summary.tsv" "$work/single.summary.tsv"
cmp "$work/my results/curves.svg" "$work/single.svg"
for shard in $(seq -f %04g 0 $((shards - 1))); do
  test -f "$work/logs/sweep/$shard.log" || { echo "no log for shard $shard"; ls -R "$work/logs"; exit 1; }
done
test -s "$work/logs/merge.log" && test -s "$work/logs/plot.log" && test -s "$work/logs/split.log"
echo "workflow: $records records in $shards shards, merged table, summary and plot identical to one tolvane-sweep run; a log per job"

# Precision on demand: the same points as one tolvane-sweep --ci-width run.
run_workflow "$work/widthlog" $'outdir: width\nci_width: 0.3\nmin_runs: 10\nmax_runs: 40' ||
  { cat "$work/widthlog"; exit 1; }
"$build/tolvane-sweep" --quiet --conc 0,0.1,1 --block 5 --seed 77 --ci-width 0.3 --min-runs 10 \
  --max-runs 40 --tsv "$work/width.tsv" --summary "$work/width.summary.tsv" --svg "$work/width.svg" \
  "$fasta" -- -LAPO30
cmp "$work/width/table.tsv" "$work/width.tsv"
cmp "$work/width/summary.tsv" "$work/width.summary.tsv"
cmp "$work/width/curves.svg" "$work/width.svg"
echo "workflow: with ci_width, identical to one tolvane-sweep --ci-width run"

# Several amino acids: thrL (aa=THR,ILE), an untagged leader (it takes the
# grid's amino acids) and an aa=none one, over every combination of two lists,
# the same as one tolvane-sweep --grid run.
{ awk '/^>/ { keep = ($1 == ">thrL") } keep' "$src/examples/leaders.fa"
  printf '>untagged\n'; awk '/^>/ { keep = ($1 == ">thrL") } keep && !/^>/' "$src/examples/leaders.fa"
  printf '>flat aa=none\n'; awk '/^>/ { keep = ($1 == ">trpL") } keep && !/^>/' "$src/examples/leaders.fa"
} >"$work/thr ile.fa"
run_workflow "$work/gridlog" "$(printf '%s\n' "inputs: [\"$work/thr ile.fa\"]" 'outdir: grid' 'conc: ""' \
  'grid: {THR: "0,log:0.1:1:2", ILE: [0.5, 2]}')" || { cat "$work/gridlog"; exit 1; }
"$build/tolvane-sweep" --quiet --grid THR=0,log:0.1:1:2 --grid ILE=0.5,2 --runs 12 --block 5 --seed 77 \
  --tsv "$work/grid.tsv" --summary "$work/grid.summary.tsv" --svg "$work/grid.svg" \
  "$work/thr ile.fa" -- -LAPO30 2>/dev/null
head -1 "$work/grid.tsv" | grep -q $'\tconc_THR\tconc_ILE\t' || { head -1 "$work/grid.tsv"; exit 1; }
[ "$(ls "$work/grid/tables/"*.summary.tsv | wc -l)" -eq 2 ] || { ls "$work/grid/tables"; exit 1; }
cmp "$work/grid/table.tsv" "$work/grid.tsv"
cmp "$work/grid/summary.tsv" "$work/grid.summary.tsv"
cmp "$work/grid/curves.svg" "$work/grid.svg"
echo "workflow: with a grid of THR and ILE, identical to one tolvane-sweep --grid run"

# A failing job cleans up after itself, with its paths quoted: "my" stays.
if run_workflow "$work/faillog" $'outdir: "my results 2"\ntolvane_sweep: /bin/false'; then
  echo "the workflow succeeded with a failing program"; exit 1
fi
[ "$(cat "$work/my")" = keep ] || { echo "a failed job removed the file my"; exit 1; }
echo "workflow: a failed job under \"my results 2\" leaves the file \"my\" alone"

# The configuration is checked before any job: one line naming the key, no
# traceback, no output.
check_config() {  # check_config OVERRIDE EXPECTED
  if run_workflow "$work/conflog" $'outdir: conf\n'"$1"; then
    echo "the workflow accepted $1"; exit 1
  fi
  grep -qF -- "config: $2" "$work/conflog" || { echo "expected: config: $2"; cat "$work/conflog"; exit 1; }
  ! grep -q Traceback "$work/conflog" || { echo "a traceback for $1"; cat "$work/conflog"; exit 1; }
  [ ! -e "$work/conf" ] || { echo "$1 left output behind"; exit 1; }
}
check_config 'seed: -1' 'seed: -1 is out of range (0 to 18446744073709551615)'
check_config 'seed: 18446744073709551616' 'seed: 18446744073709551616 is out of range'
check_config 'runs: 3000000000' 'runs: 3000000000 is out of range (1 to 1000000000)'
check_config 'runs: 2.5' 'runs: 2.5 is not a whole number'
check_config 'threads: 0' 'threads: 0 is out of range (1 to 1024)'
check_config $'ci_width: 0.1\nmin_runs: 50\nmax_runs: 10' 'max_runs: 10 is below min_runs (50)'
check_config 'conc: ""' 'conc: the grid is empty'
check_config 'grid: {THR: "0,1"}' 'grid: give it instead of conc (set conc to "" to sweep the grid)'
check_config $'conc: ""\ngrid: {THR: "0,x"}' 'grid: THR: "x" is not a number'
check_config 'shard_size: 1.5' 'shard_size: 1.5 is not a whole number'
check_config $'min_runtime: 100\nmax_runtime: 60' 'min_runtime: 100 is above max_runtime (60)'
echo "workflow: configuration problems stop it before any job, each naming its key"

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

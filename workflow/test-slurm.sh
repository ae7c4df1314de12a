#!/usr/bin/env bash
# workflow/test-slurm.sh BUILD: the workflow on a real, one-node SLURM cluster.
#
# Starts munged, slurmctld and slurmd on this machine with a generated
# configuration (everything in a temporary folder, ports picked free, the
# controller on 127.0.0.1), then runs the workflow through
# workflow/profiles/slurm:
#   1. four shards as four batch jobs: the merged table, summary and plot are
#      byte-identical to one tolvane-sweep run;
#   2. one shard's job runs into its time limit and another is cancelled with
#      scancel: status.py reports both as failed, the workflow stops (it does
#      not hang) with an error naming each shard's output;
#   3. a rerun completes, byte-identical to one tolvane-sweep run.
# The daemons and any job left are stopped at the end, whatever happens.
# Needs root and `scripts/install-deps slurm`; BUILD is a build directory
# configured with -DTOLVANE_PYTHON=ON. Exits 77 (skipped) without root or
# SLURM, unless TOLVANE_REQUIRE_SLURM=1. Every wait is bounded.
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)

skip() {
  if [ "${TOLVANE_REQUIRE_SLURM:-0}" = 1 ]; then echo "slurm test: $1" >&2; exit 1; fi
  echo "slurm test skipped: $1"; exit 77
}
[ "$(id -u)" -eq 0 ] || skip "needs root (slurmd runs the jobs as root here)"
for tool in munged slurmctld slurmd sbatch scontrol squeue scancel sinfo snakemake; do
  command -v "$tool" >/dev/null || skip "$tool not found (scripts/install-deps slurm)"
done

work=$(mktemp -d /tmp/tolvane-slurm.XXXXXX)
chmod 755 "$work"
cluster=$work/cluster
mkdir -p "$cluster/run" "$cluster/log" "$cluster/state" "$cluster/spool" "$cluster/munge"
chmod 700 "$cluster/munge"
export SLURM_CONF=$cluster/slurm.conf
export PYTHONPATH="$build/python${PYTHONPATH:+:$PYTHONPATH}"

say() { echo "slurm test: $*"; }
# stop_pid PIDFILE: ends the daemon it names, within 15 s.
stop_pid() {
  local pid
  [ -s "$1" ] || return 0
  pid=$(cat "$1")
  kill "$pid" 2>/dev/null || return 0
  for _ in $(seq 1 30); do kill -0 "$pid" 2>/dev/null || return 0; sleep 0.5; done
  kill -9 "$pid" 2>/dev/null || true
}
cleanup() {
  local rc=$?
  if [ -s "$cluster/run/slurmctld.pid" ]; then
    timeout 20 scancel --full --quiet --user=root 2>/dev/null || true
    for _ in $(seq 1 20); do
      [ -z "$(timeout 10 squeue -h -o %i 2>/dev/null)" ] && break
      sleep 1
    done
  fi
  stop_pid "$cluster/run/slurmd.pid"
  stop_pid "$cluster/run/slurmctld.pid"
  stop_pid "$cluster/run/munged.pid"
  if [ $rc -ne 0 ]; then
    for log in "$cluster"/log/*.log; do echo "--- $log"; tail -n 30 "$log"; done
  fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 143' TERM INT HUP

# The cluster: a munge key of its own, ports nobody listens on.
dd if=/dev/urandom of="$cluster/munge/munge.key" bs=1024 count=1 status=none
chmod 600 "$cluster/munge/munge.key"
munged --force --socket="$cluster/run/munge.socket" --key-file="$cluster/munge/munge.key" \
  --log-file="$cluster/log/munged.log" --pid-file="$cluster/run/munged.pid" \
  --seed-file="$cluster/munge/seed"
read -r ctld_port slurmd_port < <(python3 -c '
import socket
ports = []
for _ in range(2):
    s = socket.socket(); s.bind(("127.0.0.1", 0)); ports.append(s)
print(*(s.getsockname()[1] for s in ports))')
host=$(hostname -s)
node=$(slurmd -C | head -n 1)      # NodeName=HOST CPUs=... RealMemory=...
cat >"$SLURM_CONF" <<CONF
ClusterName=tolvanetest
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$cluster/run/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$cluster/state
SlurmdSpoolDir=$cluster/spool
SlurmctldPidFile=$cluster/run/slurmctld.pid
SlurmdPidFile=$cluster/run/slurmd.pid
SlurmctldLogFile=$cluster/log/slurmctld.log
SlurmdLogFile=$cluster/log/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
SchedulerType=sched/backfill
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
ReturnToService=2
MinJobAge=3600
KillWait=2
OverTimeLimit=0
InactiveLimit=0
$node NodeAddr=127.0.0.1 State=UNKNOWN
PartitionName=test Nodes=$host Default=YES MaxTime=INFINITE State=UP
CONF
slurmctld -f "$SLURM_CONF"
slurmd -f "$SLURM_CONF"
for i in $(seq 1 60); do
  state=$(timeout 10 sinfo -h -o %T 2>/dev/null || true)
  [ "$state" = idle ] && break
  [ "$i" -lt 60 ] || { echo "the node is not idle after 60 s: ${state:-no answer}"; exit 1; }
  sleep 1
done
say "one-node cluster up ($(sinfo -h -o '%c CPUs, %m MB'), ports $ctld_port/$slurmd_port)"

# The workflow's configuration: four leaders, one a shard, so four jobs.
fasta=$src/examples/leaders.fa
sweep=$build/tolvane-sweep
options=(--conc 0,0.1,1 --runs 12 --seed 77)
wf=$work/wf
mkdir -p "$wf"
cat >"$wf/config.yaml" <<CONFIG
inputs: ["$fasta"]
conc: "0,0.1,1"
runs: 12
seed: 77
model: "-LAPO30"
shard_size: 1
threads: 2
min_runtime: 1
max_runtime: 1
outdir: results
tolvane_sweep: "$sweep"
CONFIG
"$sweep" --quiet "${options[@]}" --tsv "$work/single.tsv" --summary "$work/single.summary.tsv" \
  --svg "$work/single.svg" "$fasta" -- -LAPO30

# run_profile LOG OUTDIR PROGRAM: the workflow through the profile, at most 4
# jobs at once, within 8 minutes; its exit status.
run_profile() {
  local log=$1 rc=0
  printf 'outdir: %s\ntolvane_sweep: "%s"\n' "$2" "$3" >"$wf/override.yaml"
  timeout 480 snakemake --snakefile "$src/workflow/Snakefile" --directory "$wf" \
    --configfile "$wf/config.yaml" "$wf/override.yaml" --profile "$src/workflow/profiles/slurm" \
    --jobs 4 --latency-wait 10 --restart-times 0 >"$log" 2>&1 || rc=$?
  [ $rc -ne 124 ] || { cat "$log"; echo "the workflow did not end within 8 minutes"; exit 1; }
  return $rc
}
same_as_one_sweep() {  # same_as_one_sweep OUTDIR
  cmp "$wf/$1/table.tsv" "$work/single.tsv"
  cmp "$wf/$1/summary.tsv" "$work/single.summary.tsv"
  cmp "$wf/$1/curves.svg" "$work/single.svg"
}

# 1. Four batch jobs, merged as one sweep.
run_profile "$work/run1.log" results "$sweep" || { cat "$work/run1.log"; exit 1; }
same_as_one_sweep results
jobs=$(ls "$wf"/logs/slurm/sweep-*.out | wc -l)
[ "$jobs" -eq 4 ] || { echo "expected 4 batch jobs, found $jobs logs"; ls -R "$wf/logs"; exit 1; }
for shard in 0000 0001 0002 0003; do test -f "$wf/logs/sweep/$shard.log"; done
say "4 shards as 4 batch jobs: merged table, summary and plot identical to one tolvane-sweep run"

# 2. A job over its time limit (1 minute) and a job cancelled with scancel.
# The program stands in for tolvane-sweep: shard 0001 sleeps past its time
# limit, shard 0002 sleeps until cancelled, the others (and both, once
# $work/mended exists) run tolvane-sweep.
cat >"$work/stand-in" <<STANDIN
#!/bin/sh
if [ ! -e "$work/mended" ]; then
  case "\$*" in
    *shards/0001.fa*) echo "\$SLURM_JOB_ID" >"$work/timeout.job"; exec sleep 3600 ;;
    *shards/0002.fa*) echo "\$SLURM_JOB_ID" >"$work/cancel.job"; exec sleep 3600 ;;
  esac
fi
exec "$sweep" "\$@"
STANDIN
chmod +x "$work/stand-in"
(
  for _ in $(seq 1 240); do
    if [ -s "$work/cancel.job" ]; then scancel "$(cat "$work/cancel.job")"; exit 0; fi
    sleep 1
  done
) &
canceller=$!
started=$SECONDS
if run_profile "$work/run2.log" results-2 "$work/stand-in"; then
  cat "$work/run2.log"; echo "the workflow succeeded with a timed-out and a cancelled job"; exit 1
fi
wait $canceller || true
for shard in 0001 0002; do
  grep -q "results-2/tables/$shard.tsv" "$work/run2.log" || {
    cat "$work/run2.log"; echo "the workflow's error does not name shard $shard"; exit 1; }
done
grep -q "Error in rule sweep" "$work/run2.log" || { cat "$work/run2.log"; exit 1; }
job_state() { scontrol show job -o "$1" | grep -o 'JobState=[A-Z_]*' | cut -d= -f2; }
[ "$(job_state "$(cat "$work/timeout.job")")" = TIMEOUT ] || {
  echo "shard 0001's job ended $(job_state "$(cat "$work/timeout.job")"), not TIMEOUT"; exit 1; }
[ "$(job_state "$(cat "$work/cancel.job")")" = CANCELLED ] || {
  echo "shard 0002's job ended $(job_state "$(cat "$work/cancel.job")"), not CANCELLED"; exit 1; }
[ ! -e "$wf/results-2/table.tsv" ] || { echo "a merged table despite failed shards"; exit 1; }
test -f "$wf/results-2/tables/0000.tsv" && test -f "$wf/results-2/tables/0003.tsv"
say "a job over its time limit (TIMEOUT) and a cancelled job (CANCELLED) stop the workflow" \
  "in $((SECONDS - started)) s, naming their shards"

# 3. The rerun does what is missing and completes.
touch "$work/mended"
run_profile "$work/run3.log" results-2 "$work/stand-in" || { cat "$work/run3.log"; exit 1; }
same_as_one_sweep results-2
say "the rerun completes: merged outputs identical to one tolvane-sweep run"

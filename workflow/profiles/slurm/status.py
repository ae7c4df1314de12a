#!/usr/bin/env python3
"""status.py JOBID: the state of a SLURM batch job for Snakemake's
--cluster-status: prints "running", "success" or "failed".

It asks sacct first (sites with accounting), then scontrol (the controller
keeps finished jobs for MinJobAge seconds), then squeue. A job that ended in
any state but COMPLETED (cancelled with scancel, over its time limit, out of
memory, on a failed node, ...) is "failed", so the workflow stops naming its
output instead of waiting for files that will never come. A job none of them
knows is "failed" too; while the controller cannot be reached the job is
"running" (the next check asks again)."""
import subprocess
import sys

RUNNING = {"PENDING", "CONFIGURING", "RUNNING", "COMPLETING", "REQUEUED", "REQUEUE_FED",
           "REQUEUE_HOLD", "RESIZING", "SUSPENDED", "STAGE_OUT", "SIGNALING"}


def ask(command):
    """The command's standard output, or None when it fails or takes too long."""
    try:
        done = subprocess.run(command, capture_output=True, text=True, timeout=30)
    except (OSError, subprocess.TimeoutExpired):
        return None, "no answer"
    if done.returncode != 0:
        return None, done.stderr.strip()
    return done.stdout.strip(), ""


def state(jobid):
    """The job's SLURM state ("" for a job SLURM does not know, None when no
    command answered)."""
    out, _ = ask(["sacct", "-j", jobid, "-X", "-n", "-P", "-o", "State"])
    if out:
        return out.splitlines()[0].split()[0]          # "CANCELLED by 0" -> CANCELLED
    out, err = ask(["scontrol", "show", "job", "-o", jobid])
    if out:
        for field in out.split():
            if field.startswith("JobState="):
                return field[len("JobState="):]
    if "Invalid job id" in err:
        return ""
    out, err = ask(["squeue", "-h", "-j", jobid, "-o", "%T"])
    if out:
        return out.splitlines()[0]
    if out == "" or "Invalid job id" in err:
        return ""
    return None


def main(argv):
    if len(argv) != 2:
        sys.exit("usage: status.py JOBID")
    jobid = argv[1].split(";")[0].strip()      # sbatch --parsable: JOBID[;CLUSTER]
    s = state(jobid)
    if s is None:
        print(f"status.py: SLURM did not answer about job {jobid}; asking again later",
              file=sys.stderr)
        print("running")
    elif s in RUNNING:
        print("running")
    elif s == "COMPLETED":
        print("success")
    else:
        print(f"status.py: job {jobid} ended {s or 'unknown to SLURM'}", file=sys.stderr)
        print("failed")


if __name__ == "__main__":
    main(sys.argv)

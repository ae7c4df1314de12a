"""The SLURM profile's status script against stand-ins for sacct, scontrol
and squeue: each answer, or the lack of one, maps to running, success or
failed."""
import os
import pathlib
import subprocess
import sys

import pytest

STATUS = pathlib.Path(__file__).resolve().parents[1] / "profiles" / "slurm" / "status.py"


def stand_in(folder, name, status, out="", err=""):
    path = folder / name
    path.write_text(f"#!/bin/sh\nprintf '%s' '{out}'\nprintf '%s' '{err}' >&2\nexit {status}\n")
    path.chmod(0o755)


NO_ACCOUNTING = (1, "", "Slurm accounting storage is disabled")
UNKNOWN = (1, "", "slurm_load_jobs error: Invalid job id specified")
DOWN = (1, "", "slurm_load_jobs error: Unable to contact slurm controller")


@pytest.mark.parametrize("sacct, scontrol, squeue, expected", [
    ((0, "COMPLETED\n"), None, None, "success"),
    ((0, "RUNNING\n"), None, None, "running"),
    ((0, "PENDING\n"), None, None, "running"),
    ((0, "CANCELLED by 0\n"), None, None, "failed"),
    ((0, "TIMEOUT\n"), None, None, "failed"),
    ((0, "OUT_OF_MEMORY\n"), None, None, "failed"),
    ((0, "NODE_FAIL\n"), None, None, "failed"),
    # no accounting: the controller's record of the job
    (NO_ACCOUNTING, (0, "JobId=7 JobName=x JobState=TIMEOUT Reason=TimeLimit"), None, "failed"),
    (NO_ACCOUNTING, (0, "JobId=7 JobName=x JobState=COMPLETED Reason=None"), None, "success"),
    (NO_ACCOUNTING, (0, "JobId=7 JobName=x JobState=COMPLETING Reason=None"), None, "running"),
    # a job SLURM does not know has failed; no answer at all: ask again later
    (NO_ACCOUNTING, UNKNOWN, UNKNOWN, "failed"),
    (NO_ACCOUNTING, DOWN, DOWN, "running"),
    # accounting not yet holding a job just submitted
    ((0, ""), (0, "JobId=7 JobState=PENDING"), None, "running"),
])
def test_each_answer_maps_to_a_state(tmp_path, sacct, scontrol, squeue, expected):
    for name, answer in (("sacct", sacct), ("scontrol", scontrol), ("squeue", squeue)):
        stand_in(tmp_path, name, *(answer or (1, "", f"{name} should not be asked")))
    env = dict(os.environ, PATH=f"{tmp_path}:/usr/bin:/bin")
    done = subprocess.run([sys.executable, str(STATUS), "7;cluster"], env=env,
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    assert done.stdout == expected + "\n"

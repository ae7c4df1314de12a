"""The workflow's configuration checks and its time limit per shard."""
import os
import sys

import pytest

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "scripts"))
import shards  # noqa: E402

GOOD = dict(inputs=["x.fa"], conc="0,0.1,1", runs=1000, block=0, seed=2024, aa="", model="",
            shard_size=20, threads=4, seconds_per_run=1.2, runtime_margin=3, min_runtime=10,
            max_runtime=2880, outdir="results", tolvane_sweep="tolvane-sweep")


def test_a_good_configuration_has_no_problem():
    assert shards.check_config(GOOD) == []
    assert shards.check_config(dict(GOOD, conc=[0, 0.5], inputs="x.fa", seed=2**64 - 1)) == []


@pytest.mark.parametrize("change, problem", [
    (dict(seed=-1), "seed: -1 is out of range (0 to 18446744073709551615)"),
    (dict(seed="2024"), "seed: '2024' is not a whole number (0 to 18446744073709551615)"),
    (dict(runs=3000000000), "runs: 3000000000 is out of range (1 to 1000000000)"),
    (dict(runs=0), "runs: 0 is out of range (1 to 1000000000)"),
    (dict(runs=True), "runs: True is not a whole number (1 to 1000000000)"),
    (dict(block=10**7), "block: 10000000 is out of range (0 to 1000000)"),
    (dict(threads=0), "threads: 0 is out of range (1 to 1024)"),
    (dict(shard_size=1.5), "shard_size: 1.5 is not a whole number (1 to 1000000000)"),
    (dict(ci_width=1), "ci_width: 1 is not a width between 0 and 1 (0: off)"),
    (dict(ci_width="0.1"), "ci_width: '0.1' is not a width between 0 and 1 (0: off)"),
    (dict(ci_width=0.1, min_runs=50, max_runs=10), "max_runs: 10 is below min_runs (50)"),
    (dict(ci_width=0.1, min_runs=0), "min_runs: 0 is out of range (1 to 1000000000)"),
    (dict(conc=""), 'conc: the grid is empty (give concentrations, e.g. "0,0.1,1")'),
    (dict(conc=[]), 'conc: the grid is empty (give concentrations, e.g. "0,0.1,1")'),
    (dict(conc="0,x"), 'conc: "x" is not a number'),
    (dict(grid={"THR": "0,1"}), 'grid: give it instead of conc (set conc to "" to sweep the grid)'),
    (dict(conc="", grid=["THR"]), "grid: give a mapping of amino acid -> concentrations, "
                                  'e.g. {THR: "0,0.1,1", ILE: "0.5,2"}'),
    (dict(conc="", grid={"THR": "0,1", "ILE=2 --grid VAL": "1"}),
     "grid: 'ILE=2 --grid VAL' is not an amino acid's name (e.g. THR)"),
    (dict(conc="", grid={"THR": "0,1", 3: "1"}), "grid: 3 is not an amino acid's name (e.g. THR)"),
    (dict(conc="", grid={"THR": "0,1", "thr": "1"}), "grid: THR is given twice"),
    (dict(conc="", grid={"THR": "0,1", "ILE": ""}),
     'grid: ILE: the grid is empty (give concentrations, e.g. "0,0.1,1")'),
    (dict(conc="", grid={"THR": [], "ILE": "1"}),
     'grid: THR: the grid is empty (give concentrations, e.g. "0,0.1,1")'),
    (dict(conc=None, grid={"THR": "0,x"}), 'grid: THR: "x" is not a number'),
    (dict(conc="", grid={"THR": "1", "ILE": "1", "VAL": "1", "LEU": "1"}),
     "grid: at most three amino acids (tolvane's -D, -D2, -D3)"),
    (dict(inputs=[]), "inputs: give a list of one or more FASTA files"),
    (dict(outdir=""), "outdir: give a non-empty path"),
    (dict(min_runtime=0), "min_runtime: 0 is not a positive number"),
    (dict(min_runtime=100, max_runtime=60), "min_runtime: 100 is above max_runtime (60)"),
])
def test_each_problem_is_one_line_naming_its_key(change, problem):
    assert shards.check_config(dict(GOOD, **change)) == [problem]


def test_a_grid_of_several_amino_acids_replaces_conc():
    for conc in ("", None, []):
        several = dict(GOOD, conc=conc, grid={"THR": "0,log:0.1:1:2", "ILE": [0.5, 2]})
        assert shards.check_config(several) == []
        assert shards.grids(several) == [("THR", "0,log:0.1:1:2"), ("ILE", "0.5,2")]
        assert shards.grid_text(several) == ""
        assert shards.points(several) == 6
    for off in ({}, None):
        assert shards.check_config(dict(GOOD, grid=off)) == []
        assert shards.grids(dict(GOOD, grid=off)) == []
        assert shards.points(dict(GOOD, grid=off)) == 3
    assert shards.points(dict(GOOD, conc=[0, 0.5])) == 2


def test_a_width_rule_needs_no_runs_and_bounds_the_time_by_max_runs():
    assert shards.check_config(dict(GOOD, ci_width=0.02, min_runs=100, max_runs=5000)) == []
    assert shards.check_config(dict(GOOD, min_runs=0)) == []    # unused without ci_width
    assert shards.most_runs(dict(GOOD, ci_width=0.02, max_runs=5000)) == 5000
    assert shards.most_runs(GOOD) == 1000


def test_every_problem_is_reported_at_once():
    problems = shards.check_config(dict(GOOD, seed=-1, threads=0, conc=""))
    assert [p.split(":")[0] for p in problems] == ["seed", "threads", "conc"]


LIMITS = dict(seconds_per_run=1.2, runtime_margin=3, min_runtime=1, max_runtime=600)


@pytest.mark.parametrize("lengths, points, runs, threads, attempt, minutes", [
    ([299], 1, 100, 1, 1, 6),           # 100 runs x 1.2 s x 3 = 6 minutes
    ([299], 1, 100, 4, 1, 2),           # over 4 threads: 1.5, rounded up
    ([299, 299], 2, 100, 1, 1, 24),     # the shard's leaders and points add up
    ([299], 1, 100, 1, 2, 12),          # a restarted job gets twice as long
    ([150], 1, 6000, 1, 1, 6),          # half the length costs about 1/64
    ([50] * 20, 10, 1000, 4, 1, 1),     # short leaders: the floor
    ([299] * 20, 10, 10000, 1, 1, 600),  # the cap
])
def test_time_limit_follows_the_shards_leaders(lengths, points, runs, threads, attempt, minutes):
    assert shards.runtime_minutes(lengths, points, runs, threads, LIMITS, attempt) == minutes

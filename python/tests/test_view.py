"""tolvane.trajectory and tolvane.view: the same run as tolvane's, the same
page and table as tolvane-view's."""
import os
import subprocess

import pytest

import tolvane
from conftest import leader_letters


def _view_bin():
    if "TOLVANE_VIEW_BINARY" in os.environ:
        return os.environ["TOLVANE_VIEW_BINARY"]
    build = os.environ.get("TOLVANE_BUILD")
    if build:
        return os.path.join(build, "tolvane-view")
    pytest.skip("set TOLVANE_VIEW_BINARY or TOLVANE_BUILD")


@pytest.mark.parametrize("leader, kwargs, args", [
    ("trpL", dict(seed=7), ["--seed", "7"]),
    ("trpL", dict(seed=5, conc=0.05, options="-KN1"),
     ["--seed", "5", "--conc", "0.05", "--", "-KN1"]),
    ("thrL", dict(seed=5, conc={"THR": 0.1, "ILE": 2}), ["--seed", "5", "--aa", "THR:0.1,ILE:2"]),
    ("thrL", dict(seed=3, aa="none"), ["--seed", "3", "--aa", "none"]),
])
def test_trajectory_and_view_equal_tolvane_view(tmp_path, leader, kwargs, args):
    trpl = leader_letters(leader)
    seq = tmp_path / "leader.seq"
    seq.write_text(trpl + "\n")
    subprocess.run([_view_bin(), str(seq), "-o", str(tmp_path / "cli.html"), "--tsv",
                    str(tmp_path / "cli.tsv")] + args, check=True)
    cli = (tmp_path / "cli.tsv").read_text().splitlines()
    rows = tolvane.trajectory(trpl, frame=False, **kwargs)
    assert len(rows) == len(cli) - 1
    assert cli[0].split("\t") == tolvane.TRAJECTORY_COLUMNS
    for row, line in zip(rows, cli[1:]):
        cells = line.split("\t")
        assert [str(row[0])] + [row[2]] + [str(v) for v in row[3:7]] == \
            [cells[0], cells[2], cells[3], cells[4], cells[5], cells[6]]
        assert f"{row[7]:.3f}" == cells[7] and f"{row[8]:.4f}" == cells[8]
    # The page differs from the program's only in the file it names.
    tolvane.view(trpl, tmp_path / "py.html", tsv=tmp_path / "py.tsv", **kwargs)
    assert (tmp_path / "py.tsv").read_text() == (tmp_path / "cli.tsv").read_text()
    page = (tmp_path / "py.html").read_text()
    assert page.replace("leader.seq", "X") == \
        (tmp_path / "cli.html").read_text().replace(str(seq), "X")


def test_trajectory_frame_and_point_view(tmp_path, trpl):
    pandas = pytest.importorskip("pandas")
    frame = tolvane.trajectory(trpl, seed=7)
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == tolvane.TRAJECTORY_COLUMNS
    assert frame["kind"].iloc[-1] == "terminate"
    assert frame["event"].iloc[-1] == len(frame)
    tolvane.view(trpl, tmp_path / "point.html", conc=0.1, runs=20, replay=2,
                 tsv=tmp_path / "occ.tsv")
    assert "id=\"share\">" in (tmp_path / "point.html").read_text()
    assert (tmp_path / "occ.tsv").read_text().startswith("helix\ta\tb\tc\td\tposition")


@pytest.mark.parametrize("kwargs, error, message", [
    (dict(seed=0), ValueError, "seed must be 1..2147483647"),
    (dict(options="-Z5"), ValueError, "-Z is set by --runs"),
    (dict(conc="x"), ValueError, "could not convert"),
])
def test_trajectory_refuses_bad_arguments(trpl, kwargs, error, message):
    with pytest.raises(error, match=message):
        tolvane.trajectory(trpl, **kwargs)

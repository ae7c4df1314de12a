"""Where the tests find the programs and the shipped examples: TOLVANE_BINARY,
TOLVANE_SWEEP_BINARY and TOLVANE_SOURCE_DIR (set by the CMake test), or a build
directory given as TOLVANE_BUILD."""
import os
import pathlib

import pytest

SOURCE = pathlib.Path(os.environ.get("TOLVANE_SOURCE_DIR",
                                     pathlib.Path(__file__).resolve().parents[2]))


def _program(variable, name):
    if variable in os.environ:
        return os.environ[variable]
    build = os.environ.get("TOLVANE_BUILD")
    if build:
        return str(pathlib.Path(build) / name)
    pytest.skip(f"set {variable} or TOLVANE_BUILD")


@pytest.fixture(scope="session")
def tolvane_bin():
    return _program("TOLVANE_BINARY", "tolvane")


@pytest.fixture(scope="session")
def sweep_bin():
    return _program("TOLVANE_SWEEP_BINARY", "tolvane-sweep")


def leader_letters(name):
    """The letters of examples/trpL.seq or of a leader of tests/regress/leaders."""
    folder = SOURCE / "examples" if name == "trpL" else SOURCE / "tests" / "regress" / "leaders"
    return (folder / f"{name}.seq").read_text().splitlines()[0].strip()


@pytest.fixture(scope="session")
def trpl():
    return leader_letters("trpL")


@pytest.fixture
def leaders(tmp_path):
    """Four E. coli leaders as FASTA, with their amino-acid tags."""
    regress = SOURCE / "tests" / "regress" / "leaders"
    files = [("hisL aa=HIS", regress / "hisL.seq"), ("pheL aa=PHE", regress / "pheL.seq"),
             ("thrL aa=THR,ILE", regress / "thrL.seq"), ("trpL", SOURCE / "examples" / "trpL.seq")]
    path = tmp_path / "leaders.fa"
    with open(path, "w") as f:
        for header, letters in files:
            f.write(f">{header}\n{letters.read_text().splitlines()[0]}\n")
    return path

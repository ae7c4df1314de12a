"""The Python module against the programs: the same seed gives the same
counts, runs and tables; bad input gives the programs' messages."""
import re
import subprocess
import threading
import time

import pytest

import tolvane
from conftest import leader_letters


def tolvane_run(binary, tmp_path, letters, args):
    """tolvane's summary counts and per-run fields for a sequence."""
    seq = tmp_path / "in.seq"
    seq.write_text(letters + "\n")
    out = subprocess.run([binary, *args, str(seq), str(tmp_path / "in.out")],
                         capture_output=True, text=True, check=True).stdout
    summary = re.search(r"^P\(termination\)=(\S+) \(Y=(\d+) N=(\d+) O=(\d+) I=(\d+) "
                        r"R=(\d+) S=(\d+) X=(\d+)\)", out, re.M)
    runs = re.findall(r"^ *\d+: +(Terminated|Anti-terminated) x= *(\d+)\((.)\) y= *(\d+): *(\d+) "
                      r"iter \(ov(\d+) kn(\d+)\)", out, re.M)
    return summary.groups(), runs


@pytest.mark.parametrize("leader, kwargs, args", [
    ("trpL", dict(runs=100, seed=2024), ["-Z100", "-SV2024"]),
    ("trpL", dict(runs=30, seed=7, conc=0.1, options="-LAPO30 -lari12"),
     ["-LAPO30", "-lari12", "-C0.1", "-Z30", "-SV7"]),
    ("trpL", dict(runs=20, seed=11, conc=0, options=["-N3", "-E0"]),
     ["-N3", "-E0", "-C0", "-Z20", "-SV11"]),
    ("trpL", dict(runs=10, seed=5, aa="trp,thr", conc=2),
     ["-DTRP", "-D2THR", "-C2", "-Z10", "-SV5"]),
    # each amino acid its own concentration, in the dict's order or in aa's
    ("thrL", dict(runs=40, seed=3, conc={"THR": 0.1, "ILE": 2}),
     ["-DTHR:0.1", "-D2ILE:2", "-Z40", "-SV3"]),
    ("thrL", dict(runs=40, seed=3, aa="ile,thr", conc={"thr": 0.1, "ILE": 2}, options="-KN1"),
     ["-KN1", "-DILE:2", "-D2THR:0.1", "-Z40", "-SV3"]),
    ("thrL", dict(runs=40, seed=3, aa="THR,ILE:2", conc=0.1),
     ["-DTHR", "-D2ILE:2", "-C0.1", "-Z40", "-SV3"]),
    # leaders without an amino acid, as tolvane's -DNONE
    ("thrL", dict(runs=20, seed=9, aa="NONE"), ["-DNONE", "-Z20", "-SV9"]),
    ("trpL", dict(runs=20, seed=9, aa="none,TRP", conc=0.05),
     ["-DNONE", "-D2TRP", "-C0.05", "-Z20", "-SV9"]),
    ("trpL", dict(runs=20, seed=9, aa=["TRP", "NONE"], conc={"TRP": 0.05}),
     ["-DTRP:0.05", "-D2NONE", "-Z20", "-SV9"]),
])
def test_simulate_equals_tolvane(tolvane_bin, tmp_path, leader, kwargs, args):
    letters = leader_letters(leader)
    r = tolvane.simulate(letters, **kwargs)
    (p, Y, N, O, I, R, S, X), runs = tolvane_run(tolvane_bin, tmp_path, letters, args)
    assert (r.terminated, r.antiterminated, r.overruns, r.iterations) == \
        (int(Y), int(N), int(O), int(I))
    assert (r.stall_regulating, r.stall_stop, r.stall_other) == (int(R), int(S), int(X))
    assert f"{r.p_term:5.3f}" == p
    assert str(r).startswith(f"P(termination)={p} (Y={Y} N={N} O={O} I={I} R={R} S={S} X={X})")
    assert r.seed == kwargs["seed"] and len(r) == len(r.runs) == kwargs["runs"]
    mine = [("Terminated" if k.terminated else "Anti-terminated", str(k.x), k.mark, str(k.y),
             str(k.iterations), str(k.overruns), str(k.knots)) for k in r.runs]
    assert mine == runs
    for k in r.runs:
        assert len(k.structure) == len(letters) and set(k.structure) <= set(".()[]")
        assert k.outcome == ("T" if k.terminated else "A")
    assert r.ci_low <= r.p_term <= r.ci_high and r.ci_low < r.ci_high


@pytest.mark.parametrize("kwargs, aa, conc, model", [
    (dict(aa="THR"), ["THR"], 0.5, ""),
    (dict(aa="thr,ile", conc=0.1, options="/lapo30 -kn1"), ["THR", "ILE"], 0.1, "-LAPO30 -KN1"),
    (dict(conc={"ile": 2, "THR": 0.1}), ["ILE", "THR"], {"ILE": 2.0, "THR": 0.1}, ""),
    (dict(aa="NONE,THR,NONE", conc={"THR": 0}), ["THR"], {"THR": 0.0}, ""),
    (dict(aa="none"), [], 0.5, ""),
    (dict(aa="THR,ILE:2", conc=0.1), ["THR", "ILE"], {"THR": 0.1, "ILE": 2.0}, ""),
])
def test_simulation_records_what_it_ran(kwargs, aa, conc, model):
    r = tolvane.simulate(leader_letters("thrL"), runs=2, seed=1, **kwargs)
    assert (r.aa, r.conc, r.model, r.version) == (aa, conc, model, tolvane.__version__)


def test_simulate_warns_as_the_programs(tolvane_bin, tmp_path, trpl):
    # tolvane's warning for a peptide without a stop codon, tolvane-sweep's for
    # one without a codon of its amino acids; none for trpL
    short = "augcggcuaaagccgcaaagcccgccuaaugagcgggcuuuuuuuu"
    seq = tmp_path / "short.seq"
    seq.write_text(short + "\n")
    err = subprocess.run([tolvane_bin, "-Z1", "-SV1", "-DALA", str(seq), str(tmp_path / "o")],
                         capture_output=True, text=True, check=True).stderr
    with pytest.warns(UserWarning) as caught:
        tolvane.simulate(short, aa="ALA", runs=1, seed=1)
    assert [f"warning: {seq}: {w.message}\n" for w in caught] == [err]
    with pytest.warns(UserWarning, match="^the leader peptide has no codon of TRP or HIS before "
                                         "its stop codon: the ribosome cannot stall there$"):
        tolvane.simulate(leader_letters("thrL"), aa="TRP,HIS", runs=1, seed=1)
    import warnings
    with warnings.catch_warnings():
        warnings.simplefilter("error")
        tolvane.simulate(trpl, runs=1, seed=1)
        tolvane.simulate(leader_letters("thrL"), aa="NONE", runs=1, seed=1)


def test_own_concentrations_equal_the_plain_one_where_they_agree():
    # -DTHR:0.1 -D2ILE:0.1 moves every codon as -DTHR -D2ILE -C0.1
    letters = leader_letters("thrL")
    own = tolvane.simulate(letters, conc={"THR": 0.1, "ILE": 0.1}, runs=30, seed=4)
    plain = tolvane.simulate(letters, aa="THR,ILE", conc=0.1, runs=30, seed=4)
    assert str(own) == str(plain)
    assert [k.structure for k in own.runs] == [k.structure for k in plain.runs]


def test_wilson_interval_of_a_known_count(trpl):
    # 61 of 100: centre (0.61 + 1.96²/200) / (1 + 1.96²/100) = 0.60594, half-width
    # 1.96 · sqrt(0.61 · 0.39 / 100 + 1.96²/40000) / 1.038416 = 0.09391.
    r = tolvane.simulate(trpl, runs=100, seed=2024)
    assert r.terminated == 61
    assert (round(r.ci_low, 4), round(r.ci_high, 4)) == (0.5120, 0.6998)


@pytest.mark.parametrize("kwargs, message", [
    (dict(sequence="acgxacgt"), "Invalid nucleotide 'x' at position 4"),
    (dict(sequence="a" * 300), "Too long input sequence"),
    (dict(sequence="aaaaaaaaaa"), "No helices found"),
    (dict(options="-Q-1"), "1 error(s) in command arguments (-Q-1)"),
    (dict(options="-N4 -T99"), "2 error(s) in command arguments (-N4 -T99)"),
    (dict(conc=-1), "1 error(s) in command arguments (-C-1.0)"),
    (dict(options="-Z5"), "-Z is set by simulate's runs= argument"),
    (dict(options="-sv5"), "-SV is set by simulate's seed= argument"),
    (dict(options="-DHIS"), "-D, -D2 and -D3 are set by simulate's aa= argument"),
    (dict(options="-J3"), "equilibrium mode"),
    (dict(options="-OH43"), "HTML trajectory"),
    (dict(options="x.seq"), "only tolvane's model options go there"),
    (dict(aa="XYZ"), "1 error(s) in command arguments (-DXYZ)"),
    (dict(runs=0), "runs must be at least 1"),
    (dict(conc={"THR": -1, "ILE": 2}), "1 error(s) in command arguments (-DTHR:-1.0)"),
    (dict(conc={"TRP": 0}, options="-CZ0"), "1 error(s) in command arguments (-DTRP:0.0)"),
    (dict(conc={"XYZ": 1}), "1 error(s) in command arguments (-DXYZ)"),
    (dict(conc={"NONE": 1}), "conc: NONE takes no concentration"),
    (dict(conc={}), "conc: the dict names no amino acid"),
    (dict(conc={"thr": 1, "THR": 2}), "conc: THR is given twice"),
    (dict(conc={"THR": float("inf")}), "not a finite number: inf"),
    (dict(aa="THR", conc={"THR": 1, "ILE": 2}), "conc: ILE is not one of aa's amino acids (THR)"),
    (dict(aa="THR,ILE", conc={"THR": 1}), "conc: no concentration for ILE"),
    (dict(aa="TRP,HIS,PHE,THR"), "at most three amino acids"),
    (dict(aa="TRP,HIS:1x"), "aa: HIS:1X: the concentration after the colon is not a number"),
    (dict(aa="NONE:1"), "aa: NONE takes no concentration"),
    (dict(aa="TRP:-1"), "1 error(s) in command arguments (-DTRP:-1.0)"),
    (dict(aa="TRP,HIS:1", conc={"TRP": 1, "HIS": 1}), "aa: HIS:1 gives a concentration"),
])
@pytest.mark.filterwarnings("ignore:the leader peptide")
def test_simulate_bad_input_raises_the_programs_message(trpl, kwargs, message):
    kwargs.setdefault("sequence", trpl)
    with pytest.raises(ValueError) as e:
        tolvane.simulate(runs=kwargs.pop("runs", 5), **kwargs)
    assert message in str(e.value)


def test_an_internal_error_of_the_engine_raises(trpl):
    # A plus-neighbour list of three forces the engine's error: tolvane's
    # console line, as a RuntimeError rather than a result.
    from tolvane import _tolvane
    with pytest.raises(RuntimeError) as e:
        _tolvane.simulate(trpl, [], ["TRP"], [], 0.5, 3, 7, maxplus=3)
    assert str(e.value) == "Error -2 in NEIGHBORHOOD [7]"
    assert _tolvane.simulate(trpl, [], ["TRP"], [], 0.5, 3, 7).terminated >= 0


def test_simulations_release_the_interpreter_lock(trpl):
    # While one thread simulates, another keeps running Python code: the
    # longest pause of a busy loop stays far below the simulation's length.
    done = threading.Event()
    spent = []

    def work():
        t = time.perf_counter()
        tolvane.simulate(trpl, runs=1500, seed=1)
        spent.append(time.perf_counter() - t)
        done.set()

    worker = threading.Thread(target=work)
    last, longest = time.perf_counter(), 0.0
    worker.start()
    while not done.is_set():
        now = time.perf_counter()
        longest, last = max(longest, now - last), now
    worker.join()
    assert spent[0] > 0.2, "the simulation is too short to tell"
    assert longest < spent[0] / 3


def test_simulations_side_by_side_equal_one_by_one(trpl):
    from concurrent.futures import ThreadPoolExecutor
    seeds = [3, 4, 5, 6]
    alone = [tolvane.simulate(trpl, runs=40, seed=s) for s in seeds]
    with ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda s: tolvane.simulate(trpl, runs=40, seed=s), seeds))
    assert [str(r) for r in together] == [str(r) for r in alone]
    assert [[k.structure for k in r.runs] for r in together] == \
        [[k.structure for k in r.runs] for r in alone]


def sweep_cli(binary, tmp_path, fasta, args):
    tsv, svg = tmp_path / "cli.tsv", tmp_path / "cli.svg"
    subprocess.run([binary, "--quiet", "--tsv", str(tsv), "--svg", str(svg), str(fasta), *args],
                   check=True)
    return tsv, svg.read_text()


def formatted(row):
    """A row of sweep() printed as tolvane-sweep prints it."""
    cells = []
    for k, v in row.items():
        if k in ("p_term", "ci_low", "ci_high"):
            cells.append(f"{v:.4f}")
        elif k == "mean_iterations":
            cells.append(f"{v:.2f}")
        elif k in ("conc", "conc0") or k.startswith("conc_"):
            cells.append(tolvane._tolvane.decimal(v))
        elif isinstance(v, list):
            cells.append(",".join(map(str, v)))
        else:
            cells.append(str(v))
    return "\t".join(cells)


@pytest.mark.parametrize("kwargs, args", [
    (dict(conc=[0, 0.1, 1], runs=30, threads=1), ["--conc", "0,0.1,1", "--runs", "30"]),
    (dict(conc="0,log:0.05:5:3", runs=20, block=7, seed=99, threads=3, options="-LAPO30"),
     ["--conc", "0,log:0.05:5:3", "--runs", "20", "--block", "7", "--seed", "99", "--",
      "-LAPO30"]),
    (dict(conc=[0.2, 2], runs=10, common_seed=True, aa="TRP"),
     ["--conc", "0.2,2", "--runs", "10", "--common-seed", "--aa", "TRP"]),
])
def test_sweep_rows_equal_tolvane_sweep(sweep_bin, tmp_path, leaders, kwargs, args):
    rows = tolvane.sweep(str(leaders), frame=False, **kwargs)
    tsv, svg = sweep_cli(sweep_bin, tmp_path, leaders, args)
    lines = tsv.read_text().splitlines()
    assert lines[0].split("\t") == list(rows[0].keys())
    assert [formatted(r) for r in rows] == lines[1:]
    assert tolvane.plot_svg(rows) == svg
    assert tolvane.plot_svg(tolvane.read_table(tsv, frame=False)) == svg


@pytest.fixture
def thr_leaders(tmp_path):
    """thrL tagged THR,ILE and ILE,THR with VAL held at 1, a leader without an amino
    acid, and untagged trpL: leaders a Thr x Ile grid can run."""
    thrl, trpl = leader_letters("thrL"), leader_letters("trpL")
    path = tmp_path / "thr.fa"
    path.write_text(f">thrL aa=THR,ILE\n{thrl}\n>thrLv aa=ILE,THR,VAL:1\n{thrl}\n"
                    f">pyr aa=none\n{thrl}\n>trpL\n{trpl}\n")
    return path


@pytest.mark.parametrize("kwargs, args", [
    (dict(grid={"THR": [0.1, 1], "ILE": "0.5,2"}, runs=5),
     ["--grid", "THR=0.1,1", "--grid", "ILE=0.5,2", "--runs", "5"]),
    (dict(grid=[("ile", [0, 0.3]), ("thr", "log:0.1:1:2")], runs=4, threads=2, seed=7,
          options="-KN1"),
     ["--grid", "ile=0,0.3", "--grid", "thr=log:0.1:1:2", "--runs", "4", "--seed", "7", "--",
      "-KN1"]),
    (dict(grid={"THR": [0.1, 1]}, runs=3), ["--grid", "THR=0.1,1", "--runs", "3"]),
])
@pytest.mark.filterwarnings("ignore:leader pyr")
def test_grid_sweep_equals_tolvane_sweep(sweep_bin, tmp_path, thr_leaders, kwargs, args):
    # the rows, the summary (one row per curve) and the family plot of --grid
    rows = tolvane.sweep(str(thr_leaders), frame=False, **kwargs)
    tsv, svg = sweep_cli(sweep_bin, tmp_path, thr_leaders,
                         ["--summary", str(tmp_path / "s.tsv"), *args])
    lines = tsv.read_text().splitlines()
    assert lines[0].split("\t") == list(rows[0].keys())
    assert [formatted(r) for r in rows] == lines[1:]
    assert tolvane.summary(rows) == (tmp_path / "s.tsv").read_text()
    assert tolvane.plot_svg(rows) == svg
    again = tolvane.read_table(tsv, frame=False)
    assert tolvane.plot_svg(again) == svg
    assert tolvane.summary(again) == (tmp_path / "s.tsv").read_text()


@pytest.mark.filterwarnings("ignore:leader pyr")
def test_grid_frame_has_a_column_per_amino_acid(thr_leaders):
    pytest.importorskip("pandas")
    table = tolvane.sweep(thr_leaders, grid={"THR": [0.1, 1], "ILE": [0.5, 2]}, runs=2)
    assert list(table.columns[3:5]) == ["conc_THR", "conc_ILE"] and "conc" not in table
    assert table[table.leader == "thrL"][["conc_THR", "conc_ILE"]].values.tolist() == \
        [[0.1, 0.5], [1, 0.5], [0.1, 2], [1, 2]]
    assert len(table[table.leader == "pyr"]) == 1


def test_a_grid_row_is_the_sum_of_its_runs(sweep_bin, tmp_path):
    # run r of a grid point, with the seed tolvane-sweep's run table gives it, is
    # simulate() with each amino acid at its own concentration
    thrl = leader_letters("thrL")
    fasta = tmp_path / "thrL.fa"
    fasta.write_text(f">thrL aa=THR,ILE\n{thrl}\n")
    grid = {"THR": [0.3], "ILE": [0.1, 1]}
    rows = tolvane.sweep(fasta, grid=grid, runs=6, frame=False)
    subprocess.run([sweep_bin, "--quiet", "--grid", "THR=0.3", "--grid", "ILE=0.1,1", "--runs",
                    "6", "--runs-tsv", str(tmp_path / "r.tsv"), str(fasta)], check=True,
                   stdout=subprocess.DEVNULL)
    runs = tolvane.read_table(tmp_path / "r.tsv", frame=False)
    assert len(runs) == 12
    for row in rows:
        seeds = [r["seed"] for r in runs if r["conc_ILE"] == row["conc_ILE"]]
        alone = [tolvane.simulate(thrl, conc={"THR": 0.3, "ILE": row["conc_ILE"]}, runs=1, seed=s)
                 for s in seeds]
        assert sum(a.terminated for a in alone) == row["terminated"]
        assert sum(a.iterations for a in alone) == round(row["mean_iterations"] * 6)
        assert [a.runs[0].structure for a in alone] == \
            [r["structure"] for r in runs if r["conc_ILE"] == row["conc_ILE"]]


def test_grid_is_checked(thr_leaders, leaders):
    with pytest.raises(ValueError, match="conc and grid: give one of them"):
        tolvane.sweep(thr_leaders, conc=[1], grid={"THR": [1]})
    with pytest.raises(ValueError, match="grid ILE: no concentration"):
        tolvane.sweep(thr_leaders, grid={"THR": [1], "ILE": []})
    with pytest.raises(ValueError, match="grid: no amino acid"):
        tolvane.sweep(thr_leaders, grid={})
    with pytest.raises(ValueError, match="--grid XYZ=1"):
        tolvane.check(thr_leaders, grid={"XYZ": [1]})
    with pytest.raises(ValueError, match="hisL"):
        tolvane.check(leaders, grid={"THR": [1], "ILE": [1]})
    # rows of a grid sweep and of a plain one do not make one plot
    pair = {"thrL": leader_letters("thrL")}
    grid = tolvane.sweep(pair, aa="THR,ILE", grid={"THR": [1], "ILE": [1, 2]}, runs=1, frame=False)
    plain = tolvane.sweep(pair, aa="THR", conc=[1], runs=1, frame=False)
    with pytest.raises(ValueError, match="row 3 has no column conc_THR"):
        tolvane.plot_svg(grid + plain)
    with pytest.raises(ValueError, match="row 2 has no column conc "):
        tolvane.summary(plain + grid)


def test_sweep_takes_records_pairs_and_dicts(leaders):
    records = tolvane.read_fasta(leaders)
    assert [r.name for r in records] == ["hisL", "pheL", "thrL", "trpL"]
    assert records[2].aa == ["THR", "ILE"] and records[3].aa == []
    trp = records[3]
    by_record = tolvane.sweep([trp], conc=[0.5], runs=10, frame=False)
    by_pair = tolvane.sweep([("trpL", trp.sequence)], conc=[0.5], runs=10, frame=False)
    by_dict = tolvane.sweep({"trpL": trp.sequence.upper()}, conc=[0.5], runs=10, frame=False)
    assert by_record == by_pair == by_dict


def test_sweep_gives_a_dataframe_when_pandas_is_installed(leaders):
    pandas = pytest.importorskip("pandas")
    table = tolvane.sweep(leaders, conc=[0, 1], runs=5)
    assert isinstance(table, pandas.DataFrame)
    assert list(table["leader"]) == ["hisL", "hisL", "pheL", "pheL", "thrL", "thrL", "trpL", "trpL"]
    assert table["p_term"].between(0, 1).all()


@pytest.mark.parametrize("fasta, message", [
    (">a\nacgx\n", 'record 1 "a": Invalid nucleotide \'x\' at position 4 (line 2)'),
    (">a\nacg\n>a\nacg\n", 'record 2 "a": duplicate record name (also record 1 of'),
    (">a\n" + "a" * 300 + "\n", "Too long"),
    ("", None),
])
def test_read_fasta_checks_as_tolvane_sweep(sweep_bin, tmp_path, fasta, message):
    path = tmp_path / "bad.fa"
    path.write_text(fasta)
    cli = subprocess.run([sweep_bin, "--runs", "1", str(path)], capture_output=True, text=True)
    assert cli.returncode != 0
    with pytest.raises(ValueError) as e:
        tolvane.read_fasta(path)
    assert cli.stderr.strip() == f"tolvane-sweep: {e.value}"
    if message:
        assert message in str(e.value)


def test_missing_file_and_bad_model_option_give_the_programs_messages(sweep_bin, tmp_path, leaders):
    missing = tmp_path / "missing.fa"
    cli = subprocess.run([sweep_bin, str(missing)], capture_output=True, text=True)
    with pytest.raises(ValueError) as e:
        tolvane.sweep(str(missing))
    assert cli.stderr.strip() == f"tolvane-sweep: {e.value}"
    for option in ("-Q-1", "-Z5", "-OH3"):
        cli = subprocess.run([sweep_bin, str(leaders), "--", option], capture_output=True,
                             text=True)
        with pytest.raises(ValueError) as e:
            tolvane.sweep(leaders, runs=1, options=option)
        assert cli.stderr.strip() == f"tolvane-sweep: {e.value}"


def test_write_fasta_reads_back_the_same_records(tmp_path, leaders):
    records = tolvane.read_fasta(leaders)
    copy = tmp_path / "copy.fa"
    tolvane.write_fasta(records, copy)
    again = tolvane.read_fasta(copy)
    assert [(r.name, r.sequence, r.aa) for r in again] == [(r.name, r.sequence, r.aa) for r in records]
    assert not list(tmp_path.glob("copy.fa.tmp*"))


def test_check_gives_tolvane_sweeps_warnings_and_errors(sweep_bin, tmp_path, trpl):
    # The trp leader's peptide MKAIFVLKGWWRTS has no histidine codon.
    fasta = tmp_path / "trp.fa"
    fasta.write_text(f">trpL aa=HIS\n{trpl}\n")
    cli = subprocess.run([sweep_bin, "--runs", "1", "--conc", "1", str(fasta)],
                         capture_output=True, text=True, check=True)
    warnings = tolvane.check(fasta, conc=[1], runs=1)
    assert [f"tolvane-sweep: warning: {w}" for w in warnings] == cli.stderr.splitlines()
    assert "no codon of HIS" in warnings[0]
    assert tolvane.check(fasta, aa="TRP", runs=1) == warnings  # the tag wins over aa=
    with pytest.raises(ValueError, match="--conc"):
        tolvane.check(fasta, conc="1,0.5")


def _interrupted(script, within):
    """Runs script in a fresh interpreter, sends it SIGINT once it printed
    "started", and returns what it printed after; it must end within `within`
    seconds of the signal."""
    import os
    import signal
    import sys
    p = subprocess.Popen([sys.executable, "-c", script], stdout=subprocess.PIPE, text=True,
                         env=os.environ, preexec_fn=lambda: signal.signal(signal.SIGINT,
                                                                          signal.SIG_DFL))
    try:
        assert p.stdout.readline() == "started\n"
        time.sleep(0.3)
        p.send_signal(signal.SIGINT)
        sent = time.perf_counter()
        out, _ = p.communicate(timeout=10)
        assert p.returncode == 0
        assert time.perf_counter() - sent < within
        return out
    finally:
        if p.poll() is None:
            p.kill()
            p.wait()


def test_ctrl_c_stops_a_sweep(leaders):
    # A sweep far too long to finish; Ctrl-C (SIGINT) raises KeyboardInterrupt
    # carrying the complete rows, and the workers stop with it (the process
    # uses no CPU afterwards).
    script = ("import os, sys, time, tolvane\n"
              "print('started', flush=True)\n"
              "try:\n"
              f"    tolvane.sweep({str(leaders)!r}, conc=[0.1, 1], runs=200, block=1, threads=2,\n"
              "                  frame=False)\n"
              "except KeyboardInterrupt as e:\n"
              "    t = os.times()\n"
              "    time.sleep(0.5)\n"
              "    busy = os.times().user - t.user\n"
              "    print('interrupted', isinstance(e.rows, list), busy < 0.2, flush=True)\n")
    assert _interrupted(script, 5) == "interrupted True True\n"


def test_plot_options_and_model_recorded(sweep_bin, tmp_path, leaders):
    rows = tolvane.sweep(str(leaders), conc=[0.05, 1], runs=10, options="/lapo30", frame=False)
    assert rows[0]["model"] == "-LAPO30" and rows[0]["version"] == tolvane.__version__
    args = ["--conc", "0.05,1", "--runs", "10", "--title", "Four leaders", "--size", "900x700",
            "--alpha", "0.05", "--", "/lapo30"]
    tsv, svg = sweep_cli(sweep_bin, tmp_path, leaders, args)
    assert tolvane.plot_svg(rows, title="Four leaders", size="900x700", alpha=0.05) == svg
    assert tolvane.plot_svg(tolvane.read_table(tsv, frame=False), title="Four leaders",
                            size=(900, 700), alpha=0.05) == svg
    assert 'width="900.0" height="700.0"' in svg and "model: -LAPO30" in svg
    subprocess.run([sweep_bin, "--quiet", "--summary", str(tmp_path / "s.tsv"), str(leaders),
                    *args], check=True, stdout=subprocess.DEVNULL)
    assert tolvane.summary(rows, alpha=0.05) == (tmp_path / "s.tsv").read_text()
    assert tolvane.read_table(tmp_path / "s.tsv", frame=False)[0]["model"] == "-LAPO30"
    with pytest.raises(ValueError, match="too small for 4 panels"):
        tolvane.plot_svg(rows, size="300x300")
    with pytest.raises(ValueError, match="width and height"):
        tolvane.plot_svg(rows, size="300")
    with pytest.raises(ValueError, match="alpha"):
        tolvane.plot_svg(rows, alpha=0)


def test_sweep_frame_carries_model_and_version(leaders):
    pytest.importorskip("pandas")
    table = tolvane.sweep(leaders, conc=[1], runs=2, options="-KN1")
    assert table.attrs == {"model": "-KN1", "version": tolvane.__version__}
    assert set(table["model"]) == {"-KN1"}


@pytest.mark.parametrize("call, error, message", [
    (lambda t: tolvane.simulate(t, runs=2.7), ValueError, "runs must be a whole number, not 2.7"),
    (lambda t: tolvane.sweep({"a": t}, runs=2.7), ValueError, "runs must be a whole number"),
    (lambda t: tolvane.sweep({"a": t}, threads=-1), ValueError, "threads must be at least 0"),
    (lambda t: tolvane.sweep({"a": t}, threads=10**6), ValueError, "threads must be at most 1024"),
    (lambda t: tolvane.sweep({"a": t}, conc=[]), ValueError, "conc: no concentration"),
    (lambda t: tolvane.sweep({"a": t}, seed=-1), ValueError, "seed must be at least 0"),
    (lambda t: tolvane.sweep({"a": t}, seed=2**64), ValueError, "seed must be at most 18446744073709551615"),
    (lambda t: tolvane.simulate(t, aa="TRP,TRP"), ValueError, "aa: TRP is given twice"),
    (lambda t: tolvane.sweep({"a": t}, aa="TRP,trp"), ValueError, "aa: TRP is given twice"),
    (lambda t: tolvane.sweep({"x aa=HIS": t}), ValueError, "a name is one word"),
    (lambda t: tolvane.sweep({"a\n>b": t}), ValueError, "the control byte \\\\x0A"),
    (lambda t: tolvane.sweep({"a": t + "\n>b\nacgu"}), ValueError, "Invalid nucleotide '\\\\x0A'"),
    (lambda t: tolvane.sweep([("a", t), ("a", t)]), ValueError, "duplicate record name"),
    (lambda t: tolvane.sweep({"a": t}, conc="0,\u00e9"), ValueError, "\\\\xC3\\\\xA9"),
])
def test_arguments_are_checked_like_the_programs(trpl, call, error, message):
    with pytest.raises(error, match=message):
        call(trpl)


def test_no_seed_draws_a_fresh_one_per_call(trpl):
    seeds = {tolvane.simulate(trpl, runs=1).seed for _ in range(5)}
    assert len(seeds) == 5 and 20061954 not in seeds
    rows = tolvane.sweep({"a": trpl}, conc=[1], runs=1, seed=None, frame=False)
    again = tolvane.sweep({"a": trpl}, conc=[1], runs=1, seed=rows[0]["seed"], frame=False)
    assert rows == again


def test_ctrl_c_stops_a_simulation_between_runs(trpl):
    # simulate() polls for Ctrl-C after each run: a long one ends soon after SIGINT
    script = ("import time, tolvane\n"
              "print('started', flush=True)\n"
              "try:\n"
              f"    tolvane.simulate({trpl!r}, runs=10**6, seed=1)\n"
              "except KeyboardInterrupt:\n"
              "    print('interrupted', flush=True)\n")
    assert _interrupted(script, 2) == "interrupted\n"

"""Tolvane: co-transcriptional RNA folding in bacterial transcription attenuation.

The same simulator as the command-line programs ``tolvane`` and
``tolvane-sweep``, called from Python::

    import tolvane
    r = tolvane.simulate(open("trpL.seq").read().strip(), runs=100, seed=2024)
    print(r)                 # P(termination)=0.610 (Y=61 N=39 ...), as tolvane -Z100 -SV2024
    r.p_term, r.ci_low, r.ci_high, r.runs[0].structure
    r = tolvane.simulate(thrl, conc={"THR": 0.1, "ILE": 2})   # tolvane -DTHR:0.1 -D2ILE:2

    leaders = tolvane.read_fasta("leaders.fa")
    table = tolvane.sweep(leaders, conc=[0, 0.1, 1], runs=200)   # tolvane-sweep's rows

With the same seed and options the results are identical to the programs'.
Simulations release the interpreter lock, so threads run them side by side;
``sweep`` uses all cores itself. A bad sequence, option or file raises
ValueError with the programs' own message.
"""

import re

from . import _tolvane
from ._tolvane import Record, Run, Simulation, __version__

__all__ = ["simulate", "sweep", "check", "grid", "read_fasta", "write_fasta", "read_table", "plot_svg",
           "summary", "trajectory", "view",
           "Record", "Run", "Simulation", "__version__"]

# Why simulate() refuses an option word, by what the option is to it (the
# option table of tolvane tells, _tolvane.option_use): model options pass.
_REFUSED = {
    "append": "-A appends to tolvane's report, which simulate does not write",
    "conc": "-C is set by simulate's conc= argument",
    "aminoacid": "-D, -D2 and -D3 are set by simulate's aa= argument",
    "eqmode": "-J, -JF and -JI belong to the equilibrium mode, which simulate does not run: "
              "run tolvane -J",
    "html": "-OH and -OL shape the HTML trajectory, which simulate does not write: run tolvane -OH",
    "report": "-O, -OI and -OR shape tolvane's report, which simulate does not write; the result's "
              "runs hold one record per run",
    "listing": "-R lists helices without simulating: run tolvane -R",
    "seed": "-SV is set by simulate's seed= argument",
    "runs": "-Z is set by simulate's runs= argument",
}


def _refusal(word):
    if word[:1] not in ("-", "/") or (word[:1] == "/" and "/" in word[1:]):
        return f'"{word}" in options: only tolvane\'s model options go there'
    if word[1:].upper() in ("?", "H"):
        return f"{word} asks tolvane for its help text: run tolvane -H"
    return _REFUSED.get(_tolvane.option_use(word))


def _words(options):
    """Option words from a string ("-LAPO30 -KN1") or a list of strings."""
    if options is None:
        return []
    if isinstance(options, str):
        return options.split()
    words = list(options)
    for w in words:
        if not isinstance(w, str):
            raise TypeError(f"options must be strings, not {type(w).__name__}")
    return words


def _aminoacids(aa):
    """["THR", "ILE"] from "THR,ILE", ["THR", "ILE"] or "thr"; a name given twice is
    refused, as tolvane-sweep refuses it."""
    if aa is None:
        return []
    if isinstance(aa, str):
        aa = aa.split(",")
    names = [a.strip().upper() for a in aa if a.strip()]
    for k, a in enumerate(names):
        if a in names[:k] and a != "NONE":
            raise ValueError(f"aa: {a} is given twice")
    return names


def _whole(x, what, low, high):
    """x as an int in low..high: an integral number (2.0 passes, 2.7 does not)."""
    if isinstance(x, bool) or not isinstance(x, (int, float)) and not hasattr(x, "__index__"):
        raise TypeError(f"{what} must be a whole number")
    if isinstance(x, float):
        if x != x or x in (float("inf"), float("-inf")) or x != int(x):
            raise ValueError(f"{what} must be a whole number, not {x!r}")
        x = int(x)
    x = int(x)
    if x < low:
        raise ValueError(f"{what} must be at least {low}")
    if x > high:
        raise ValueError(f"{what} must be at most {high}")
    return x


def _fresh_seed(bits):
    """A seed drawn afresh from the system's randomness: 1..2^31-1 (never tolvane's
    "take the clock" 20061954) for 31 bits, 0..2^64-1 for 64."""
    import secrets
    while True:
        seed = secrets.randbits(bits)
        if bits == 64 or (seed != 0 and seed != 20061954 and seed < 2**31):
            return seed


def _finite(x):
    """x as a finite double."""
    x = float(x)
    if x != x or x in (float("inf"), float("-inf")):
        raise ValueError(f"not a finite number: {x}")
    return x


def _number(x):
    """The shortest text that reads back as the same double (tolvane reads it with strtod)."""
    return repr(_finite(x))


def simulate(sequence, aa=None, conc=0.5, runs=1000, seed=None, options=""):
    """Simulate `runs` transcriptions of one leader, as ``tolvane -Z<runs>``.

    sequence  the letters (a c g t u, either case, at most 299)
    aa        regulating amino acid(s): "TRP", "THR,ILE" or ["THR", "ILE"] (-D, -D2, -D3);
              "THR,ILE:2" holds ILE at its own concentration 2 while THR follows conc
              (-DTHR -D2ILE:2); "NONE" in a place leaves it empty, as tolvane's -DNONE
              ("NONE": no codon regulates, the concentration changes nothing;
              "NONE,TRP": TRP alone). None: TRP, or the amino acids of a conc dict
    conc      the concentration relative to -CZ (-C), or a dict giving each amino acid
              its own: {"THR": 0.1, "ILE": 2} is tolvane's -DTHR:0.1 -D2ILE:2 (the
              dict's order is the slots' order unless aa names them; with aa, the dict
              must give every amino acid of aa, except NONE, a concentration)
    runs      number of runs (-Z), at least 1
    seed      the seed (-SV); None draws a fresh one for each call (from the
              system's randomness, not the clock); the seed used is in the
              result's ``seed``
    options   further model options of tolvane, "-LAPO30 -KN1" or a list

    Returns a Simulation: ``terminated``, ``antiterminated``, ``p_term``,
    ``ci_low``/``ci_high`` (95 % Wilson), ``stall_regulating``, ``stall_stop``,
    ``stall_other``, ``iterations``, ``overruns``, ``seed`` and ``runs``, one
    Run per run (``outcome``, ``mark``, ``x``, ``y``, ``iterations``,
    ``time``, ``structure`` in dot-bracket notation); and what it was run
    with: ``aa`` (the regulating amino acids, [] for "NONE"), ``conc`` (the
    number, or, where an amino acid has its own, each amino acid's concentration
    as a dict), ``model`` (the model options
    as tolvane-sweep's tables record them, "" for the defaults) and
    ``version``. A leader peptide without a stop codon inside the leader, or
    without a codon of its amino acids, gives a UserWarning (tolvane's and
    tolvane-sweep's warnings).
    """
    if not isinstance(sequence, str):
        raise TypeError("sequence must be a string of letters")
    runs = _whole(runs, "runs", 1, 2**31 - 1)
    words = _words(options)
    for w in words:
        why = _refusal(w)
        if why:
            raise ValueError(why)
    acids, own, plain = _concentrations(aa, conc)
    if not acids:
        raise ValueError("aa names no amino acid")
    if len(acids) > 3:
        raise ValueError("at most three amino acids (-D, -D2, -D3)")
    if seed is None:
        seed = _fresh_seed(31)
    else:
        if isinstance(seed, bool) or not isinstance(seed, int):
            raise TypeError("seed must be an integer or None")
        if not -2**31 <= seed < 2**31:
            raise ValueError("seed must fit 32 bits (-SV)")
    return _tolvane.simulate(sequence, words, acids, own, plain, runs, seed)


_REAL = re.compile(r"[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?")


def _tagged(acids):
    """The names of aa's entries and their own concentrations (None: none): "ILE:2"
    is ILE at 2, as tolvane's -D2ILE:2 and tolvane-sweep's aa=THR,ILE:2."""
    names, own = [], []
    for a in acids:
        name, colon, text = a.partition(":")
        if colon and not _REAL.fullmatch(text):
            raise ValueError(f"aa: {a}: the concentration after the colon is not a number")
        if colon and name == "NONE":
            raise ValueError("aa: NONE takes no concentration")
        names.append(name)
        own.append(float(text) if colon else None)
    return names, own


def _concentrations(aa, conc):
    """The amino acids of simulate, their own concentrations (None for NONE; [] when
    conc is a number) and the plain concentration (None: tolvane's default)."""
    if not hasattr(conc, "items"):
        names, own = _tagged(_aminoacids("TRP" if aa is None else aa))
        return names, own if any(c is not None for c in own) else [], _finite(conc)
    for a in _aminoacids(aa):
        if ":" in a:
            raise ValueError(f"aa: {a} gives a concentration: with a conc dict, give it there")
    given = {}
    for name, value in conc.items():
        if not isinstance(name, str):
            raise TypeError("conc: a dict's keys are amino-acid names")
        key = name.strip().upper()
        if key in given:
            raise ValueError(f"conc: {key} is given twice")
        if key == "NONE":
            raise ValueError("conc: NONE takes no concentration")
        if isinstance(value, (bool, str, bytes)):
            raise TypeError(f"conc: the concentration of {key} must be a number")
        given[key] = _finite(value)
    if not given:
        raise ValueError("conc: the dict names no amino acid")
    acids = list(given) if aa is None else _aminoacids(aa)
    for key in given:
        if key not in acids:
            raise ValueError(f"conc: {key} is not one of aa's amino acids ({','.join(acids)})")
    for a in acids:
        if a != "NONE" and a not in given:
            raise ValueError(f"conc: no concentration for {a} (the dict gives each amino "
                             "acid of aa its own)")
    return acids, [given.get(a) for a in acids], None


def grid(text=None):
    """The concentrations of a tolvane-sweep grid text ("0,0.1,1", "0,log:0.01:20:10");
    None gives the default grid."""
    return _tolvane.grid(text or _DEFAULT_GRID)


_DEFAULT_GRID = _tolvane.DEFAULT_GRID


def read_fasta(path):
    """The records of a FASTA file (or of tolvane's one-line sequence file; "-" is
    standard input), or of a list of such files in order, checked as tolvane-sweep
    checks them (letters, the 299-letter limit, duplicate names). Returns a list of
    Record (``name``, ``sequence``, ``aa``, ``file``, ``index``)."""
    paths = path if isinstance(path, (list, tuple)) else [path]
    return _tolvane.read_inputs([str(p) for p in paths])


def write_fasta(records, path):
    """Writes records as FASTA (">name aa=THR,ILE", the sequence on one line), so that
    read_fasta and tolvane-sweep read back the same records. The file is written under
    a temporary name and renamed when complete."""
    import os
    tmp = f"{path}.tmp{os.getpid()}"
    try:
        with open(tmp, "w") as f:
            for r in _records(records):
                tag = f" aa={','.join(r.aa)}" if r.aa else ""
                f.write(f">{r.name}{tag}\n{r.sequence}\n")
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.remove(tmp)
        raise


_INT_COLUMNS = {"length", "runs", "terminated", "stall_regulating", "stall_stop", "stall_other",
                "generator", "points", "df"}
_FLOAT_COLUMNS = {"conc", "conc0", "p_term", "ci_low", "ci_high", "mean_iterations", "p_min",
                  "conc_min", "p_max", "conc_max", "response", "chisq", "p_response", "p_holm",
                  "switch_conc", "switch_low", "switch_high"}


def _cell(column, text):
    if column in _INT_COLUMNS:
        return int(text) if text else None
    if column in _FLOAT_COLUMNS or column.startswith("conc_"):
        return float(text) if text else None
    if column == "seed":
        return int(text) if "," not in text else [int(t) for t in text.split(",")]
    return text


def read_table(path, frame=None):
    """Reads a table that tolvane-sweep wrote (--tsv or --summary) into rows with the
    same types as sweep() gives (the numbers as printed); ``frame`` as for sweep()."""
    with open(path) as f:
        lines = f.read().splitlines()
    if not lines:
        raise ValueError(f"{path}: empty table")
    header = lines[0].split("\t")
    rows = []
    for n, line in enumerate(lines[1:], start=2):
        cells = line.split("\t")
        if len(cells) != len(header):
            raise ValueError(f"{path}:{n}: {len(cells)} columns, the header has {len(header)}")
        rows.append({c: _cell(c, t) for c, t in zip(header, cells)})
    return _frame(rows, header, frame)


def plot_svg(rows, path=None, title=None, size=None, alpha=_tolvane.DEFAULT_ALPHA):
    """The plot of tolvane-sweep --svg for table rows (from sweep() or read_table(), a
    list of dicts or a DataFrame): one panel per leader; rows of a grid= sweep over
    several amino acids (conc_THR, conc_ILE columns) draw a family of curves in each
    panel, one per value of the amino acids past the first. Returns the SVG text and
    writes it to ``path`` when given.

    title   the plot's title (--title); None: the default one
    size    the picture's size in pixels, "1000x800" or (1000, 800) (--size);
            None: as the panels need
    alpha   level of the response test (--alpha): only leaders that respond get a
            switch concentration
    """
    if hasattr(rows, "to_dict"):
        rows = rows.to_dict("records")
    width = height = 0.0
    if size is not None:
        if isinstance(size, str):
            width, height = _tolvane.parse_size(size)
        else:
            width, height = (float(v) for v in size)
            if not (1 <= width <= 100000 and 1 <= height <= 100000):
                raise ValueError("size: give the width and height in pixels, e.g. (1000, 800)")
    svg = _tolvane.plot_svg(list(rows), title or "", width, height, _alpha(alpha))
    if path is not None:
        with open(path, "w") as f:
            f.write(svg)
    return svg


def _alpha(alpha):
    alpha = float(alpha)
    if not 0 < alpha < 1:
        raise ValueError("alpha must lie between 0 and 1 (exclusive)")
    return alpha


def summary(rows, path=None, alpha=_tolvane.DEFAULT_ALPHA):
    """The summary of tolvane-sweep --summary for table rows (from sweep() or
    read_table(), a list of dicts or a DataFrame): one line per leader (per curve
    along the first amino acid of a grid= sweep, at each value of the others) with its
    response test (Holm-adjusted over the lines at level `alpha`) and,
    for responding leaders, the switch concentration with its bootstrap interval.
    Returns the TSV text and writes it to ``path`` when given; read_table reads it
    back."""
    if hasattr(rows, "to_dict"):
        rows = rows.to_dict("records")
    text = _tolvane.summary(list(rows), _alpha(alpha))
    if path is not None:
        with open(path, "w") as f:
            f.write(text)
    return text


def _frame(rows, columns, frame):
    if frame is False:
        return rows
    try:
        import pandas
    except ImportError:
        if frame:
            raise
        return rows
    return pandas.DataFrame(rows, columns=columns)


def _records(records):
    if isinstance(records, (str, bytes)) or hasattr(records, "__fspath__"):
        return read_fasta(records if not isinstance(records, bytes) else records.decode())
    if isinstance(records, dict):
        records = list(records.items())
    out, text = [], []
    for r in records:
        if isinstance(r, Record):
            out.append(r)
        elif isinstance(r, (tuple, list)) and len(r) == 2:
            name, letters = r
            if not isinstance(name, str) or not isinstance(letters, str):
                raise TypeError("records: a (name, sequence) pair holds two strings")
            text.append((name, letters))
        else:
            raise TypeError("records: Record objects, (name, sequence) pairs, a dict or a path")
    if text:
        if out:
            raise TypeError("records: give either Record objects or (name, sequence) pairs")
        # each pair checked as it is (a name is one word of printable text), never
        # pasted into FASTA text
        out = _tolvane.records(text)
    return out


def _grid_text(conc, what="conc"):
    if conc is None:
        return ""
    if isinstance(conc, str):
        if not conc.strip():
            raise ValueError(f"{what}: no concentration (None gives the default grid)")
        return conc
    if isinstance(conc, (int, float)):
        conc = [conc]
    conc = list(conc)
    if not conc:
        raise ValueError(f"{what}: no concentration (None gives the default grid)")
    return ",".join(_number(c) for c in conc)


def _grids(grid, conc):
    """(amino acid, list text) pairs of a grid= dict or list of pairs: tolvane-sweep's
    --grid AA=LIST options, in order."""
    if grid is None:
        return []
    if conc is not None:
        raise ValueError("conc and grid: give one of them (grid gives each varied amino acid "
                         "its list)")
    items = list(grid.items()) if hasattr(grid, "items") else list(grid)
    out = []
    for item in items:
        if not (isinstance(item, (tuple, list)) and len(item) == 2 and isinstance(item[0], str)):
            raise TypeError("grid: a dict of amino acid -> concentrations, or (amino acid, "
                            "concentrations) pairs")
        name, values = item
        if values is None:
            raise ValueError(f"grid: no concentration for {name}")
        out.append((name.strip(), _grid_text(values, f"grid {name.strip()}")))
    if not out:
        raise ValueError("grid: no amino acid")
    return out


def _sweep_arguments(runs, block, seed, threads):
    seed = _fresh_seed(64) if seed is None else _whole(seed, "seed", 0, 2**64 - 1)
    return (_whole(runs, "runs", 1, 10**9), _whole(block, "block", 0, 10**6), seed,
            _whole(threads, "threads", 0, 1024))


def check(records, conc=None, runs=1000, seed=2024, aa=None, options="", block=0,
          common_seed=False, grid=None):
    """Checks a sweep as tolvane-sweep checks it before simulating anything (the
    records, the grid, the amino acids, the model options), with the arguments of
    sweep(). Raises ValueError with tolvane-sweep's message; returns its warnings
    (leaders whose peptide has no codon of their regulating amino acid)."""
    acids = _aminoacids(aa)
    runs, block, seed, _ = _sweep_arguments(runs, block, seed, 0)
    grids = _grids(grid, conc)
    return _tolvane.check(_records(records), _grid_text(conc), grids, runs, block, seed,
                          bool(common_seed), ",".join(acids), _words(options))


def sweep(records, conc=None, runs=1000, threads=0, seed=2024, aa=None, options="",
          block=0, common_seed=False, frame=None, grid=None):
    """Attenuation curves of many leaders, as ``tolvane-sweep``.

    records      a FASTA path, a list of Record (from read_fasta), a list of
                 (name, sequence) pairs or a dict name -> sequence
    conc         list of concentrations, or a grid text ("0,0.1,1", "log:0.01:10:7");
                 None: tolvane-sweep's default grid
    grid         instead of conc, several amino acids at once (--grid AA=LIST each):
                 {"THR": [0, 0.1, 1], "ILE": "0.5,2"} runs every combination, the
                 first amino acid varying fastest; the first is tolvane's -C, the
                 others their own concentrations (-D2ILE:<c>). Each leader must name
                 them in its aa= tag (records without one take them, or aa)
    runs         runs per point (--runs); block: runs per chunk of work (--block,
                 0 = chosen; no result depends on it)
    threads      worker threads (--threads; 0 = all cores, at most 1024)
    seed         base seed (--seed, 0..2^64-1); None draws a fresh one (the rows'
                 ``seed`` says which); common_seed: --common-seed
    aa           amino acids for records without an aa= tag (--aa)
    options      tolvane model options (what follows -- on tolvane-sweep's command line)
    frame        True: a pandas DataFrame; False: a list of dicts; None: a DataFrame
                 when pandas is installed, otherwise a list of dicts

    The rows carry the columns of tolvane-sweep's table (leader, length, aa,
    conc, conc0, runs, terminated, p_term, ci_low, ci_high, stall_regulating,
    stall_stop, stall_other, mean_iterations, generator, seed, model, version;
    with several amino acids in grid, conc_THR, conc_ILE, ... in place of
    conc); the numbers are the exact values that the table prints rounded.
    ``model`` holds the model options as the table records them (empty for
    the defaults); a DataFrame also carries them, with the version, in its
    ``attrs`` ({"model": ..., "version": ...}).

    Ctrl-C stops the sweep between runs and raises KeyboardInterrupt whose
    ``rows`` holds the complete rows (a DataFrame or list as ``frame`` says).
    """
    recs = _records(records)
    acids = _aminoacids(aa)
    runs, block, seed, threads = _sweep_arguments(runs, block, seed, threads)
    grids = _grids(grid, conc)
    try:
        columns, rows = _tolvane.sweep(recs, _grid_text(conc), grids, runs, block, seed,
                                       bool(common_seed), threads, ",".join(acids),
                                       _words(options))
    except KeyboardInterrupt as e:
        if hasattr(e, "rows"):
            e.rows = _frame(list(e.rows), e.columns, frame)
        raise
    out = _frame(rows, columns, frame)
    if hasattr(out, "attrs"):
        out.attrs["model"] = rows[0]["model"] if rows else " ".join(_words(options))
        out.attrs["version"] = __version__
    return out


# ---------------------------------------------------------------- one run as data

TRAJECTORY_COLUMNS = ["event", "time", "kind", "length", "ribosome", "polymerase", "structure",
                      "G", "F"]


def _leader(sequence, name):
    """The one record a view is made of: a sequence's letters (named `name`)
    or a Record."""
    if isinstance(sequence, Record):
        return [sequence], sequence.name
    if not isinstance(sequence, str):
        raise TypeError("sequence must be a string of letters or a Record")
    return _tolvane.read_text(f">{name}\n{sequence}\n", "<sequence>"), name


def _view_arguments(sequence, name, conc, aa, options):
    records, leader = _leader(sequence, name)
    words = _words(options)
    tagged = isinstance(sequence, Record) and sequence.aa
    if not hasattr(conc, "items"):
        return records, leader, _number(conc), [] if tagged else _aminoacids(aa), words
    if tagged:
        raise ValueError("conc: the Record's aa= tag names its amino acids; give a number, or "
                         "the record's sequence with a dict")
    # each amino acid at its own concentration, as tolvane-view's --aa THR:0.1,ILE:2
    acids, own, _ = _concentrations(aa, conc)
    if "NONE" in acids:
        raise ValueError("conc: a dict names the regulating amino acids; NONE has none")
    return records, leader, "", [f"{a}:{_tolvane.decimal(c)}" for a, c in zip(acids, own)], words


def _seed(seed):
    if isinstance(seed, bool) or not isinstance(seed, int):
        raise TypeError("seed must be an integer")
    if not 1 <= seed < 2**31 or seed == 20061954:
        raise ValueError("seed must be 1..2147483647 and not 20061954 (tolvane's \"take the clock\")")
    return seed


def trajectory(sequence, conc=0.5, seed=2024, aa=None, options="", name="leader", frame=None):
    """One run event by event: exactly the run of ``tolvane -Z1 -SV<seed> -C<conc>``.

    sequence  the letters (a c g t u, at most 299), or a Record (its aa= tag wins)
    conc, seed, aa, options  as for simulate (seed 1..2^31-1, not 20061954; a conc
              dict gives each amino acid its own concentration, tolvane-view's
              --aa THR:0.1,ILE:2; aa="NONE" stands alone)

    Returns the event table, one row per event the run's result line counts:
    event (1..iterations), time (model time), kind (window, fold, unfold,
    polymerase, ribosome, blocked, terminate), length (transcript), ribosome
    (window start), polymerase (window end), structure (dot-bracket), G
    (kcal/mol) and F; a pandas DataFrame when pandas is installed (frame=False:
    a list of tuples; frame=True insists on pandas). The table is that of
    ``tolvane-view --tsv``, with full-precision numbers.
    """
    records, leader, conc, acids, words = _view_arguments(sequence, name, conc, aa, options)
    rows, _ = _tolvane.trajectory(records, leader, conc, _seed(seed), acids, words)
    return _frame(rows, TRAJECTORY_COLUMNS, frame)


def view(sequence, path, conc=0.5, seed=None, runs=None, aa=None, options="", name="leader",
         grid=None, replay=20, max_frames=5000, tsv=None):
    """Writes tolvane-view's page for one run, or for the runs of one sweep point.

    Without runs: the run of ``tolvane -Z1 -SV<seed>`` (seed default 2024).
    With runs=N: the N runs of the point (the sequence at conc) of
    ``tolvane.sweep`` / ``tolvane-sweep`` with base seed `seed` (default 2024)
    and concentration list `grid` (default the sweep's), as
    ``tolvane-view --runs N``. tsv names a file for the table (the events, or
    the occupancies). Returns path.
    """
    records, leader, conc, acids, words = _view_arguments(sequence, name, conc, aa, options)
    if runs is None:
        page, table = _tolvane.view(records, leader, conc, _seed(2024 if seed is None else seed), 0,
                                    2024, "", acids, words, replay, max_frames)
    else:
        if isinstance(runs, bool) or not isinstance(runs, int) or runs < 1:
            raise ValueError("runs must be a positive integer")
        base = 2024 if seed is None else seed
        if isinstance(base, bool) or not isinstance(base, int) or base < 0:
            raise ValueError("seed must be a non-negative integer (the sweep's base seed)")
        page, table = _tolvane.view(records, leader, conc, 0, runs, base, _grid_text(grid), acids,
                                    words, replay, max_frames)
    _write(path, page)
    if tsv is not None:
        _write(tsv, table)
    return path


def _write(path, text):
    """Writes text to path under a temporary name renamed over it when complete."""
    import os
    import tempfile
    path = os.fspath(path)
    folder = os.path.dirname(os.path.abspath(path))
    fd, temp = tempfile.mkstemp(prefix=".tolvane-", dir=folder)
    try:
        with os.fdopen(fd, "w") as f:
            f.write(text)
        os.chmod(temp, 0o666 & ~_umask())
        os.replace(temp, path)
    except BaseException:
        if os.path.exists(temp):
            os.unlink(temp)
        raise


def _umask():
    import os
    mask = os.umask(0)
    os.umask(mask)
    return mask

"""The configuration's checks, splitting records into shards, each shard's
time limit, merging the shards' tables, and the plot, for the Snakefile.
Every file is written under a temporary name beside its target and renamed
over it only when complete."""
import math
import os

import tolvane

# tolvane-sweep's bounds
SEED_MAX = 2**64 - 1
RUNS_MAX = 10**9
BLOCK_MAX = 10**6
THREADS_MAX = 1024
# The cost of one run grows as about the sixth power of the leader's length
# (one core: about 0.04 ms at 50 nt, 1.2 s on average at 299 nt).
COST_EXPONENT = 6
COST_LENGTH = 299


def _whole(config, key, low, high, problems, default=None):
    """config[key] as an int in [low, high], or None with a problem noted."""
    value = config.get(key, default)
    if isinstance(value, bool) or not isinstance(value, int):
        shown = repr(value) if isinstance(value, str) else value
        problems.append(f"{key}: {shown} is not a whole number ({low} to {high})")
        return None
    if not low <= value <= high:
        problems.append(f"{key}: {value} is out of range ({low} to {high})")
        return None
    return value


def _positive(config, key, problems, default):
    value = config.get(key, default)
    if isinstance(value, bool) or not isinstance(value, (int, float)) or \
            not math.isfinite(value) or value <= 0:
        problems.append(f"{key}: {value!r} is not a positive number")
        return None
    return float(value)


def _list_text(values):
    """A list of concentrations as tolvane-sweep's list text (a text as it is)."""
    return ",".join(str(c) for c in values) if isinstance(values, list) else str(values)


def _list_problem(values):
    """What is wrong with a list of concentrations (None when it is good)."""
    empty = "the grid is empty (give concentrations, e.g. \"0,0.1,1\")"
    if isinstance(values, bool) or not isinstance(values, (str, int, float, list)):
        return empty
    text = _list_text(values)
    if not text.strip():
        return empty
    try:
        return None if tolvane.grid(text) else empty
    except ValueError as e:
        return str(e).removeprefix("--conc: ")


def _check_grid(grid, problems):
    """Checks the `grid` key (amino acid -> concentrations, in order; empty or absent:
    off); True when it is on, so that `conc` is not to be given."""
    if grid is None or grid == {} or grid == "":
        return False
    if not isinstance(grid, dict):
        problems.append("grid: give a mapping of amino acid -> concentrations, "
                        "e.g. {THR: \"0,0.1,1\", ILE: \"0.5,2\"}")
        return True
    seen = set()
    for name, values in grid.items():
        if not isinstance(name, str) or not (name.isascii() and name.isalpha()):
            problems.append(f"grid: {name!r} is not an amino acid's name (e.g. THR)")
            continue
        if name.upper() in seen:
            problems.append(f"grid: {name.upper()} is given twice")
        seen.add(name.upper())
        problem = _list_problem(values)
        if problem:
            problems.append(f"grid: {name}: {problem}")
    if len(grid) > 3:
        problems.append("grid: at most three amino acids (tolvane's -D, -D2, -D3)")
    return True


def check_config(config):
    """The workflow's configuration checked before any job: a list of
    problems, one line each naming its key (empty when all is well). The
    values of the sweep (records, grid, amino acids, model options) are then
    checked by tolvane-sweep's own checks (tolvane.check)."""
    problems = []
    inputs = config.get("inputs")
    if isinstance(inputs, str):
        inputs = [inputs]
    if not isinstance(inputs, list) or not inputs or \
            not all(isinstance(p, str) and p for p in inputs):
        problems.append("inputs: give a list of one or more FASTA files")
    _whole(config, "seed", 0, SEED_MAX, problems)
    _whole(config, "runs", 1, RUNS_MAX, problems)
    _whole(config, "block", 0, BLOCK_MAX, problems, default=0)
    _whole(config, "threads", 1, THREADS_MAX, problems)
    _whole(config, "shard_size", 1, RUNS_MAX, problems)
    width = config.get("ci_width") or 0
    if isinstance(width, bool) or not isinstance(width, (int, float)) or not 0 <= width < 1:
        problems.append(f"ci_width: {width!r} is not a width between 0 and 1 (0: off)")
    elif width > 0:
        low = _whole(config, "min_runs", 1, RUNS_MAX, problems, default=100)
        high = _whole(config, "max_runs", 1, RUNS_MAX, problems, default=100000)
        if low is not None and high is not None and high < low:
            problems.append(f"max_runs: {high} is below min_runs ({low})")
    several = _check_grid(config.get("grid"), problems)
    conc = config.get("conc")
    if several:
        if conc is not None and _list_text(conc).strip():
            problems.append("grid: give it instead of conc (set conc to \"\" to sweep the grid)")
    else:
        problem = _list_problem(conc)
        if problem:
            problems.append(f"conc: {problem}")
    for key in ("aa", "model"):
        if config.get(key) is not None and not isinstance(config.get(key), str):
            problems.append(f"{key}: {config.get(key)!r} is not a text")
    for key in ("outdir", "tolvane_sweep"):
        if not isinstance(config.get(key), str) or not config.get(key).strip():
            problems.append(f"{key}: give a non-empty path")
    floor = _positive(config, "min_runtime", problems, 10)
    cap = _positive(config, "max_runtime", problems, 2880)
    _positive(config, "seconds_per_run", problems, 1.2)
    _positive(config, "runtime_margin", problems, 3)
    if floor is not None and cap is not None and floor > cap:
        problems.append(f"min_runtime: {config.get('min_runtime')} is above max_runtime "
                        f"({config.get('max_runtime')})")
    return problems


def most_runs(config):
    """The most runs a point may take: runs, or max_runs with ci_width."""
    return config.get("max_runs", 100000) if config.get("ci_width") else config["runs"]


def grid_text(config):
    """The configured grid as tolvane-sweep's --conc text ("" with `grid`)."""
    conc = config.get("conc")
    return "" if conc is None or config.get("grid") else _list_text(conc)


def grids(config):
    """The configured amino acids and their lists, in order, as (name, list text)
    pairs: tolvane-sweep's --grid NAME=LIST options (empty: the sweep is over `conc`)."""
    return [(name, _list_text(values)) for name, values in (config.get("grid") or {}).items()]


def points(config):
    """The points of each leader's sweep: the grid's concentrations, or with `grid` the
    product of its amino acids' list lengths."""
    several = grids(config)
    if not several:
        return len(tolvane.grid(grid_text(config)))
    return math.prod(len(tolvane.grid(text)) for _, text in several)


def runtime_minutes(lengths, points, runs, threads, config, attempt=1):
    """The time limit of a job that sweeps leaders of these lengths over
    `points` concentrations with `runs` runs each on `threads` cores: the
    expected cost from the cost per length (seconds_per_run at 299 nt, scaled
    by the sixth power of the length), times runtime_margin and the attempt
    number, in whole minutes, at least min_runtime and at most max_runtime."""
    per_run = float(config.get("seconds_per_run", 1.2))
    seconds = sum(points * runs * per_run * (n / COST_LENGTH) ** COST_EXPONENT for n in lengths)
    minutes = math.ceil(seconds * float(config.get("runtime_margin", 3)) * attempt
                        / threads / 60)
    floor = math.ceil(float(config.get("min_runtime", 10)))
    cap = math.floor(float(config.get("max_runtime", 2880)))
    return max(floor, min(cap, minutes))


def records(paths):
    """The records of all inputs, checked as tolvane-sweep checks them (raises
    ValueError with its message)."""
    return tolvane.read_fasta(list(paths))


def _log(log, line):
    if log:
        with open(log, "a") as f:
            f.write(line + "\n")


def split(paths, size, outputs, log=None):
    """Writes the records of `paths` in order into the shard files `outputs`,
    `size` records each."""
    recs = records(paths)
    for k, out in enumerate(outputs):
        tolvane.write_fasta(recs[k * size:(k + 1) * size], out)
    _log(log, f"split: {len(recs)} records into {len(outputs)} shards of up to {size}")


def _replace(path, text):
    tmp = f"{path}.tmp"
    try:
        with open(tmp, "w") as f:
            f.write(text)
        os.replace(tmp, path)
    except BaseException:
        if os.path.exists(tmp):
            os.remove(tmp)
        raise


def merge(parts, out, log=None):
    """Concatenates tables with one header line each, in the given order, under
    that header (which every part must share)."""
    header, body = None, []
    for part in parts:
        with open(part) as f:
            lines = f.read().splitlines(keepends=True)
        if not lines:
            raise ValueError(f"{part}: empty table")
        if header is None:
            header = lines[0]
        elif lines[0] != header:
            raise ValueError(f"{part}: its header differs from {parts[0]}'s")
        body.extend(lines[1:])
    _replace(out, (header or "") + "".join(body))
    _log(log, f"merge: {len(body)} rows of {len(parts)} tables into {out}")


def summary(table, out, log=None):
    """tolvane-sweep's summary of the rows of a merged table (the response test is
    adjusted over all leaders, as in one run over all records)."""
    rows = tolvane.read_table(table, frame=False)
    _replace(out, tolvane.summary(rows))
    _log(log, f"summary: {len(rows)} rows of {table} into {out}")


def plot(table, out, log=None):
    """tolvane-sweep's plot of the rows of a merged table."""
    rows = tolvane.read_table(table, frame=False)
    _replace(out, tolvane.plot_svg(rows))
    _log(log, f"plot: {len(rows)} rows of {table} into {out}")

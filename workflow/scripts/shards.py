"""Splitting records into shards, merging the shards' tables, and the plot,
for the Snakefile. Every file is written under a temporary name beside its
target and renamed over it only when complete."""
import os

import tolvane


def records(paths):
    """The records of all inputs, checked as tolvane-sweep checks them (raises
    ValueError with its message)."""
    return tolvane.read_fasta(list(paths))


def split(paths, size, outputs):
    """Writes the records of `paths` in order into the shard files `outputs`,
    `size` records each."""
    recs = records(paths)
    for k, out in enumerate(outputs):
        tolvane.write_fasta(recs[k * size:(k + 1) * size], out)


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


def merge(parts, out):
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


def summary(table, out):
    """tolvane-sweep's summary of the rows of a merged table (the response test is
    adjusted over all leaders, as in one run over all records)."""
    _replace(out, tolvane.summary(tolvane.read_table(table, frame=False)))


def plot(table, out):
    """tolvane-sweep's plot of the rows of a merged table."""
    _replace(out, tolvane.plot_svg(tolvane.read_table(table, frame=False)))

#!/usr/bin/env python3
"""Prints the tables of docs/science.md from the outputs of the sweeps it
describes (run from the repository's top folder after building):

  build/release/tolvane-sweep examples/leaders.fa flat.fa --runs 2000 \
      --conc 0,log:0.005:50:13 --tsv build/science.tsv --summary build/science-summary.tsv \
      --runs-tsv build/science-runs.tsv --svg build/science.svg
  python3 docs/science-tables.py build/science.tsv build/science-summary.tsv build/science-runs.tsv

where flat.fa holds trpL tagged HIS (">trpL_HIS aa=HIS" and the sequence of examples/trpL.seq).
Standard library only."""
import collections
import sys


def table(path):
    lines = open(path).read().splitlines()
    head = lines[0].split("\t")
    return [dict(zip(head, l.split("\t"))) for l in lines[1:]]


points, summary, runs = (table(p) for p in sys.argv[1:4])

print("| leader | aa | p_term at 0 | lowest (at c) | at the highest c | p_response | responds "
      "| switch c | 95 % interval |")
print("|---|---|---|---|---|---|---|---|---|")
for s in summary:
    rows = [r for r in points if r["leader"] == s["leader"]]
    interval = f"{s['switch_low']}–{s['switch_high']}" if s["switch_low"] else "—"
    print(f"| {s['leader']} | {s['aa']} | {rows[0]['p_term']} | {s['p_min']} ({s['conc_min']}) "
          f"| {rows[-1]['p_term']} | {s['p_response']} | {s['responds']} "
          f"| {s['switch_conc'] or '—'} | {interval} |")
print()

# Where the ribosome ends up: the runs that end at a regulating codon, by
# ribosome edge x, with how many of them terminated.
print("| leader | c | runs ending at a regulating codon: x (of them terminated) | at the stop codon |")
print("|---|---|---|---|")
at = collections.defaultdict(collections.Counter)
term = collections.defaultdict(collections.Counter)
stop = collections.Counter()
for r in runs:
    key = (r["leader"], r["conc"])
    if r["mark"] == "r":
        at[key][int(r["x"])] += 1
        term[key][int(r["x"])] += r["outcome"] == "T"
    elif r["mark"] == "s":
        stop[key] += 1
for key in sorted(set(at) | set(stop), key=lambda k: (k[0], float(k[1]))):
    if key[1] not in ("0", "0.02321", "0.1077", "0.5"):
        continue
    cells = ", ".join(f"{x}: {n} ({term[key][x]})" for x, n in sorted(at[key].items()))
    print(f"| {key[0]} | {key[1]} | {cells or '—'} | {stop[key]} |")

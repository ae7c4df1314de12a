#!/usr/bin/env python3
"""The thrL surface of docs/science.md: p_term of the E. coli thr leader over
a grid of Thr and Ile concentrations (tolvane-sweep --grid THR=... --grid
ILE=...: every combination, each amino acid at its own concentration), with
the 95 % Wilson intervals, the response to Thr at each Ile concentration and
where the ribosome ends. Runs tolvane-sweep once and prints the page's tables
(Markdown); run from the repository's top folder after building:

  python3 docs/science-surface.py [TOLVANE-SWEEP [OUTDIR]]

(defaults build/release/tolvane-sweep and build). The sweep's table, summary,
per-run table and plot are left in OUTDIR as thrL-surface.{tsv,summary.tsv,
runs.tsv,svg}. The seed is tolvane-sweep's default base seed, so every
number is the same on every run. Standard library only."""
import collections
import os
import subprocess
import sys

GRID = ["0", "0.01", "0.03", "0.1", "0.3", "1", "3", "10"]  # both amino acids, c / c0
RUNS = 2000
TITLE = "thrL: termination against Thr, one curve per Ile concentration"


def thrl():
    """The letters of the thrL record of examples/leaders.fa."""
    records, name = {}, None
    for line in open("examples/leaders.fa"):
        line = line.strip()
        if line.startswith(">"):
            name = line[1:].split()[0]
            records[name] = ""
        elif name:
            records[name] += line
    return records["thrL"]


def table(path):
    lines = open(path).read().splitlines()
    head = lines[0].split("\t")
    return [dict(zip(head, line.split("\t"))) for line in lines[1:]]


def sweep(program, out):
    """Runs the sweep; returns the paths of its point table, summary and run table."""
    fasta = os.path.join(out, "thrL-surface.fa")
    with open(fasta, "w") as f:
        f.write(f">thrL aa=THR,ILE\n{thrl()}\n")
    stem = os.path.join(out, "thrL-surface")
    subprocess.run([program, "--quiet", fasta, "--grid", "THR=" + ",".join(GRID),
                    "--grid", "ILE=" + ",".join(GRID), "--runs", str(RUNS),
                    "--title", TITLE, "--size", "720x560",
                    "--tsv", stem + ".tsv", "--summary", stem + ".summary.tsv",
                    "--runs-tsv", stem + ".runs.tsv", "--svg", stem + ".svg"], check=True)
    return stem + ".tsv", stem + ".summary.tsv", stem + ".runs.tsv"


def main():
    program = sys.argv[1] if len(sys.argv) > 1 else "build/release/tolvane-sweep"
    out = sys.argv[2] if len(sys.argv) > 2 else "build"
    os.makedirs(out, exist_ok=True)
    points, summary, runs = sweep(program, out)
    rows = {(r["conc_THR"], r["conc_ILE"]): r for r in table(points)}

    def grid(title, cell):
        print(f"| {title} | " + " | ".join(f"Thr {t}" for t in GRID) + " |")
        print("|---" * (len(GRID) + 1) + "|")
        for ile in GRID:
            print(f"| Ile {ile} | " + " | ".join(cell(rows[t, ile]) for t in GRID) + " |")
        print()

    grid("p_term", lambda r: r["p_term"])
    grid("95 % interval", lambda r: f"{r['ci_low']}–{r['ci_high']}")
    grid("at the stop codon", lambda r: r["stall_stop"])
    widest = max(float(r["ci_high"]) - float(r["ci_low"]) for r in rows.values())
    print(f"widest interval: {widest:.4f}")
    print()

    # The response to Thr along each Ile line (the summary's rows, one per
    # curve) and its switch.
    print("| Ile | p_response (Thr) | responds | Thr switch | 95 % interval |")
    print("|---|---|---|---|---|")
    for s in table(summary):
        interval = f"{s['switch_low']}–{s['switch_high']}" if s["switch_low"] else "—"
        print(f"| {s['conc_ILE']} | {s['p_response']} | {s['responds']} "
              f"| {s['switch_conc'] or '—'} | {interval} |")
    print()

    # Where the ribosome ends at the corners and at the dips: the most
    # frequent final marks and ribosome edges x.
    ends = collections.defaultdict(collections.Counter)
    for r in table(runs):
        ends[r["conc_THR"], r["conc_ILE"]][(r["mark"], int(r["x"]))] += 1
    print("| Thr | Ile | where the ribosome ends: mark x (runs) |")
    print("|---|---|---|")
    for t, ile in [("0", "10"), ("10", "0"), ("0.1", "10"), ("10", "0.1"), ("10", "10")]:
        top = ", ".join(f"{m} {x} ({n})" for (m, x), n in ends[t, ile].most_common(4))
        print(f"| {t} | {ile} | {top} |")


if __name__ == "__main__":
    main()

#!/usr/bin/python3
"""Writes the identity-check corpus: input files and a case list.

    gencorpus.py OUTDIR [--seed N]

OUTDIR/inputs/ receives the sequence files, OUTDIR/cases.tsv one case per
line: id, quick flag (1 = part of the --quick subset), the files to copy into
the case's run directory (src=dst, space separated, src relative to inputs/;
an empty src with a dst ending in / makes that directory instead),
the command line (shell words) and the program it runs (tolvane or
tolvane-sweep).  A case whose files include stdin.in reads it as its
standard input.  The same seed always gives the same
corpus, byte for byte.
"""

import os
import random
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.dirname(os.path.dirname(HERE))

# A terminator hairpin with its U-run, appended to some random bodies so that
# their runs can end in termination.
TERMINATOR = "gcccgcctaatgagcgggcttttttttt"


class Corpus:
    def __init__(self, outdir, seed):
        self.rng = random.Random(seed)
        self.inputs = os.path.join(outdir, "inputs")
        os.makedirs(self.inputs, exist_ok=True)
        self.cases = []
        self.files = {}

    def addfile(self, name, text):
        assert name not in self.files, name
        self.files[name] = text
        with open(os.path.join(self.inputs, name), "w", newline="") as f:
            f.write(text)
        return name

    def case(self, cid, args, files, quick=False, program="tolvane"):
        """files: list of input names (copied under the same name) or (src, dst)."""
        pairs = []
        for f in files:
            src, dst = (f, f) if isinstance(f, str) else f
            pairs.append(f"{src}={dst}")
        self.cases.append((cid, "1" if quick else "0", " ".join(pairs), shlex.join(args), program))

    def write(self, outdir):
        with open(os.path.join(outdir, "cases.tsv"), "w") as f:
            for i, (cid, quick, files, args, program) in enumerate(self.cases):
                f.write(f"{i:04d}-{cid}\t{quick}\t{files}\t{args}\t{program}\n")


def randseq(rng, n, gc):
    out = []
    for _ in range(n):
        if rng.random() < gc:
            out.append(rng.choice("gc"))
        else:
            out.append(rng.choice("at"))
    return "".join(out)


def leaders(c):
    names = {}
    with open(os.path.join(REPO, "examples", "trpL.seq")) as f:
        names["trpL"] = c.addfile("trpL.seq", f.read())
    for stem in ("hisL", "pheL", "thrL"):
        with open(os.path.join(HERE, "leaders", stem + ".seq")) as f:
            names[stem] = c.addfile(stem + ".seq", f.read())
    return names


def targeted(c, L):
    """Hand-picked cases: every mode, output bit and start option on the leaders."""
    trp, his, phe, thr = L["trpL"], L["hisL"], L["pheL"], L["thrL"]
    k = [  # (id, args, quick)
        ("readme", ["-Z5", "-SV2024", trp, "trpL.out"], True),
        ("single-run", ["-SV3", trp], True),
        ("noseed", ["-Z2", trp], True),
        ("exclude", ["-Z3", "-SV7", "-X30,4", trp], True),
        ("exclude-many", ["-Z2", "-SV8", "-X10,5,60,8,90,3", his], False),
        ("exclude-term", ["-Z3", "-SV9", "-X89,8", trp], False),
        ("start-sp", ["-Z3", "-SV10", "-SP30", trp], True),
        ("start-sr", ["-Z3", "-SV11", "-SR25", trp], True),
        ("start-both", ["-Z3", "-SV12", "-SP40", "-SR20", "-X50,5", phe], False),
        ("knots", ["-KN1", "-Z3", "-I2000", "-SV2", trp], True),
        ("knots-trace", ["-O24", "-KN1", "-I300", "-SV7", trp], True),
        ("knots-half", ["-KN0.5", "-Z2", "-I1500", "-SV13", his], False),
        ("knots-thr", ["-KN1", "-Z2", "-I1000", "-SV14", "-DTHR", "-D2ILE", thr], False),
        ("eq", ["-J3", "-I2000", "-SV3", trp], True),
        ("eq-freq", ["-J5", "-JF1", "-I2000", "-SV4", his], True),
        ("eq-last", ["-J4", "-JI100", "-I1500", "-SV5", phe], True),
        ("eq-freq-last", ["-J6", "-JF1", "-JI300", "-I1000", "-SV6", thr], False),
        ("eq-knots", ["-J5", "-KN1", "-I800", "-SV3", phe], True),
        ("eq-window", ["-J3", "-SP60", "-SR5", "-I800", "-SV15", trp], False),
        ("eq-trace", ["-J2", "-O9", "-I200", "-SV16", trp], False),
        ("eq-oh", ["-J3", "-OH1", "-I500", "-SV17", trp], False),
        ("list-r1", ["-R1", "-O2", trp], True),
        ("list-r2-index", ["-R2", "-O2", "-OI1", his], True),
        ("list-r4-sparse", ["-R4", "-O2", "-OR1", phe], True),
        ("list-r3-full", ["-R3", "-O3", "-OR2", "-OI1", thr], True),
        ("list-r5", ["-R5", "-O2", "-OR2", "-OH1", trp], False),
        ("list-r6", ["-R6", "-O2", "-OR1", his], False),
        ("list-r7", ["-R7", "-O2", "-OI1", phe], False),
        ("list-nohelix-bit", ["-R1", trp], False),
        ("helix-kinetic", ["-O3", "-OI1", "-OR2", "-Z1", "-SV18", trp], False),
        ("trace-o4", ["-O4", "-SV19", trp], True),
        ("trace-o5", ["-O5", "-Z2", "-SV20", his], False),
        ("trace-o8", ["-O8", "-I400", "-SV21", trp], True),
        ("trace-o16", ["-O16", "-I400", "-SV22", phe], True),
        ("trace-o24", ["-O24", "-I300", "-SV23", thr], False),
        ("trace-o32", ["-O32", "-I200", "-SV24", trp], True),
        ("trace-o33", ["-O33", "-Z2", "-I200", "-SV3", trp], True),
        ("trace-o63", ["-O63", "-I100", "-SV25", trp], False),
        ("trace-o0", ["-O0", "-Z3", "-SV26", trp], False),
        ("trace-o32-knots", ["-O32", "-KN1", "-I150", "-SV27", his], False),
        ("trace-overtake", ["-O32", "-LARI100", "-LAPO10", "-I20", "-SP80", "-SR60", "-SV6", trp], True),
        ("trace-o33-term", ["-O33", "-LARI100", "-LAPO10", "-I30", "-SP90", "-SR70", "-SV8", trp], False),
        ("html-1", ["-OH1", "-Z2", "-SV28", trp], True),
        ("html-2", ["-OH2", "-Z2", "-SV29", trp], True),
        ("html-3", ["-OH3", "-SV30", trp], True),
        ("html-4", ["-OH4", "-Z2", "-SV31", trp], False),
        ("html-7-limit", ["-OH7", "-OL60", "-SV5", trp], True),
        ("html-8", ["-OH8", "-Z2", "-SV32", his], True),
        ("html-16", ["-OH16", "-Z2", "-SV33", phe], True),
        ("html-32", ["-OH32", "-Z2", "-SV34", thr], True),
        ("html-63", ["-OH63", "-Z2", "-SV35", trp], True),
        ("html-63-nolimit", ["-OH63", "-OL0", "-Z2", "-SV36", trp], False),
        ("html-11-limit", ["-OH11", "-OL100", "-Z3", "-SV37", his], False),
        ("html-19-knots", ["-OH19", "-KN1", "-I500", "-SV38", trp], False),
        ("html-40", ["-OH40", "-OL0", "-SV39", phe], False),
        ("html-trace", ["-OH3", "-O33", "-I100", "-SV40", trp], False),
        ("aa-his", ["-DHIS", "-C0.05", "-Z3", "-SV41", his], True),
        ("aa-phe", ["-DPHE", "-C2", "-CZ0.5", "-Z3", "-SV42", phe], False),
        ("aa-thr-ile", ["-DTHR", "-D2ILE", "-C0.1", "-Z3", "-SV43", thr], True),
        ("aa-three", ["-DTHR", "-D2ILE", "-D3LEU", "-Z2", "-SV44", thr], False),
        ("aa-starve", ["-C0", "-Z4", "-SV45", trp], True),
        ("aa-excess", ["-C20", "-Z4", "-SV46", trp], False),
        ("aa-short", ["-dLeu", "-lari7.5", "-Z2", "-SV47", his], False),
        ("rate-e0", ["-E0", "-Z2", "-SV48", trp], True),
        ("rate-e2", ["-E2", "-Z2", "-SV49", trp], False),
        ("rate-e3", ["-E3", "-Q20", "-Z2", "-SV50", his], False),
        ("rate-q", ["-Q50", "-Z2", "-SV51", trp], True),
        ("rate-q-then-e", ["-Q50", "-E1", "-Z2", "-SV52", trp], False),
        ("rate-q0", ["-Q0", "-Z2", "-SV53", trp], False),
        ("fformula", ["-FA", "-FM1", "-FL20", "-FP0.2", "-FR1.5", "-FD25", "-B0.8", "-Z3", "-SV54", trp], False),
        ("energy", ["-AL0.5", "-ML12", "-GLB5", "-GLP3", "-GLI1", "-GLC4", "-T300", "-Z2", "-SV55", trp], False),
        ("helix-lengths", ["-H4", "-HH4", "-LMIN4", "-LMAX30", "-PR1", "-PS1", "-Z2", "-SV56", his], False),
        ("manual-helix", ["-MN3", "-ME2.5", "-MH4", "-Z2", "-SV57", trp], False),
        ("kinetic-rates", ["-LAPO20", "-LARI30", "-LAUR5", "-LPOL3", "-LRIB10", "-K500", "-Z3", "-SV58", trp], False),
        ("urun", ["-LURA4", "-U0.7", "-UG2", "-UN2", "-Z3", "-SV59", his], False),
        ("urun-count", ["-U5", "-Z2", "-SV60", thr], False),
        ("overrun", ["-I50", "-Z3", "-SV61", trp], True),
        ("temperature", ["-T350", "-Z2", "-SV62", phe], False),
        ("mixed", ["-E0", "-Q20", "-N2", "-X30,4", "-FA", "-FM1", "-D2LEU", "-Z3", "-SV9", "-O5", trp], True),
    ]
    for g in (0, 1, 2, 3, 5):
        k.append((f"gen-n{g}", [f"-N{g}", "-Z3", "-SV63", trp], True))
        k.append((f"gen-n{g}-knots", [f"-N{g}", "-KN1", "-Z1", "-I800", "-SV64", his], False))
        k.append((f"gen-n{g}-eq", [f"-N{g}", "-J3", "-I600", "-SV65", phe], False))
    for cid, args, quick in k:
        files = [a for a in args if a in L.values()]
        c.case(cid, args, files, quick)

    # output names and modes
    c.case("outname", ["-Z2", "-SV66", "in.seq", "result.txt"], [(trp, "in.seq")], True)
    c.case("dotted-stem", ["-OH1", "-Z1", "-SV67", "x.y.seq"], [(trp, "x.y.seq")], False)
    c.case("no-dot", ["-Z1", "-SV68", "lead"], [(trp, "lead")], False)
    prior = c.addfile("prior.out", "an earlier report\n")
    c.case("append", ["-A", "-Z2", "-SV69", trp], [trp, (prior, "trpL.out")], True)
    c.case("overwrite", ["-Z2", "-SV69", trp], [trp, (prior, "trpL.out")], False)


def variants(c):
    """The same leader spelt differently: upper case, u for t, CRLF, extra lines."""
    with open(os.path.join(REPO, "examples", "trpL.seq")) as f:
        trp = f.read().strip()
    c.addfile("upper.seq", trp.upper().replace("T", "U") + "\n")
    c.addfile("crlf.seq", trp + "\r\n")
    c.addfile("extra.seq", trp + "\nthis line is ignored\n")
    c.addfile("nonl.seq", trp)
    for name, quick in (("upper.seq", True), ("crlf.seq", True), ("extra.seq", False), ("nonl.seq", False)):
        c.case("spelling-" + name.split(".")[0], ["-Z2", "-SV70", name], [name], quick)


def bad(c):
    """Inputs and command lines the program refuses: statuses and messages."""
    good = c.addfile("ok.seq", "gggaaacccuuuugggaaaccc\n")
    c.addfile("badletter.seq", "acgtacgnacgtacgt\n")
    c.addfile("blank.seq", "acgt acgtacgt\n")
    c.addfile("toolong.seq", "acgu" * 75 + "\n")  # 300 letters
    c.addfile("maxlen.seq", ("gcgcaaaagcgc" * 25)[:299] + "\n")
    c.addfile("nohelix.seq", "a" * 40 + "\n")
    c.addfile("empty.seq", "")
    cases = [
        ("help-none", [], [], True),
        ("help-h", ["-h"], [], False),
        ("help-q", ["?"], [], False),
        ("bad-letter", ["-Z1", "-SV1", "badletter.seq"], ["badletter.seq"], True),
        ("bad-blank", ["-Z1", "-SV1", "blank.seq"], ["blank.seq"], False),
        ("missing-file", ["-Z1", "nosuch.seq"], [], True),
        ("no-infile", ["-Z1"], [], False),
        ("too-long", ["-Z1", "toolong.seq"], ["toolong.seq"], True),
        ("max-length", ["-Z1", "-SV2", "-I200", "maxlen.seq"], ["maxlen.seq"], True),
        ("no-helices", ["-Z1", "nohelix.seq"], ["nohelix.seq"], True),
        ("empty-file", ["-Z1", "empty.seq"], ["empty.seq"], False),
        ("bad-option", ["-V", good], [good], True),
        ("bad-gen", ["-N4", good], [good], True),
        ("bad-gen6", ["-N6", good], [good], False),
        ("bad-temp", ["-T99.9", "-T400.1", good], [good], False),
        ("bad-z", ["-Z-3", good], [good], False),
        ("bad-x", ["-X299,2", good], [good], False),
        ("bad-x-comma", ["-X10", good], [good], False),
        ("bad-aa", ["-DXYZ", good], [good], False),
        ("bad-aa2", ["-D2QQQ", good], [good], False),
        ("bad-many", ["-V", "-W", "-Y", "-Q-1", good], [good], True),
        ("extra-name", [good, "a.out", "c"], [good], True),
        ("help-late", [good, "-H"], [good], False),
        ("out-unwritable", ["-Z1", good, "nodir/r.out"], [good], True),
        ("html-unwritable", ["-OH1", "-Z1", good, "r.out"], [good, ("", "ok.html/")], False),
    ]
    for cid, args, files, quick in cases:
        c.case(cid, args, files, quick)
    c.case("small-ok", ["-Z3", "-SV71", good], [good], True)


def sweeps(c):
    """tolvane-sweep on a small FASTA corpus: every output, the model options,
    the seed modes, and the inputs and command lines it refuses."""
    with open(os.path.join(REPO, "examples", "leaders.fa")) as f:
        text = f.read()
    fa = c.addfile("leaders.fa", text)
    two = c.addfile("two.fa", ">ok1\ngggaaacccuuuugggaaaccc\n>ok2 aa=HIS\nggcgcaaaagcgcc\naaaaagggcccc\n")
    thrtext = ">thrL" + text.split(">thrL", 1)[1].split(">", 1)[0]
    thr = c.addfile("thr.fa", thrtext)
    untagged = c.addfile("untagged.fa", ">thrL-untagged\n" + thrtext.split("\n", 1)[1])
    mixed = c.addfile("mixed.fa", ">flat aa=none\ngggaaacccuuuugggaaaccc\n"
                      ">own aa=THR,ILE:2\nauggcgaucaccauuaccaccuaagggcgcaaaagcgccuuuuu\n"
                      ">plain aa=THR\nauggcgaccaccuaagggcgcaaaagcgccuuuuu\n")
    c.addfile("bad.fa", ">x\nacgnacgt\n")
    c.addfile("nohelix.fa", ">poly\n" + "a" * 40 + "\n")
    outs = ["--tsv", "t.tsv", "--summary", "s.tsv", "--runs-tsv", "r.tsv", "--svg", "p.svg"]
    small = ["--runs", "3", "--threads", "2"]
    cases = [
        ("all-outputs", [fa] + small + ["--conc", "0,0.2,2", "--seed", "7"] + outs, [fa], True),
        ("stdout", [two] + small + ["--conc", "0,1"], [two], True),
        ("model", [two] + small + ["--conc", "0.5", "--", "-LAPO30", "-KN1", "-N3"], [two], True),
        ("common-seed", [two] + small + ["--conc", "0,0.1,5", "--common-seed", "--seed", "99"], [two], False),
        ("log-grid", [two, "--runs", "2", "--conc", "0,log:0.01:20:4", "--aa", "THR,ILE", "--quiet"], [two], False),
        ("stdin", ["-"] + small + ["--conc", "1"], [(two, "stdin.in")], False),
        ("grid-two", [thr] + small + ["--grid", "THR=0,0.2,2", "--grid", "ILE=0.1,5", "--seed", "11"] + outs,
         [thr], True),
        ("grid-three", [untagged, "--runs", "2", "--grid", "THR=0,1", "--grid", "ILE=0.5,2",
                        "--grid", "VAL=1,3", "--quiet"], [untagged], False),
        ("grid-untagged-refused", [thr, "--runs", "2", "--grid", "THR=1", "--grid", "VAL=1"], [thr], False),
        ("aa-none-own-conc", [mixed] + small + ["--conc", "0,0.3,3"] + outs, [mixed], True),
        ("grid-with-conc", [thr, "--conc", "1", "--grid", "THR=0,1"], [thr], False),
        ("grid-bad-aa", [thr, "--grid", "XYZ=0,1", "--grid", "ILE=1"], [thr], False),
        ("bad-letter", ["bad.fa", "--runs", "2"], ["bad.fa"], True),
        ("no-helices", ["nohelix.fa", "--runs", "2"], ["nohelix.fa"], False),
        ("missing", ["nosuch.fa", "--runs", "2"], [], False),
        ("refused-option", [two, "--runs", "2", "--", "-Z5"], [two], True),
        ("bad-runs", [two, "--runs", "0"], [two], False),
        ("bad-conc", [two, "--conc", "0,-1"], [two], False),
    ]
    for cid, args, files, quick in cases:
        c.case("sweep-" + cid, args, files, quick, program="tolvane-sweep")


def randomcases(c, count):
    """Random sequences with random option sets."""
    rng = c.rng
    kinds = [
        ("uniform", 0.5, False),
        ("gcrich", 0.75, False),
        ("atrich", 0.25, False),
        ("uniform-term", 0.5, True),
        ("gcrich-term", 0.7, True),
        ("atrich-term", 0.3, True),
    ]
    aas = "ALA ARG ASN ASP CYS GLN GLU GLY HIS ILE LEU LYS MET PHE PRO SER TRP THR TYR VAL".split()
    for i in range(count):
        kind, gc, term = kinds[i % len(kinds)]
        if i % 17 == 5:
            kind, term = "alternating", False
            n = rng.randint(10, 40)
            seq = ("gc" * 150)[:n]
        elif i % 13 == 7:
            kind, term = "hairpins", True
            arm = randseq(rng, rng.randint(4, 9), 0.6)
            comp = arm[::-1].translate(str.maketrans("acgt", "tgca"))
            body = randseq(rng, rng.randint(5, 60), 0.5)
            seq = body + arm + randseq(rng, rng.randint(3, 8), 0.3) + comp + "tttttttt"
        else:
            # lengths across the whole range, short ones more often
            n = rng.choice([rng.randint(10, 60), rng.randint(10, 150), rng.randint(10, 299)])
            if term:
                n = max(10, min(n, 299 - len(TERMINATOR)))
                seq = randseq(rng, n, gc) + TERMINATOR
            else:
                seq = randseq(rng, n, gc)
        name = f"r{i:03d}.seq"
        c.addfile(name, seq + "\n")
        n = len(seq)
        # The cost grows with the length, the step limit per window and the
        # number of runs, and steeply with pseudoknots and with repetitive
        # sequences (many helices): long or repetitive inputs get small limits
        # and neither pseudoknots nor the equilibrium walk.
        heavy = n > 150 or kind == "alternating"
        if heavy:
            ilim = rng.choice([50, 100, 150])
            zmax = 2
            modes = ["kinetic", "list", "trace", "html"], [55, 15, 15, 15]
        else:
            ilim = rng.choice([100, 200, 500, 1000]) if n > 80 else rng.choice([200, 500, 1000, 2000])
            zmax = 4
            modes = ["kinetic", "eq", "list", "trace", "html"], [50, 15, 10, 12, 13]
        knots = not heavy
        mode = rng.choices(*modes)[0]
        args = []
        if mode == "kinetic":
            args += [f"-Z{rng.randint(1, zmax)}", f"-I{ilim}"]
            if knots and rng.random() < 0.4:
                args.append(f"-KN{rng.choice(['1', '0.5', '2'])}")
            if rng.random() < 0.3:
                args.append(f"-SP{rng.randint(1, max(1, n // 2))}")
            if rng.random() < 0.2:
                args.append(f"-SR{rng.randint(1, max(1, n // 3))}")
            if rng.random() < 0.25 and n > 20:
                pos = rng.randint(1, n - 5)
                args.append(f"-X{pos},{rng.randint(1, 5)}")
        elif mode == "eq":
            args += [f"-J{rng.randint(1, 8)}", f"-I{min(ilim, 800)}"]
            if rng.random() < 0.5:
                args.append("-JF1")
            if rng.random() < 0.4:
                args.append(f"-JI{rng.randint(1, ilim)}")
            if knots and rng.random() < 0.3:
                args.append("-KN1")
        elif mode == "list":
            args += [f"-R{rng.randint(1, 7)}", f"-O{rng.choice([2, 3, 2])}"]
            if rng.random() < 0.5:
                args.append("-OI1")
            if rng.random() < 0.5:
                args.append(f"-OR{rng.randint(1, 2)}")
        elif mode == "trace":
            args += [f"-O{rng.choice([4, 5, 8, 9, 16, 24, 25, 32, 33])}", f"-I{min(ilim, 100)}"]
            if knots and rng.random() < 0.3:
                args.append("-KN1")
        else:
            args += [f"-OH{rng.randint(1, 63)}", f"-Z{rng.randint(1, min(zmax, 3))}", f"-I{ilim}"]
            if rng.random() < 0.5:
                args.append(f"-OL{rng.choice([0, 40, 200])}")
        # a sprinkling of the other knobs
        if rng.random() < 0.4:
            args.append(f"-N{rng.choice([0, 1, 2, 3, 5])}")
        if rng.random() < 0.15:
            args.append(f"-E{rng.randint(0, 3)}")
        if rng.random() < 0.1:
            args.append(f"-Q{rng.choice([10, 50, 200])}")
        if rng.random() < 0.25:
            args.append(f"-D{rng.choice(aas)}")
            if rng.random() < 0.3:
                args.append(f"-D2{rng.choice(aas)}")
        if rng.random() < 0.2:
            args.append(f"-C{rng.choice(['0', '0.1', '2', '10'])}")
            if rng.random() < 0.5:
                args.append(f"-CZ{rng.choice(['0.5', '2'])}")
        if rng.random() < 0.1:
            args.append(f"-T{rng.choice([300, 320, 340]) if heavy else rng.choice([290, 320, 340])}")
        if rng.random() < 0.1:
            args.append("-FA")
        if rng.random() < 0.1:
            args.append(f"-H{rng.choice([2, 4])}")
        if rng.random() < 0.8:
            args.append(f"-SV{rng.randint(1, 2**31 - 1)}")
        args.append(name)
        c.case(f"rand-{kind}-{mode}", args, [name], quick=(i % 6 == 0))


def main(argv):
    if not argv or argv[0].startswith("-"):
        sys.stderr.write("usage: gencorpus.py OUTDIR [--seed N] [--random N]\n")
        return 2
    outdir = argv[0]
    seed, count = 20240611, 600
    rest = argv[1:]
    while rest:
        opt = rest.pop(0)
        if opt == "--seed" and rest:
            seed = int(rest.pop(0))
        elif opt == "--random" and rest:
            count = int(rest.pop(0))
        else:
            sys.stderr.write(f"gencorpus.py: unknown argument {opt}\n")
            return 2
    c = Corpus(outdir, seed)
    L = leaders(c)
    targeted(c, L)
    variants(c)
    bad(c)
    sweeps(c)
    randomcases(c, count)
    c.write(outdir)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))

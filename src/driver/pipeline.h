// The stages of one simulation as separate calls over its record, in the
// order runsimulation takes them: setup, buildmodel, writeheader, runall.
// Tests and benches drive a Sim through them.
#pragma once
#include "common/status.h"
#include "driver/simulation.h"
#include "kinetics/runloop.h"
#include "report/reporter.h"

namespace tolvane {

struct Sim;

// Puts params, seq into a fresh s, seeds the random streams (kNoSeed: from
// sinks.now) and, in EQ mode (-J), applies its overrides.
void setup(Sim& s, const Params& params, const Sequence& seq, const Sinks& sinks);
// In EQ mode: the whole sequence is one window of structural events only
// (one run, runsof(); labels and diagrams in the HTML file, htmlbits()).
void eqoverrides(Params& p, int length);
// The helix model: U-runs (kinetic mode), helices, involvement, relations,
// the table of roots (kinetic mode), the -R order. Fails with nohelices or
// toomanyhelices after the console line.
Outcome buildmodel(Sim& s, FILE* console = nullptr);
// The HTML head (with -OH or -J), the report's parameter header and the
// helix list (-O2), when something is written (w not null).
void writeheader(Reporter* w);
// The runs and the closing lines, then the end of the HTML file and its
// post-processing (sinks.htmlpath). The outcome carries the internal error,
// a failed write (io), or the post-processing's failure.
Outcome runall(Sim& s, Reporter* w, const Sinks& sinks, RunOutcome& out);
// The first output (report, then HTML file) whose stream met an error at a
// write (or, with flush, at flushing it now): "Cannot write output file
// \"%s\"\n\n" with its name from sinks on the console, and io.
Outcome writecheck(const Sinks& sinks, bool flush);
// Everything after setup: buildmodel, writeheader and (without -R) runall.
Outcome runstages(Sim& s, Reporter* w, const Sinks& sinks, RunOutcome& out);
// The summary counts and the run records of the runs into res (the
// records moved out of o).
void takeresult(SimResult& res, RunOutcome& o);
// The report's streams of the sinks.
ReportSinks reportsinks(const Sinks& sinks);
// The exit status tolvane ends with after that outcome: an internal error's
// number modulo 256 (-2 ends with 254), 1 after an allocation failure, 255
// for every other failure.
int exitcodeof(const Outcome& o);

}  // namespace tolvane

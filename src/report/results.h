// Run bookkeeping in the report: run headers, result lines and the summary.
#pragma once
#include "kinetics/runstate.h"

namespace tolvane {

struct Sim;

// The HTML header line of run r.
void runheader(Sim& s, int r);
// The result lines of the finished run r (t: the counts with it included).
void runresult(Sim& s, const RunTotals& t, int r, bool terminated);
// The probability of termination (z > 0) and, in EQ mode, the listing, then
// the resolve statistics.
void summary(Sim& s, const RunTotals& t);
// EQ mode: the best j macrostates of the ranking in the HTML file.
void eqlisting(Sim& s);

}  // namespace tolvane

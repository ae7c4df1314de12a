// Run bookkeeping in the report: run headers, result lines and the summary.
#pragma once
#include "kinetics/runstate.h"

namespace tolvane {

class Reporter;

// The HTML header line of run r.
void runheader(Reporter& w, int r);
// The result lines of the finished run r (t: the counts with it included).
void runresult(Reporter& w, const RunTotals& t, int r, bool terminated);
// The probability of termination (z > 0) and, in EQ mode, the listing, then
// the resolve statistics.
void summary(Reporter& w, const RunTotals& t);
// EQ mode: the best j macrostates of the ranking in the HTML file.
void eqlisting(Reporter& w);

}  // namespace tolvane

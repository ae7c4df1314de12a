// Run bookkeeping: run headers, result lines, counters and the summary.
#pragma once
#include <cstdint>
#include <ctime>

namespace tolvane {

struct Sim;

struct RunTotals {
  int Y = 0, N = 0, R = 0, S = 0, X = 0;  // one count per run each
  int64_t O = 0, I = 0;  // sums of per-run step counts: wider than one run's
  double simtime = 0;    // sum of the runs' model times
  int64_t knots = 0;     // sum of the runs' pseudoknot counts
  time_t start = 0;    // wall clock before the first run
};

// The HTML header line of run r.
void runheader(Sim& s, int r);
// Classifies and reports the finished run r.
void runresult(Sim& s, RunTotals& t, int r, bool terminated);
// The probability of termination (z > 0) and, in EQ mode, the listing, then
// the resolve statistics.
void summary(Sim& s, const RunTotals& t);

}  // namespace tolvane

// The stochastic runs (and the equilibrium search) and their results.
#pragma once
#include <vector>

#include "kinetics/runrecord.h"
#include "kinetics/runstate.h"

namespace tolvane {

struct Sim;

// What the runs leave: the totals of the summary and one record per run.
struct RunOutcome {
  RunTotals totals;
  std::vector<RunRecord> runs;
  bool keepruns = true;  // false: only the totals (no record per run is made)
};

// Performs the runs, telling s's observer each point the report shows
// (the closing lines too); out (may be null) receives the totals and the
// run records. Returns 0, or the internal error that ends the program (its
// console line in s.failure).
[[nodiscard]] int simulate(Sim& s, RunOutcome* out = nullptr);
// Counts the run that has just ended into t (kinetic mode: its class, its
// steps and overruns; always its model time).
void tallyrun(const Sim& s, RunTotals& t, bool terminated);

}  // namespace tolvane

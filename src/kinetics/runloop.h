// The stochastic runs (and the equilibrium search), their results and the
// closing lines.
#pragma once
#include <vector>

#include "kinetics/results.h"
#include "kinetics/runrecord.h"

namespace tolvane {

struct Sim;

// What the runs leave: the totals of the summary and one record per run.
struct RunOutcome {
  RunTotals totals;
  std::vector<RunRecord> runs;
};

// Performs the runs and writes the closing lines (summary, resolve
// statistics); out (may be null) receives the totals and the run records.
// Returns 0, or the internal error that ends the program (its console line
// in s.failure).
[[nodiscard]] int simulate(Sim& s, RunOutcome* out = nullptr);

}  // namespace tolvane

// The stochastic runs (and the equilibrium search), their results and the
// closing lines.
#pragma once

namespace tolvane {

struct Sim;

// Performs the runs and writes the closing lines (summary, resolve
// statistics). Returns 0, or the internal error that ends the program.
int simulate(Sim& s);

}  // namespace tolvane

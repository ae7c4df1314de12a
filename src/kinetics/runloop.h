// The stochastic runs (and the equilibrium search) and their results.
#pragma once
#include <functional>
#include <vector>

#include "common/params.h"
#include "common/status.h"
#include "kinetics/runrecord.h"
#include "kinetics/runstate.h"

namespace tolvane {

struct Sim;

// The -Z value the runs follow: 0 (one run, no summary) in EQ mode.
inline int runsof(const Params& p) { return p.eqmode() ? 0 : p.runs; }
// EQ mode's analysis window: the last eqlast steps, all maxiter when 0 or
// beyond it.
inline int eqwindow(const Params& p) {
  return p.eqlast == 0 || p.eqlast > p.maxiter ? p.maxiter : p.eqlast;
}

// What the runs leave: the totals of the summary and one record per run.
struct RunOutcome {
  RunTotals totals;
  std::vector<RunRecord> runs;
  bool keepruns = true;  // false: only the totals (no record per run is made)
  bool stopped = false;  // the observer could not write what it was told: the runs stopped
  // Polled after each run (and its record): true ends the runs there, with
  // `interrupted` (a front end's Ctrl-C).
  std::function<bool()> interrupt;
  bool interrupted = false;
};

// Performs the runs, telling s's observer each point the report shows
// (the closing lines too); out (may be null) receives the totals and the
// run records. Fails with the internal error that ends the program (its
// console line in the message); an observer whose output failed stops the
// runs with out->stopped.
Outcome simulate(Sim& s, RunOutcome* out = nullptr);
// EQ mode, after the run: the ranking's first eqstates macrostates into
// s.eqranked, their microstates restored where the store let them go.
void rankequilibrium(Sim& s);
// Counts the run that has just ended into t (kinetic mode: its class, its
// steps and overruns; always its model time).
void tallyrun(const Sim& s, RunTotals& t, bool terminated);

}  // namespace tolvane

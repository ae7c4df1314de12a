// RunState and RunTotals: what the run loop keeps between steps, and the
// counts over all runs.
#pragma once
#include <climits>
#include <cstdint>

namespace tolvane {

struct Macrostate;

struct RunState {
  Macrostate* current = nullptr;  // the RNA's macrostate (owned by the store)
  char mark = 'x';       // RibosomeMark: 'x' free, 'r' regulating, 's' stop
  double ribrate = 0;    // ribosome shift rate (checkcodon)
  double polrate = 0;    // polymerase shift rate
  double urrate = 0;     // disengagement rate
  double F = 0;          // F of the current step
  int changes = 0;       // macrostate steps since the last shift
  int diag = 0;          // largest hypohelices in the window
  double simtime = 0;    // model time of the run
  int events = 0;        // steps of the run
  int overruns = 0;      // steps taken at or above maxiter
  int knots = 0;         // pseudoknot sum over the run's steps
  // The codon check of the window's first step, for its later steps.
  bool codonknown = false;
  char codonmark = 'x';
  double codonrate = 0;
  // Whether the polymerase front lies on a terminating U-run, for the
  // polymerase position frontfor (the run's start forgets it).
  bool fronturun = false;
  int frontfor = INT_MIN;
  // The number of the window in the simulation (counted from 1 on; a
  // macrostate's kept rate sum of 0 belongs to none): a kept rate sum
  // belongs to the window it was worked out in.
  uint64_t windowserial = 1;
};

struct RunTotals {
  int Y = 0, N = 0, R = 0, S = 0, X = 0;  // one count per run each
  int64_t O = 0, I = 0;  // sums of per-run step counts: wider than one run's
  double simtime = 0;    // sum of the runs' model times
  int64_t knots = 0;     // sum of the runs' pseudoknot counts
};

}  // namespace tolvane

// RunState and RunTotals: what the run loop keeps between steps, and the
// counts over all runs.
#pragma once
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
  bool frontonurun = false;  // the polymerase front lies on a U-run (kinetic mode)
  // The window step's number in the simulation (never 0 once a window is
  // placed): a macrostate's kept rate sum belongs to one window.
  uint64_t windowserial = 0;
};

struct RunTotals {
  int Y = 0, N = 0, R = 0, S = 0, X = 0;  // one count per run each
  int64_t O = 0, I = 0;  // sums of per-run step counts: wider than one run's
  double simtime = 0;    // sum of the runs' model times
  int64_t knots = 0;     // sum of the runs' pseudoknot counts
};

}  // namespace tolvane

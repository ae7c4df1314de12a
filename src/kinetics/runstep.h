// The pieces of one stochastic run, so that a single step can be driven on
// its own: the run start, the window step, and the macrostate step taken
// apart into its visit, rates, draw, time advance and event.
#pragma once

#include "common/status.h"
#include "helix/urun.h"
#include "kinetics/runstate.h"
#include "macro/macrostate.h"

namespace tolvane {

struct Sim;

// Where a run goes after a step.
enum class Phase {
  window,          // a shift (or, in EQ mode, a dead end): a new window step
  macro,           // a transition: the next macrostate step
  terminated,      // the polymerase disengaged
  antiterminated,  // the polymerase ran off the end
  ended,           // EQ mode: maxiter steps taken
  error,           // an internal error; its outcome is handed back
};

// The event that a step takes.
enum class EventKind { polymerase, disengage, ribosome, minus, plus, none };
struct Event {
  EventKind kind = EventKind::none;
  int index = -1;  // neighbour index for minus / plus
};

// The rates of one step beyond those kept in RunState.
struct StepRates {
  double total = 0;         // the sum the draw is scaled by
  bool urun = false;        // the polymerase front is on a terminating U-run
  bool neighbours = false;  // the neighbours take part (below the -I limit)
};

// True when position pos lies in the sequence of length n and on a
// terminating U-run.
bool onurun(const UrunMask& urun, int n, int pos);

// The first event whose cumulative rate reaches threshold, with every
// fall-back; reads run's rates. urun: the polymerase front is on a U-run.
// eqmode: structural events only.
Event selectevent(const RunState& run, const Macrostate& m, double threshold, bool urun,
                  bool eqmode);

// Prepares run r: empty store, start window, cleared run state.
void runstart(Sim& s, int r);
// The helix model rebuilt with the excluded segments honoured, and the
// current macrostate (if any) carried over to it. none, or rebuildfailed
// after the message (too many helices, or none).
[[nodiscard]] EngineError reestablish(Sim& s);
// One window step. Fails with the internal error that ends the program
// (its console line told and in the message).
Outcome windowstep(Sim& s);
// One macrostate step and its event. On Phase::error, err holds the failure.
Phase macrostep(Sim& s, RunTotals& t, Outcome& err);

// The parts of macrostep, in its order.
// Counts the visit of m and expands its neighbourhood; fails as windowstep.
Outcome visit(Sim& s, Macrostate& m, RunTotals& t);
// The step's rates: the ribosome's codon, F, the polymerase and
// disengagement rates, the neighbours' share (or an overrun).
StepRates steprates(Sim& s, Macrostate& m);
// F of m in the current window, stored in m: computed at m's first step
// in the window and kept (computed again while a trace wants its terms, or
// when it warned).
double stepF(Sim& s, Macrostate& m);
// The step's random pair; false for a generator the command line refuses.
[[nodiscard]] bool draw(Sim& s, double& eta, double& xi);
// Moves model time on by the step (exponential in xi, or 1e-8 when frozen).
void advance(RunState& run, const StepRates& r, double xi);
// Takes the event: a transition, a shift of polymerase or ribosome, the
// polymerase's disengagement, or nothing.
Phase apply(Sim& s, Macrostate& m, const Event& ev);

}  // namespace tolvane

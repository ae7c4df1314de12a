// The pieces of one stochastic run, so that a single step can be driven on
// its own: the run start, the window step, the macrostate step with its
// event, and the event selection on the cumulative rate scale.
#pragma once

namespace tolvane {

struct Sim;
struct Macrostate;
struct RunTotals;

// Where a run goes after a step.
enum class Phase {
  window,          // a shift (or, in EQ mode, a dead end): a new window step
  macro,           // a transition: the next macrostate step
  terminated,      // the polymerase disengaged
  antiterminated,  // the polymerase ran off the end
  ended,           // EQ mode: maxiter steps taken
  error,           // an internal error; its number is handed back
};

// The event that a step takes.
enum class EventKind { polymerase, disengage, ribosome, minus, plus, none };
struct Event {
  EventKind kind = EventKind::none;
  int index = -1;  // neighbour index for minus / plus
};

// True when position pos lies in the sequence and on a terminating U-run.
bool onurun(const Sim& s, int pos);

// The first event whose cumulative rate reaches threshold, with every
// fall-back; reads s.run's rates. urun: the polymerase front is on a U-run.
// eqmode: structural events only.
Event selectevent(const Sim& s, const Macrostate& m, double threshold, bool urun,
                  bool eqmode);

// Prepares run r: empty store, start window, cleared run state.
void runstart(Sim& s, int r);
// One window step. Returns 0, or the internal error that ends the program.
int windowstep(Sim& s);
// One macrostate step and its event. On Phase::error, err holds the number.
Phase macrostep(Sim& s, RunTotals& t, int& err);

}  // namespace tolvane

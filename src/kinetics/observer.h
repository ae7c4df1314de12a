// RunObserver: where the run loop reaches a point that the report, the
// console trace or the HTML trajectory shows. The run loop only tells; what
// is written, and whether anything is, the observer decides (the report
// layer's Reporter). This base class does nothing: a simulation for its
// records alone passes it.
#pragma once
#include "kinetics/runstep.h"
#include "kinetics/solution.h"
#include "macro/context.h"

namespace tolvane {

struct RunTotals;

// The calls of the run loop an observer listens to: the loop makes no call
// the observer does not listen to. Asked at the start of every run, after
// runstarting().
struct Listening {
  bool steps = true;    // stepbegun
  bool rates = true;    // ratesknown
  bool trace = true;    // ftrace, drawn and the shifts (polymeraseshifted, disengaging,
                        // ribosomeshifted, ribosomeovertakes)
  bool windows = true;  // windowstarting, windowready, windowdone
  static constexpr Listening none() { return {false, false, false, false}; }
};

class RunObserver : public MacroObserver {
 public:
  // What this observer listens to (every call, unless it says otherwise).
  virtual Listening listening() { return {}; }
  // Run r starts: its store is empty, its window not yet placed.
  virtual void runstarting(int r) { (void)r; }
  // A window step begins (the window just moved, or the run started).
  virtual void windowstarting() {}
  // The helix model was rebuilt: the window covers every excluded segment.
  virtual void reestablished() {}
  // The window's first macrostate has no microstate: the empty one is used.
  virtual void unresolvable() {}
  // The window step is done: the run's current macrostate is ready.
  virtual void windowready() {}
  // A step at m begins: visit counted, neighbourhood expanded.
  virtual void stepbegun(const Macrostate& m) { (void)m; }
  // Where F's terms go during the step, or null.
  virtual FTrace* ftrace() { return nullptr; }
  // The step's rates are known (run state: F, ribosome and polymerase rates).
  virtual void ratesknown(const Macrostate& m, const StepRates& r) {
    (void)m;
    (void)r;
  }
  // The step's random pair has been drawn.
  virtual void drawn(const Macrostate& m, double eta, double xi) {
    (void)m;
    (void)eta;
    (void)xi;
  }
  // The window is about to move, or the run to end, after this step.
  virtual void windowdone() {}
  // The polymerase moved one position on (the window already moved).
  virtual void polymeraseshifted() {}
  // The polymerase disengages at the end of this step.
  virtual void disengaging() {}
  // The ribosome moved one codon on (the window already moved).
  virtual void ribosomeshifted() {}
  // The ribosome reached the polymerase; it is put back after this.
  virtual void ribosomeovertakes() {}
  // Run r ended (terminated: the polymerase disengaged); t holds its counts.
  virtual void runended(int r, bool terminated, const RunTotals& t) {
    (void)r;
    (void)terminated;
    (void)t;
  }
  // Every run is done.
  virtual void finished(const RunTotals& t) { (void)t; }
  // Something the observer wrote could not be written: the runs stop at the
  // next window step or run end (RunOutcome::stopped).
  virtual bool outputfailed() { return false; }
};

}  // namespace tolvane

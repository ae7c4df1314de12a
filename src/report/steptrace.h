// The step trace (-O32) in the report and on the console: each step's
// macrostate, F's terms, rates and neighbours, the draw with the diagram,
// and the shifts of polymerase and ribosome.
#pragma once
#include "kinetics/runstep.h"
#include "kinetics/solution.h"

namespace tolvane {

class Reporter;
struct Macrostate;

// The step's first line: step number, times, energy and bracket list.
void tracestep(Reporter& w, const Macrostate& m);
// The rates of the step and its neighbours (or the forced window change).
void tracerates(Reporter& w, const Macrostate& m, const StepRates& r);
// The draw, the line end and the diagram of the step's microstates.
void tracedraw(Reporter& w, const Macrostate& m, double eta, double xi);
void tracepolymerase(Reporter& w);
void tracedisengage(Reporter& w);
void traceribosome(Reporter& w);
void traceovertake(Reporter& w);

// F's terms into the report, as fvalue computes them.
class FTraceWriter : public FTrace {
 public:
  explicit FTraceWriter(Reporter& w) : w_(w) {}
  void begin() override;
  void microstate() override;
  void term(double fk, double pv, double pb, int r) override;
  void microend(double Fs, double weight) override;
  void end(double F) override;

 private:
  Reporter& w_;
};

}  // namespace tolvane

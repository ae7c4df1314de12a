// Reporter: the observer the driver wires to a simulation that writes. It
// turns each point the engine tells of into the report, console, trace and
// HTML text the policy asks for.
#pragma once
#include <ctime>
#include <string>

#include "kinetics/observer.h"
#include "report/steptrace.h"

namespace tolvane {

struct Sim;

class Reporter : public RunObserver {
 public:
  // Observes s from now on (s.observe(*this)); s must outlive the reporter.
  explicit Reporter(Sim& s);
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  void consoleline(const std::string& line) override;
  void warningline(const std::string& line) override;
  void resolved(const Macrostate& m) override;

  void runstarting(int r) override;
  void windowstarting() override;
  void reestablished() override;
  void unresolvable() override;
  void windowready() override;
  void stepbegun(const Macrostate& m) override;
  FTrace* ftrace() override;
  void ratesknown(const Macrostate& m, const StepRates& r) override;
  void drawn(const Macrostate& m, double eta, double xi) override;
  void windowdone() override;
  void polymeraseshifted() override;
  void disengaging() override;
  void ribosomeshifted() override;
  void ribosomeovertakes() override;
  void runended(int r, bool terminated, const RunTotals& t) override;
  void finished(const RunTotals& t) override;
  bool outputfailed() override;

 private:
  Sim& s_;
  FTraceWriter fterms_;
  time_t windowstart_ = 0;  // wall clock at the window step's start
};

}  // namespace tolvane

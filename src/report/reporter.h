// Reporter: the report writer of one simulation. It owns what the output
// needs beyond the engine's records: the sinks, the output policy (decided
// once, when the first run starts), the HTML colour slots, the clock and
// the times it shows, and the HTML document from its head to its end. As
// the observer the driver wires to a simulation that writes, it turns each
// point the engine tells of into the report, console, trace and HTML text
// the policy asks for. It only reads the engine's records.
#pragma once
#include <array>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "common/clock.h"
#include "kinetics/observer.h"
#include "report/policy.h"
#include "report/steptrace.h"

namespace tolvane {

struct Sim;

// Where the report writes; any stream may be null (nothing is written there).
struct ReportSinks {
  FILE* console = nullptr;  // tolvane's standard output
  FILE* errout = nullptr;   // tolvane's standard error
  FILE* report = nullptr;   // the text report
  FILE* html = nullptr;     // the HTML trajectory
};

class Reporter : public RunObserver {
 public:
  // Observes s from now on (s.observe(*this)); s must outlive the reporter.
  Reporter(Sim& s, const ReportSinks& sinks, Clock clock = wallclock);
  Reporter(const Reporter&) = delete;
  Reporter& operator=(const Reporter&) = delete;

  // The HTML head (with -OH or -J), the report's parameter header and the
  // helix list (-O2).
  void header();
  // The end of the HTML document.
  void close();
  // Decides the output policy from the parameters as they stand: the first
  // run's start does, once per simulation.
  void decide();

  Listening listening() override;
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

  // What the writers of report/ read and keep.
  const Sim& s;  // the engine's records, read only
  FILE* console;
  FILE* errout;
  FILE* report;
  FILE* html;
  Clock now;
  Policy pol;  // decided from the parameters when the first run starts

  // HTML colours: the helix owning each slot 1..15, and per helix number
  // its slot (0 none) and the step it was last drawn at. A run starts with
  // none; a re-established helix table with fresh helices (the slots keep
  // their old owners' numbers).
  std::array<int, 16> colourslots{};
  std::vector<int> colour, shown;
  int& colourof(int h);
  int& shownof(int h);

  time_t start = 0;        // wall clock before the first run
  time_t runstart = 0;     // and at the run's start
  time_t windowstart = 0;  // and at the window step's start
  double walltime = 0;     // seconds since the run's start at the window's last step (digest)

 private:
  void freshhelices();
  FTraceWriter fterms_;
};

}  // namespace tolvane

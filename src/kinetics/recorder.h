// TrajectoryRecorder: the observer that writes a run's Trajectory down
// while the run loop goes on. It only reads the simulation and hands every
// call on to the observer it stands in front of, so whatever else is
// written stays the same. A simulation that asks for no trajectory has no
// recorder and pays nothing.
//
// Every call of RunObserver and MacroObserver is handed on: a call added
// there needs its line here.
#pragma once
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kinetics/observer.h"
#include "kinetics/trajectory.h"

namespace tolvane {

struct Sim;

class TrajectoryRecorder final : public RunObserver {
 public:
  // Records the first `keep` runs of s and hands every call on to next.
  // Observes s from now on; s and next must outlive the recorder. With
  // `handover` set each trajectory goes to it as its run ends.
  TrajectoryRecorder(Sim& s, RunObserver& next, int keep,
                     std::function<void(Trajectory&&)> handover = {});
  TrajectoryRecorder(const TrajectoryRecorder&) = delete;
  TrajectoryRecorder& operator=(const TrajectoryRecorder&) = delete;

  // The trajectories recorded so far (complete runs only), moved out.
  std::vector<Trajectory> take() { return std::move(done_); }

  void consoleline(const std::string& line) override { next_.consoleline(line); }
  void warningline(const std::string& line) override { next_.warningline(line); }
  void resolved(const Macrostate& m) override { next_.resolved(m); }
  void runstarting(int r) override;
  void windowstarting() override;
  void reestablished() override { next_.reestablished(); }
  void unresolvable() override { next_.unresolvable(); }
  void windowready() override { next_.windowready(); }
  void stepbegun(const Macrostate& m) override;
  FTrace* ftrace() override { return next_.ftrace(); }
  void ratesknown(const Macrostate& m, const StepRates& r) override;
  void drawn(const Macrostate& m, double eta, double xi) override;
  void windowdone() override { next_.windowdone(); }
  void polymeraseshifted() override;
  void disengaging() override;
  void ribosomeshifted() override;
  void ribosomeovertakes() override;
  void runended(int r, bool terminated, const RunTotals& t) override;
  void finished(const RunTotals& t) override { next_.finished(t); }
  bool outputfailed() override { return next_.outputfailed(); }

 private:
  bool recording() const { return recording_; }
  void shift(StepKind kind, int number);
  int helixid(int h);

  const Sim& s_;
  RunObserver& next_;
  int keep_;
  std::function<void(Trajectory&&)> handover_;
  bool recording_ = false;
  Trajectory current_;
  std::vector<Trajectory> done_;
  std::map<std::array<int, 4>, int> ids_;  // helix place -> index in current_.helices
  StepRates rates_{};
  StepKind entered_ = StepKind::window;   // how the next macrostate step is entered
};

}  // namespace tolvane

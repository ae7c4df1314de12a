// A run's trajectory as data: one row per counted event, agreeing with the
// run's record, and asking for it changes nothing else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/simulation.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// Runs the simulation on the trp leader with a fixed clock and compares the recorded rows with one
// another and with the run records. The tests all go through simulate, which parses the options,
// encodes the letters, sets up the sinks and returns the result for checking. The first test walks
// each trajectory row by row and checks what each kind of step may change. The second pins the
// opening row and the positions found in the leader. The third sets a run without recording
// against the same run with it.
time_t frozen() { return 1234567890; }

// Takes args by value, so adding the file name leaves the caller's list alone. The letters encoded
// come from test::trpl(). The same clock goes to the parser and the sinks, so reports from two
// calls can be compared as text. A null report leaves the sink's report at its default.
SimResult simulate(std::vector<std::string> args, int trajectories, test::Capture* report) {
  args.push_back("trpL.seq");
  Params p;
  EXPECT_EQ(parseoptions(p, args, nullptr, frozen), 0);
  Sequence seq;
  std::string message;
  EXPECT_TRUE(encodesequence(test::trpl(), seq, message));
  Sinks s;
  s.now = frozen;
  s.trajectories = trajectories;
  if (report) s.report = report->file();
  return runsimulation(p, seq, s);
}

// Counts pairs by their opening signs, so each pair counts once: "((..[[..))..]]" gives 4.
int opened(const std::string& db) {
  int n = 0;
  for (char c : db) n += c == '(' || c == '[';
  return n;
}

TEST(Trajectory, HasOneRowPerCountedEventAndEndsInTheRunsStructure) {
  const std::vector<std::vector<std::string>> optionsets = {
      {"-Z4", "-SV11"}, {"-Z3", "-SV5", "-KN1"}, {"-Z3", "-SV2", "-C0.05", "-N3"},
      {"-Z2", "-SV7", "-X60,4"}, {"-Z2", "-SV3", "-I0"}};
  for (const auto& options : optionsets) {
    // 100 is well above the run counts these options set with -Z (2 to 4), so every run must come
    // back with a trajectory.
    const SimResult r = simulate(options, 100, nullptr);
    ASSERT_EQ(r.status, Status::ok);
    ASSERT_EQ(r.trajectories.size(), r.runs.size()) << testing::PrintToString(options);
    for (size_t k = 0; k < r.runs.size(); ++k) {
      const Trajectory& t = r.trajectories[k];
      const RunRecord& run = r.runs[k];
      SCOPED_TRACE(testing::PrintToString(options) + " run " + std::to_string(k));
      EXPECT_EQ(t.run, static_cast<int>(k));
      EXPECT_EQ(t.sequence, test::trpl());
      ASSERT_EQ(static_cast<int>(t.events.size()), run.iterations);
      EXPECT_EQ(t.end.structure, run.structure);
      EXPECT_EQ(t.events.back().structure, run.structure);
      EXPECT_EQ(t.end.terminated, run.terminated);
      EXPECT_EQ(t.events.back().kind == StepKind::terminate, run.terminated);
      // The disengagement happens at the run's end; the polymerase's run-off,
      // which has no row, after the last row.
      if (run.terminated)
        EXPECT_EQ(t.events.back().time, run.simtime);
      else
        EXPECT_LE(t.events.back().time, run.simtime);
      for (size_t e = 0; e < t.events.size(); ++e) {
        const TrajectoryEvent& ev = t.events[e];
        // Rows are numbered from 1 while the vector starts at 0: the row at index 0 has number 1.
        ASSERT_EQ(ev.number, static_cast<int>(e) + 1);
        ASSERT_EQ(ev.structure.size(), t.sequence.size());
        // A row names its helices by index into the trajectory's own helices table.
        for (int h : ev.helices) ASSERT_LT(h, static_cast<int>(t.helices.size()));
        // The first row has no predecessor, so it skips the comparisons with was below.
        if (e == 0) {
          EXPECT_EQ(ev.kind, StepKind::window);
          continue;
        }
        const TrajectoryEvent& was = t.events[e - 1];
        // Equal times are allowed; only going back is an error.
        ASSERT_GE(ev.time, was.time);
        switch (ev.kind) {
          case StepKind::polymerase:
            EXPECT_EQ(ev.polymerase, was.polymerase + 1);
            EXPECT_EQ(ev.structure, was.structure);
            break;
          case StepKind::ribosome:
            // The ribosome moves a whole codon, for example from 13 to 16. The structure is not
            // compared here, unlike in the polymerase case.
            EXPECT_EQ(ev.ribosome, was.ribosome + 3);
            break;
          case StepKind::blocked:
          case StepKind::terminate:
            EXPECT_EQ(ev.ribosome, was.ribosome);
            EXPECT_EQ(ev.structure, was.structure);
            break;
          case StepKind::fold:
          case StepKind::unfold:
            EXPECT_EQ(ev.polymerase, was.polymerase);
            EXPECT_EQ(ev.ribosome, was.ribosome);
            // One hypohelix comes or goes; every other one stays.
            if (ev.kind == StepKind::fold)
              EXPECT_GE(ev.helices.size(), was.helices.size());
            else
              EXPECT_LE(ev.helices.size(), was.helices.size());
            break;
          case StepKind::window:
            EXPECT_NE(was.kind, StepKind::fold);
            EXPECT_NE(was.kind, StepKind::unfold);
            break;
        }
      }
    }
  }
}

TEST(Trajectory, FoldsAddPairsAndTheFirstRowsStartEmpty) {
  const SimResult r = simulate({"-SV2024"}, 1, nullptr);
  ASSERT_EQ(r.trajectories.size(), 1u);
  const Trajectory& t = r.trajectories[0];
  EXPECT_EQ(t.events[0].structure, std::string(t.sequence.size(), '.'));
  // The first row's length is 18, five past the shared start at 13, yet its structure string
  // already spans the whole sequence.
  EXPECT_EQ(t.events[0].length, 13 + 5);
  EXPECT_EQ(t.events[0].ribosome, 13);
  EXPECT_EQ(t.events[0].polymerase, 13);
  int folds = 0;
  for (size_t e = 1; e < t.events.size(); ++e) {
    const TrajectoryEvent &ev = t.events[e], &was = t.events[e - 1];
    if (ev.kind != StepKind::fold) continue;
    ++folds;
    if (was.helices.empty()) {
      EXPECT_GT(opened(ev.structure), 0);
    }
  }
  // Without this, a run that never folds would pass the loop with nothing checked.
  EXPECT_GT(folds, 0);
  // The trp leader's reading frame: Trp codons at 28 and 31, the stop at 43.
  EXPECT_EQ(t.regulating, (std::vector<int>{28, 31}));
  ASSERT_FALSE(t.stops.empty());
  EXPECT_EQ(t.stops[0], 43);
  EXPECT_FALSE(t.urun.empty());
}

TEST(Trajectory, AskingForItChangesNoRecordAndNoOutput) {
  const std::vector<std::string> options = {"-Z4", "-SV9", "-O33", "-KN1"};
  test::Capture plainreport, recordedreport;
  const SimResult plain = simulate(options, 0, &plainreport);
  const SimResult recorded = simulate(options, 2, &recordedreport);
  EXPECT_TRUE(plain.trajectories.empty());
  EXPECT_EQ(recorded.trajectories.size(), 2u);  // only the runs asked for
  EXPECT_EQ(plainreport.text(), recordedreport.text());
  EXPECT_EQ(plain.I, recorded.I);
  EXPECT_EQ(plain.simtime, recorded.simtime);
  // Must be fatal: the loop indexes both vectors by the size of the first.
  ASSERT_EQ(plain.runs.size(), recorded.runs.size());
  for (size_t k = 0; k < plain.runs.size(); ++k)
    EXPECT_EQ(plain.runs[k].structure, recorded.runs[k].structure);
}

}  // namespace
}  // namespace tolvane

// Planning a sweep: what tolvane's options may say, how the units are laid
// out, and what a unit hands to tolvane's parser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/simfixture.h"
#include "sweep/sweep.h"

namespace tolvane::sweep {
namespace {

std::vector<Record> trp() { return readrecords(test::trpl() + "\n", "trpL.seq"); }

std::string planerror(SweepConfig c, std::vector<Record> records = trp()) {
  try {
    (void)makeplan(records, c);
  } catch (const SweepError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(SweepPlan, ModelOptionsThatTheSweepSetsOrCannotUseAreRefused) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-C0.5", "-C is set by --conc"},
      {"-c2", "-C is set by --conc"},
      {"-Z100", "-Z is set by --runs (and --block)"},
      {"-SV7", "-SV is set by --seed: every unit's seed is derived from it"},
      {"-DHIS", "-D is set by --aa or by a record's aa= tag"},
      {"-D2ILE", "-D2 is set by --aa or by a record's aa= tag"},
      {"-A",
       "-A appends to tolvane's report, which tolvane-sweep does not write (its outputs are "
       "--tsv, --summary, --runs-tsv and --svg)"},
      {"-J5", "-J (equilibrium mode) is not a sweep: run tolvane -J on one leader"},
      {"-JF1",
       "-JF only matters in equilibrium mode (-J), which is not a sweep: run tolvane -J "
       "on one leader"},
      {"-R1", "-R lists helices without simulating: run tolvane -R"},
      {"-O2",
       "-O shapes tolvane's report, which tolvane-sweep does not write: --runs-tsv gives "
       "one row per run"},
      {"-OI1", "-OI shapes tolvane's report, which tolvane-sweep does not write"},
      {"-OR2", "-OR shapes tolvane's report, which tolvane-sweep does not write"},
      {"-OH3",
       "-OH shapes the HTML trajectory, which tolvane-sweep does not write: run tolvane "
       "-OH on one point"},
      {"-OL0",
       "-OL shapes the HTML trajectory, which tolvane-sweep does not write: run tolvane "
       "-OH on one point"},
      {"/Z3", "/Z is set by --runs (and --block)"},
      {"-H", "-H asks tolvane for its help text: run tolvane -H"},
      {"leader.out",
       "\"leader.out\" after --: only tolvane's model options go there (input "
       "files go before --)"},
      {"/tmp/x.out",
       "\"/tmp/x.out\" after --: only tolvane's model options go there (input "
       "files go before --)"},
      {"-T50", "model option -T50 is refused by tolvane's parser (see tolvane -H)"},
      {"-LAPO0", "model option -LAPO0 is refused by tolvane's parser (see tolvane -H)"},
      {"-W", "model option -W is refused by tolvane's parser (see tolvane -H)"},
  };
  for (const auto& [word, message] : cases) {
    SweepConfig c;
    c.model = {"-KN1", word};
    EXPECT_EQ(planerror(c), message) << word;
  }
  SweepConfig fine;
  fine.model = {"-AL0.1", "-CZ2", "-LAPO30", "-N3", "-SR1", "-X60,4", "-Q50", "-E1"};
  EXPECT_EQ(planerror(fine), "(accepted)");
}

TEST(SweepPlan, OtherSettingsThatCannotWork) {
  SweepConfig c;
  c.model = {"-CZ0"};
  c.grid = parsegrid("0,1");
  EXPECT_EQ(planerror(c),
            "--conc 0 with -CZ0 leaves the ribosome's rate at a regulating codon undefined (0/0)");
  c.grid = parsegrid("0.5,1");
  EXPECT_EQ(planerror(c), "(accepted)");
  SweepConfig runs;
  runs.runs = 0;
  EXPECT_EQ(planerror(runs), "--runs must be at least 1");
  EXPECT_EQ(planerror(SweepConfig{}, {}), "no leader to simulate");
}

TEST(SweepPlan, UnitsSeedsAndTheOptionsEachUnitGivesTolvane) {
  SweepConfig c;
  c.grid = parsegrid("0,0.5");
  c.runs = 10;
  c.block = 4;
  c.model = {"-LAPO30"};
  std::vector<Record> records =
      readrecords(">thrL aa=THR,ILE\n" + test::trpl() + "\n>b\n" + test::trpl() + "\n", "x.fa");
  const Plan plan = makeplan(records, c);
  ASSERT_EQ(plan.units.size(), 2u * 2u * 3u);
  EXPECT_EQ(plan.unitsperpoint, 3u);
  const Unit& u = plan.units[4];  // thrL, conc 0.5, block 1
  EXPECT_EQ(u.leader, 0u);
  EXPECT_EQ(u.conc, 1u);
  EXPECT_EQ(u.block, 1);
  EXPECT_EQ(u.runs, 4);
  EXPECT_EQ(plan.units[5].runs, 2);
  EXPECT_EQ(u.seed, unitseed(kDefaultSeed, "thrL", 1, 1, false));
  EXPECT_EQ(plan.arguments(u), (std::vector<std::string>{"-LAPO30", "-DTHR", "-D2ILE", "-C0.5",
                                                         "-Z4", "-SV" + std::to_string(u.seed)}));
  // the record without a tag takes the program's default
  EXPECT_EQ(plan.leaders[1].aa, (std::vector<std::string>{"TRP"}));
  EXPECT_TRUE(plan.warnings.empty());

  c.commonseed = true;
  c.aa = {"HIS"};
  const Plan common = makeplan(records, c);
  EXPECT_EQ(common.units[1].seed, common.units[4].seed);
  EXPECT_EQ(common.leaders[1].aa, (std::vector<std::string>{"HIS"}));
  ASSERT_EQ(common.warnings.size(), 1u);
  EXPECT_EQ(common.warnings[0],
            "leader b (x.fa): its peptide has no codon of HIS before its stop codon: the ribosome "
            "cannot stall there");
}

TEST(SweepRun, AFailedUnitEndsTheSweepAfterTheRowsBeforeIt) {
  SweepConfig c;
  c.grid = parsegrid("0.1,1");
  c.runs = 6;
  c.block = 2;
  std::vector<Record> records =
      readrecords(">a\n" + test::trpl() + "\n>b\n" + test::trpl() + "\n", "x.fa");
  Plan plan = makeplan(records, c);
  plan.leaders[1].aaoptions = {"-DXYZ"};  // tolvane's parser refuses every unit of b
  std::vector<std::string> rows;
  SweepHooks hooks;
  hooks.onrow = [&](Row&& r) { rows.push_back(r.leader + " " + r.conc.text); };
  for (int threads : {1, 3}) {
    rows.clear();
    std::string message;
    Problem problem = Problem::input;
    try {
      (void)run(plan, threads, hooks);
    } catch (const SweepError& e) {
      message = e.what();
      problem = e.problem;
    }
    EXPECT_EQ(problem, Problem::simulation);
    EXPECT_EQ(message, "leader b at conc 0.1 (seed " + std::to_string(plan.units[6].seed) +
                           "): the simulation failed: tolvane's parser refuses the unit's options");
    EXPECT_EQ(rows, (std::vector<std::string>{"a 0.1", "a 1"}));
  }
}

// An internal error of the engine (forced by a plus-neighbour list of
// three) fails the sweep with the unit's leader, concentration and seed and
// the engine's line; no row is written for the point.
TEST(SweepRun, AnInternalErrorOfTheEngineFailsTheSweep) {
  SweepConfig c;
  c.grid = parsegrid("0.1");
  c.runs = 3;
  std::vector<Record> records = readrecords(">a\n" + test::trpl() + "\n", "x.fa");
  Plan plan = makeplan(records, c);
  plan.limits.maxplus = 3;
  int rows = 0;
  SweepHooks hooks;
  hooks.onrow = [&](Row&&) { ++rows; };
  std::string message;
  Problem problem = Problem::input;
  try {
    (void)run(plan, 1, hooks);
  } catch (const SweepError& e) {
    message = e.what();
    problem = e.problem;
  }
  const std::string seed = std::to_string(plan.units[0].seed);
  EXPECT_EQ(problem, Problem::simulation);
  EXPECT_EQ(message, "leader a at conc 0.1 (seed " + seed +
                         "): the simulation failed: Error -2 in NEIGHBORHOOD [" + seed + "]");
  EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace tolvane::sweep

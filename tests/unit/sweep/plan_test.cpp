// Planning and running a sweep: what tolvane's options may say, the seeds
// and options of each run, the bounds, and rows that do not depend on the
// threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "support/simfixture.h"
#include "sweep/sweep.h"

namespace tolvane::sweep {
namespace {

// Checks how a SweepConfig and leader records become a Plan, and how running that plan yields
// rows. The first tests stay with makeplan: its refusals, seeds, run arguments, point order and
// limits. The later ones call run, with hooks where rows or run batches must be watched as they
// arrive, and compare the results over thread counts and block sizes. Failures are provoked by
// changing a finished Plan, since run reads the parameters and limits stored there.
std::vector<Record> trp() { return readrecords(test::trpl() + "\n", "trpL.seq"); }

// Returning the text instead of expecting a throw lets one comparison cover both outcomes. The
// default leader is read anew for a call that gives no records; a test about leaders passes its
// own.
std::string planerror(SweepConfig c, std::vector<Record> records = trp()) {
  try {
    (void)makeplan(records, c);
  } catch (const SweepError& e) {
    return e.what();
  }
  return "(accepted)";
}

TEST(SweepPlan, ModelOptionsThatTheSweepSetsOrCannotUseAreRefused) {
  // Longer option names must win over their prefixes: -D2ILE is reported as -D2 and not -D, -JF1
  // as -JF and not -J. Case does not matter (-c2 is -C), and a slash may stand for the dash, yet
  // /tmp/x.out is still taken for a file name. The last three entries pass the sweep's own list
  // and are refused by the model's parser.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"-C0.5", "-C is set by --conc"},
      {"-c2", "-C is set by --conc"},
      {"-Z100", "-Z is set by --runs: every run is its own -Z1"},
      {"-SV7", "-SV is set by --seed: every run's seed is derived from it"},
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
      {"/Z3", "/Z is set by --runs: every run is its own -Z1"},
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
    // An acceptable option goes first, so the check has to look past the first word to find the
    // bad one.
    c.model = {"-KN1", word};
    EXPECT_EQ(planerror(c), message) << word;
  }
  SweepConfig fine;
  // Near neighbours of refused options belong here: -SR1 shares its first letter with -SV, and
  // -CZ2 starts like -C but sets something else.
  fine.model = {"-AL0.1", "-CZ2", "-LAPO30", "-N3", "-SR1", "-X60,4", "-Q50", "-E1"};
  EXPECT_EQ(planerror(fine), "(accepted)");
}

TEST(SweepPlan, OtherSettingsThatCannotWork) {
  SweepConfig c;
  c.model = {"-CZ0"};
  c.grid = parsegrid("0,1");
  EXPECT_EQ(planerror(c),
            "--conc 0 with -CZ0 leaves the ribosome's rate at a regulating codon undefined (0/0)");
  // Without the zero point the same -CZ0 is accepted, so the refusal depends on the two settings
  // together.
  c.grid = parsegrid("0.5,1");
  EXPECT_EQ(planerror(c), "(accepted)");
  SweepConfig runs;
  runs.runs = 0;
  EXPECT_EQ(planerror(runs), "--runs must be at least 1");
  // The empty list is passed explicitly, since leaving it out would bring in the default trpL
  // leader.
  EXPECT_EQ(planerror(SweepConfig{}, {}), "no leader to simulate");
}

TEST(SweepPlan, SeedsAndTheOptionsEachRunGivesTolvane) {
  SweepConfig c;
  c.grid = parsegrid("0,0.5");
  c.runs = 10;
  c.model = {"-LAPO30"};
  std::vector<Record> records =
      readrecords(">thrL aa=THR,ILE\n" + test::trpl() + "\n>b\n" + test::trpl() + "\n", "x.fa");
  const Plan plan = makeplan(records, c);
  // Two leaders times two concentrations; the ten runs of a point do not count as points.
  EXPECT_EQ(plan.points(), 4u);
  const int32_t seed = plan.seedof(0, 1, 7);  // thrL, conc 0.5, run 7
  // The seed is built from the leader's name, the concentration's index and the run number, so it
  // does not rest on the leader's place in the input.
  EXPECT_EQ(seed, runseed(kDefaultSeed, "thrL", 1, 7, false));
  // Order matters in this list: the single run and its seed, the concentration, the user's model
  // options, then the amino acids.
  EXPECT_EQ(plan.arguments(0, 1, 7),
            (std::vector<std::string>{"-Z1", "-SV" + std::to_string(seed), "-C0.5", "-LAPO30",
                                      "-DTHR", "-D2ILE"}));
  // the record without a tag takes the program's default
  EXPECT_EQ(plan.leaders[1].aa, (std::vector<std::string>{"TRP"}));
  EXPECT_TRUE(plan.warnings.empty());

  // With common seeds, run 3 of a leader draws the same seed at both concentrations, while run 4
  // draws another. That pairs the runs across the grid without making the runs of one point alike.
  c.commonseed = true;
  c.aa = {"HIS"};
  const Plan common = makeplan(records, c);
  EXPECT_EQ(common.seedof(1, 0, 3), common.seedof(1, 1, 3));
  EXPECT_NE(common.seedof(1, 0, 3), common.seedof(1, 0, 4));
  EXPECT_EQ(common.leaders[1].aa, (std::vector<std::string>{"HIS"}));
  // Only b takes HIS from the configuration; thrL has its own tag, so a single warning is
  // expected. A codon that is not there warns and does not stop the plan.
  ASSERT_EQ(common.warnings.size(), 1u);
  EXPECT_EQ(common.warnings[0],
            "leader b (x.fa): its peptide has no codon of HIS before its stop codon: the ribosome "
            "cannot stall there");
}

// Several amino acids: the product of their grids, the first varying
// fastest; the seeds over the product index; the first at -C, the others
// at their own concentrations; a leader without an amino acid at one point.
TEST(SweepPlan, TheProductOfSeveralAminoAcidsGrids) {
  SweepConfig c;
  // The index of a combination is i(THR) + 3 * i(ILE), because THR has three values and varies
  // fastest. Index 4 is therefore 1 + 3 * 1: THR 0.1 with ILE 2.
  c.grids = {parseaxis("THR=0,0.1,1"), parseaxis("ILE=0.5,2")};
  c.runs = 4;
  const std::vector<Record> records = readrecords(
      ">thrL aa=ile,THR,VAL:3\n" + test::trpl() + "\n>plain\n" + test::trpl() + "\n>free aa=none\n" +
          test::trpl() + "\n",
      "x.fa");
  const Plan plan = makeplan(records, c);
  EXPECT_EQ(plan.combinations(), 6u);
  // The two leaders that follow the grids take six points each and the aa=none leader takes one,
  // 13 in all. A point number runs through the leaders in turn: 7 is 6 + 1, the second point of
  // plain, and 12 is the lone point of free.
  EXPECT_EQ(plan.points(), 6u + 6u + 1u);
  EXPECT_EQ(plan.pointsof(2), 1u);
  EXPECT_EQ(plan.varied(), (std::vector<std::string>{"THR", "ILE"}));
  // the grids' amino acids first, in their order; a record without aa= takes them
  EXPECT_EQ(plan.leaders[0].aa, (std::vector<std::string>{"THR", "ILE", "VAL:3"}));
  EXPECT_EQ(plan.leaders[1].aa, (std::vector<std::string>{"THR", "ILE"}));
  EXPECT_EQ(plan.coordinates(4), (std::vector<size_t>{1, 1}));  // THR 0.1, ILE 2
  EXPECT_EQ(plan.locate(7).leader, 1u);
  EXPECT_EQ(plan.locate(7).index, 1u);
  EXPECT_EQ(plan.locate(12).leader, 2u);
  const int32_t seed = plan.seedof(0, 4, 3);
  EXPECT_EQ(seed, runseed(kDefaultSeed, "thrL", 4, 3, false));
  EXPECT_EQ(plan.arguments(0, 4, 3),
            (std::vector<std::string>{"-Z1", "-SV" + std::to_string(seed), "-C0.1", "-DTHR",
                                      "-D2ILE:2", "-D3VAL:3"}));
  EXPECT_EQ(plan.concof(4), 0.1);
  // The -1 marks the amino acid that has no concentration of its own and follows -C. ILE gets 2
  // from its grid, VAL gets 3 from the record's tag.
  EXPECT_EQ(plan.ownconcs(0, 4), (std::array<double, 3>{-1, 2, 3}));
  // A leader without a regulating amino acid still receives a concentration, the first grid's
  // first value, along with -DNONE.
  EXPECT_EQ(plan.arguments(2, 0, 0),
            (std::vector<std::string>{"-Z1", "-SV" + std::to_string(plan.seedof(2, 0, 0)), "-C0",
                                      "-DNONE"}));
  ASSERT_EQ(plan.warnings.size(), 1u);
  EXPECT_EQ(plan.warnings[0],
            "leader free (x.fa): aa=none: no codon regulates it, so the concentration changes "
            "nothing: it runs at one point (THR 0, ILE 0.5)");

  // the rows: one per point, in that order, their concentrations on them
  const SweepResult r = run(plan, 2);
  ASSERT_EQ(r.rows.size(), 13u);
  // The conc field repeats the first grid's value, while concs holds one entry per varied amino
  // acid in grid order.
  EXPECT_EQ(r.rows[4].conc.text, "0.1");
  ASSERT_EQ(r.rows[4].concs.size(), 2u);
  EXPECT_EQ(r.rows[4].concs[1].text, "2");
  EXPECT_EQ(r.rows[12].leader, "free");
  EXPECT_EQ(r.rows[12].concs[1].text, "0.5");
  // a failed run names the point by each amino acid's concentration
  Plan broken = plan;
  // Set on a copy once planning is over, so the error arises in the run. The untouched plan still
  // supplies the seed that the message must show.
  broken.leaders[1].params.generator = 4;
  try {
    (void)run(broken, 1);
    // If run returned normally, the catch block and its check would be skipped and the test would
    // pass without this line.
    ADD_FAILURE() << "no failure";
  } catch (const SweepError& e) {
    EXPECT_EQ(std::string(e.what()),
              "leader plain at THR 0, ILE 0.5 (run 0, seed " + std::to_string(plan.seedof(1, 0, 0)) +
                  "): the simulation failed: random generator, one of 0 1 2 3 5");
  }

  // With one --grid the plan is that of --conc with the amino acid first.
  SweepConfig one;
  one.grids = {parseaxis("TRP=0,1")};
  one.runs = 4;
  const Plan single = makeplan(readrecords(">plain\n" + test::trpl() + "\n", "x.fa"), one);
  // A single axis is not reported as varied, and its points are worded as with --conc. The amino
  // acid sits at index 3, after -Z1, the seed and -C, because no model options are given.
  EXPECT_TRUE(single.varied().empty());
  EXPECT_EQ(single.points(), 2u);
  EXPECT_EQ(single.arguments(0, 1, 0)[3], "-DTRP");
}

TEST(SweepPlan, GridsThatCannotWork) {
  // The order of the checks shows in this table. The four-grid and the three-times-1000 cases also
  // vary amino acids that the tag does not name, yet the limits are reported, so they are tested
  // before the tags. 1000 * 1000 * 1000 combinations are far above the million allowed.
  const std::vector<Record> thr = readrecords(">thrL aa=THR,ILE\n" + test::trpl() + "\n", "x.fa");
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"THR=0,1", "THR=2"}, "--grid THR is given twice"},
      {{"THR=1", "ILE=1", "VAL=1", "LEU=1"},
       "--grid: at most three amino acids (tolvane's -D, -D2, -D3)"},
      {{"THR=0.5", "VAL=1"},
       "x.fa: record 1 \"thrL\": aa=THR,ILE does not name VAL, which --grid varies (name it in "
       "the tag, or sweep the leader apart)"},
      {{"THR=log:0.01:1:1000", "ILE=log:0.01:1:1000", "VAL=log:0.01:1:1000"},
       "--grid: more than 1000000 combinations of concentrations"},
  };
  for (const auto& [grids, message] : cases) {
    SweepConfig c;
    for (const std::string& g : grids) c.grids.push_back(parseaxis(g));
    EXPECT_EQ(planerror(c, thr), message) << grids[0];
  }
  SweepConfig c;
  // The zero sits in the second grid, so the 0/0 check has to look at each axis and not just at
  // the one given by -C.
  c.grids = {parseaxis("THR=0.5"), parseaxis("ILE=0,1")};
  c.model = {"-CZ0"};
  EXPECT_EQ(planerror(c, thr),
            "--grid ILE 0 with -CZ0 leaves the ribosome's rate at a regulating codon undefined (0/0)");
  // Left in place, -CZ0 would go on refusing the plan for the zero in ILE's grid and hide the tag
  // messages tested next.
  c.model.clear();
  EXPECT_EQ(planerror(c, readrecords(">thrL aa=THR,ILE:2\n" + test::trpl() + "\n", "x.fa")),
            "x.fa: record 1 \"thrL\": aa=THR,ILE:2 holds ILE at a concentration of its own, which "
            "--grid varies");
  // A tag may name more than the grids vary; the reverse, a grid for an amino acid that the tag
  // lacks, is refused below.
  EXPECT_EQ(planerror(c, readrecords(">thrL aa=THR,ILE,VAL\n" + test::trpl() + "\n", "x.fa")),
            "(accepted)");
  c.grids.push_back(parseaxis("LEU=1"));
  EXPECT_EQ(planerror(c, readrecords(">thrL aa=THR,ILE,VAL\n" + test::trpl() + "\n", "x.fa")),
            "x.fa: record 1 \"thrL\": aa=THR,ILE,VAL does not name LEU, which --grid varies (name "
            "it in the tag, or sweep the leader apart)");
}

TEST(SweepPlan, RunsAndWorkAreBounded) {
  // Built by a lambda called on the spot, which lets one config be changed step by step while the
  // finished table stays const.
  const std::vector<std::pair<SweepConfig, std::string>> cases = [] {
    std::vector<std::pair<SweepConfig, std::string>> out;
    SweepConfig c;
    c.runs = kMaxRuns + 1;
    out.push_back({c, "--runs must be at most 1000000000"});
    c = SweepConfig{};
    c.block = kMaxChunk + 1;
    out.push_back({c, "--block must be at most 1000000"});
    // The reset drops the oversized block. From here on the config is carried along, each step
    // repairing the fault before it: the width becomes valid before min-runs is broken, and
    // min-runs becomes valid before max-runs falls one short of it.
    c = SweepConfig{};
    c.ciwidth = 1.5;
    out.push_back({c, "--ci-width must lie between 0 and 1 (the width of a 95% interval)"});
    c.ciwidth = 0.1;
    c.minruns = 0;
    out.push_back({c, "--min-runs must be at least 1"});
    c.minruns = 50;
    c.maxruns = 49;
    out.push_back({c, "--max-runs must be at least --min-runs"});
    return out;
  }();
  for (const auto& [config, message] : cases) EXPECT_EQ(planerror(config), message);
  SweepConfig big;
  // One leader at 1000 concentrations with 10^9 runs each comes to exactly 10^12, the largest
  // sweep allowed; a second leader doubles it and is refused. Only the plan is made, so nothing is
  // simulated.
  big.runs = kMaxRuns;
  big.grid = parsegrid("log:0.01:10:1000");
  std::vector<Record> two = trp();
  two.push_back(two.front());
  // Seeds are derived from the leader's name, so the copy gets a name of its own.
  two.back().name = "again";
  EXPECT_EQ(planerror(big, trp()).substr(0, 6), "(accep");
  EXPECT_EQ(planerror(big, two),
            "the sweep would take more than 1000000000000 runs: fewer leaders, concentrations or "
            "runs");
}

// Every run's outcome is the sum of its runs whatever the threads and chunk
// size; a run that fails ends the sweep after the rows before its point.
TEST(SweepRun, RowsAreTheSameForAnyThreadsAndChunks) {
  SweepConfig c;
  c.grid = parsegrid("0.1,1");
  c.runs = 9;
  std::vector<Record> records =
      readrecords(">a\n" + test::trpl() + "\n>b\n" + test::trpl() + "\n", "x.fa");
  // The config is captured by reference: the block set here stays in it, and the grids added
  // further down change what later calls plan.
  auto table = [&](int threads, int64_t block) {
    c.block = block;
    const Plan plan = makeplan(records, c);
    std::string out;
    // Looping over a member of the temporary result keeps the whole result alive until the loop
    // ends.
    for (const Row& r : run(plan, threads).rows)
      out += r.leader + " " + r.conc.text + " " + std::to_string(r.terminated) + " " +
             std::to_string(r.R) + " " + std::to_string(r.S) + " " + std::to_string(r.iterations) +
             "\n";
    return out;
  };
  const std::string one = table(1, 0);
  EXPECT_EQ(table(3, 1), one);
  EXPECT_EQ(table(8, 4), one);
  // A block of 100 is larger than the nine runs of a point, so a chunk has to end where its point
  // does.
  EXPECT_EQ(table(2, 100), one);
  // and over two amino acids' grids, with a leader of one point among them
  c.grids = {parseaxis("TRP=0.1,1"), parseaxis("HIS=0,2")};
  records.push_back(readrecords(">c aa=none\n" + test::trpl() + "\n", "y.fa").front());
  const std::string two = table(1, 0);
  // Leaders a and b have no tag and take both grids, 2 * 2 points each; c adds its single point,
  // giving 9 lines.
  EXPECT_EQ(std::count(two.begin(), two.end(), '\n'), 9);
  EXPECT_EQ(table(5, 1), two);
  EXPECT_EQ(table(3, 7), two);
}

// Precision on demand: each point stops at the first round boundary where
// the interval over its runs so far is narrow enough (or at the most runs),
// and the rows are the same whatever the threads and chunks.
TEST(SweepRun, PrecisionOnDemandStopsAtTheFirstNarrowRound) {
  SweepConfig c;
  c.grid = parsegrid("0,0.1,1");
  // Rounds are eight runs long here. With no termination at all the 95% interval is about 0.32
  // wide after 8 runs, 0.24 after 12 and 0.19 after 16, so such a point stops at 16: 12 runs would
  // do but are no boundary. A point that terminates half the time is still about 0.27 wide at 48
  // and ends at the cap.
  c.ciwidth = 0.25;
  c.minruns = 8;
  c.maxruns = 48;
  // The stopping rule is recomputed below from the single runs, so their rows have to be kept and
  // handed over.
  c.keepruns = true;
  std::vector<Record> records =
      readrecords(">a\n" + test::trpl() + "\n>b aa=HIS\n" + test::trpl() + "\n", "x.fa");
  // A point's run batches come in run order, points in row order; a pass may
  // hand over several points' batches before their rows.
  using Runs = std::map<std::string, std::vector<RunRow>>;
  auto key = [](const Row& r) { return r.leader + " " + r.conc.text; };
  auto sweep = [&](int threads, int64_t block, Runs* runs) {
    c.block = block;
    const Plan plan = makeplan(records, c);
    SweepHooks hooks;
    std::vector<Row> rows;
    std::vector<std::string> order;
    hooks.onrow = [&](Row&& r) { rows.push_back(std::move(r)); };
    // A key is noted only when it differs from the one before. Batches of two points mixed
    // together would therefore list a key twice and break the comparison with the row order.
    hooks.onruns = [&](const Row& head, std::vector<RunRow>&& batch) {
      if (!runs) return;
      if (order.empty() || order.back() != key(head)) order.push_back(key(head));
      std::vector<RunRow>& into = (*runs)[key(head)];
      for (RunRow& r : batch) into.push_back(std::move(r));
    };
    (void)run(plan, threads, hooks);
    // Checked after run has returned, when both lists are complete; the calls that compare just
    // the text pass a null pointer and skip it.
    if (runs) {
      std::vector<std::string> roworder;
      for (const Row& r : rows) roworder.push_back(key(r));
      EXPECT_EQ(order, roworder);  // each point's batches together, in row order
    }
    std::string text;
    for (const Row& r : rows)
      text += r.leader + " " + r.conc.text + " " + std::to_string(r.runs) + " " +
              std::to_string(r.terminated) + "\n";
    return std::make_pair(text, rows);
  };
  Runs runs;
  const auto [one, rows] = sweep(1, 0, &runs);
  EXPECT_EQ(sweep(8, 1, nullptr).first, one);
  EXPECT_EQ(sweep(3, 5, nullptr).first, one);
  // Looking up a key that is absent would insert an empty entry into the map, so the sizes are
  // compared before the loop uses it.
  ASSERT_EQ(runs.size(), rows.size());
  bool stoppedearly = false;
  for (size_t p = 0; p < rows.size(); ++p) {
    const std::vector<RunRow>& mine = runs[key(rows[p])];
    ASSERT_EQ(static_cast<int64_t>(mine.size()), rows[p].runs) << one;
    int64_t k = 0, stop = 0;
    // An independent replay of the rule: count the terminations run by run and stop at the first
    // multiple of 8 that is narrow enough or is the 48th run. The loop ends there, so k is the
    // count at that boundary and can be compared with the row's.
    for (int64_t n = 1; n <= 48 && stop == 0; ++n) {
      EXPECT_EQ(mine[static_cast<size_t>(n - 1)].run, n - 1);
      k += mine[static_cast<size_t>(n - 1)].d.terminated ? 1 : 0;
      const Interval ci = wilson(k, n);
      if (n % 8 == 0 && (ci.high - ci.low <= 0.25 || n == 48)) stop = n;
    }
    EXPECT_EQ(rows[p].runs, stop) << rows[p].leader << " " << rows[p].conc.text;
    EXPECT_EQ(rows[p].terminated, k);
    stoppedearly = stoppedearly || stop < 48;
  }
  // Were each point to reach 48 runs, the checks above would hold without an early stop having
  // been tested.
  EXPECT_TRUE(stoppedearly) << one;
}

TEST(SweepRun, AFailedRunEndsTheSweepAfterTheRowsBeforeIt) {
  SweepConfig c;
  c.grid = parsegrid("0.1,1");
  c.runs = 6;
  c.block = 2;
  std::vector<Record> records =
      readrecords(">a\n" + test::trpl() + "\n>b\n" + test::trpl() + "\n", "x.fa");
  Plan plan = makeplan(records, c);
  plan.leaders[1].params.generator = 4;  // no such generator: checkparams fails b's first run
  std::vector<std::string> rows;
  SweepHooks hooks;
  hooks.onrow = [&](Row&& r) { rows.push_back(r.leader + " " + r.conc.text); };
  // With three threads, other runs of b may fail before its run 0 does. The message must still
  // name run 0 of b's first point, and both rows of a must still arrive.
  for (int threads : {1, 3}) {
    // The hook holds a reference to this vector and serves both passes, so rows of the first pass
    // must go.
    rows.clear();
    std::string message;
    // Starts as a value that the test does not expect, so a run that throws nothing fails the
    // comparison below.
    Problem problem = Problem::input;
    try {
      (void)run(plan, threads, hooks);
    } catch (const SweepError& e) {
      message = e.what();
      problem = e.problem;
    }
    EXPECT_EQ(problem, Problem::simulation);
    EXPECT_EQ(message, "leader b at conc 0.1 (run 0, seed " + std::to_string(plan.seedof(1, 0, 0)) +
                           "): the simulation failed: random generator, one of 0 1 2 3 5");
    EXPECT_EQ(rows, (std::vector<std::string>{"a 0.1", "a 1"}));
  }
}

// An internal error of the engine (forced by a plus-neighbour list of
// three) fails the sweep with the run's leader, concentration and seed and
// the engine's line; no row is written for the point.
TEST(SweepRun, AnInternalErrorOfTheEngineFailsTheSweep) {
  SweepConfig c;
  c.grid = parsegrid("0.1");
  c.runs = 3;
  std::vector<Record> records = readrecords(">a\n" + test::trpl() + "\n", "x.fa");
  Plan plan = makeplan(records, c);
  // Lowered in the finished plan, so planning succeeds and the engine meets the limit while it
  // simulates.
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
  const std::string seed = std::to_string(plan.seedof(0, 0, 0));
  EXPECT_EQ(problem, Problem::simulation);
  // The seed appears twice, once from the sweep's description of the run and once inside the
  // engine's own line.
  EXPECT_EQ(message, "leader a at conc 0.1 (run 0, seed " + seed +
                         "): the simulation failed: Error -2 in NEIGHBORHOOD [" + seed + "]");
  EXPECT_EQ(rows, 0);
}

}  // namespace
}  // namespace tolvane::sweep

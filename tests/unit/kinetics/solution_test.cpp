// The table of roots and the F value of hand-built macrostates. Expected F
// values were worked out separately from the roots and the F formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kinetics/sim.h"
#include "kinetics/runstep.h"
#include "kinetics/solution.h"
#include "macro/macrostate.h"
#include "support/macrofixture.h"
#include "common/outputbits.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// The root of tan(n x) * x * l = 2 in (0, pi/(2n)) by Newton's method in
// long double. Started just below the asymptote, where the convex left-hand
// side is far above 2, it converges monotonically from the right.
long double newtonroot(int n, int l) {
  long double x = std::numbers::pi_v<long double> / (2.0L * n) * (1 - 1e-9L);
  for (int i = 0; i < 200; ++i) {
    long double t = std::tan(n * x);
    long double sec2 = 1 + t * t;
    long double f = t * x * l - 2;
    long double df = (n * sec2 * x + t) * l;
    long double step = f / df;
    x -= step;
    if (x <= 0) x = 1e-6L;
    if (std::fabs(step) < 1e-18L) break;
  }
  return x;
}

TEST(Solution, CellsLieWithinTheBisectionWidthOfTheRoot) {
  test::TestSim ts;
  Sim& s = *ts;
  struct Cell { int n, l; };
  for (Cell c : {Cell{3, 3}, Cell{5, 6}, Cell{8, 13}, Cell{64, 256}, Cell{3, 256}, Cell{64, 3}}) {
    double v = solution(s.fmodel, c.n, c.l);
    long double root = newtonroot(c.n, c.l);
    EXPECT_LT(std::fabs(static_cast<long double>(v) - root), 5.0e-9L) << c.n << "," << c.l;
    EXPECT_GT(v, 0.0);
    EXPECT_LT(v, std::numbers::pi / 2 / c.n);
  }
  // Hand value for (3, 3): tan(3x) * 3x = 2 at x = 0.358957995...
  EXPECT_NEAR(solution(s.fmodel, 3, 3), 0.3589579954, 5e-9);
  EXPECT_TRUE(s.froots.built);
  ASSERT_EQ(s.froots.rows.size(), 62u);        // n = 3..64
  EXPECT_EQ(s.froots.rows[0].size(), 254u);    // l = 3..256
  EXPECT_EQ(ts.console.text(), "");
}

TEST(Solution, CellsWorkedOutOnDemandMatchInAnyOrder) {
  // Cells are worked out when first asked for, each from the beta the table
  // was made with: the order of the questions, and a later beta, change no
  // value.
  test::TestSim a, b;
  const int ns[] = {3, 4, 7, 12, 30, 64};
  const int ls[] = {3, 4, 9, 40, 100, 256};
  std::vector<double> forward, backward;
  for (int n : ns)
    for (int l : ls) forward.push_back(solution(a->fmodel, n, l));
  (*b).params.beta = 1.0;
  solution(b->fmodel, 5, 5);
  (*b).params.beta = 3.0;  // after the table exists
  for (int i = 5; i >= 0; --i)
    for (int j = 5; j >= 0; --j) backward.push_back(solution(b->fmodel, ns[i], ls[j]));
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
}

TEST(Solution, BetaScalesTheEquation) {
  // With beta 2 the cell (n, l) solves the beta-1 equation of (n, 2l).
  test::TestSim a, b;
  (*a).params.beta = 2.0;
  EXPECT_NEAR(solution(a->fmodel, 4, 10), solution(b->fmodel, 4, 20), 1e-8);
}

TEST(Solution, TinyBetaGivesTheQuarterWaveWithoutTable) {
  test::TestSim ts;
  Sim& s = *ts;
  s.params.beta = 5e-9;
  EXPECT_EQ(solution(s.fmodel, 5, 6), std::numbers::pi / 2 / 5);
  s.params.beta = -5e-9;
  EXPECT_EQ(solution(s.fmodel, 7, 100), std::numbers::pi / 2 / 7);
  EXPECT_FALSE(s.froots.built);
  // Bounds are checked first even so.
  EXPECT_EQ(solution(s.fmodel, 65, 6), 0.0);
  EXPECT_EQ(ts.console.text(), "Internal error 20061954: bad cell (65,6) of solution table\n");
}

TEST(Solution, BadCells) {
  test::TestSim ts;
  Sim& s = *ts;
  s.params.seed = 77;
  struct Cell { int n, l; const char* msg; };
  for (Cell c : {Cell{65, 3, "(65,3)"}, Cell{2, 3, "(2,3)"}, Cell{3, 2, "(3,2)"},
                 Cell{3, 257, "(3,257)"}, Cell{-1, 0, "(-1,0)"}}) {
    ts.console.clear();
    EXPECT_EQ(solution(s.fmodel, c.n, c.l), 0.0);
    EXPECT_EQ(ts.console.text(),
              std::string("Internal error 77: bad cell ") + c.msg + " of solution table\n");
  }
  EXPECT_FALSE(s.froots.built);
  // The seed prints unsigned.
  ts.console.clear();
  s.params.seed = -1;
  solution(s.fmodel, 99, 3);
  EXPECT_EQ(ts.console.text(), "Internal error 4294967295: bad cell (99,3) of solution table\n");
}

TEST(Solution, MinimumsAbove64Or256BuildNothing) {
  test::TestSim ts;
  Sim& s = *ts;
  s.params.minhypo = 65;
  EXPECT_EQ(solution(s.fmodel, 65, 3), 0.0);
  EXPECT_EQ(solution(s.fmodel, 70, 10), 0.0);
  s.params.minhypo = 3;
  s.params.minloop = 257;
  EXPECT_EQ(solution(s.fmodel, 3, 257), 0.0);
  EXPECT_FALSE(s.froots.built);
  EXPECT_EQ(ts.console.text(),
            "Internal error 20061954: bad cell (65,3) of solution table\n"
            "Internal error 20061954: bad cell (70,10) of solution table\n"
            "Internal error 20061954: bad cell (3,257) of solution table\n");
}

// ---- fvalue on hand-built macrostates ----

using test::addhelix;
using test::addmicro;
using test::HyDef;

// F with the default constants for a stem of root pb at distance r.
double term(double p, int r) {
  double d = (p - 0.1826) * 27.1;
  return 30 * std::exp(-r) / (1 + d * d);
}

TEST(Fvalue, EmptyMacrostateIsZero) {
  test::TestSim ts;
  Sim& s = *ts;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  Macrostate m;
  addmicro(m, {}, {.weight = 1.0});
  s.win.ywin = 13;
  EXPECT_EQ(fvalue(s.fmodel, m, s.observer->ftrace()), 0.0);
  EXPECT_EQ(ts.report.text(), "F={()=0.000*1.000 }=0.000 ");
}

// One hairpin: pairs (1,16)..(5,12), loop 6; polymerase at 18, so r = 2.
struct FvalueHairpin : ::testing::Test {
  test::TestSim ts;
  Sim& s = *ts;
  Macrostate m;
  void SetUp() override {
    test::setsequence(s, std::string(40, 'a'));
    addhelix(s, 1, 5, 12, 16);
    s.win.ywin = 18;
  }
};

TEST_F(FvalueHairpin, SingleSegmentTermAndTrace) {
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.hypohelices = 1;
  s.params.out = outbit::digest | outbit::steps;
  test::writer(s).decide();
  double F = fvalue(s.fmodel, m, s.observer->ftrace());
  // x(5, 6) = 0.2042227787; fk = 30 e^-2 / (1 + ((x - 0.1826) * 27.1)^2).
  EXPECT_NEAR(F, 3.0222949095, 1e-9);
  EXPECT_EQ(ts.report.text(), "F={(fk=3.022,p=0.204,pb=0.204,r=2 )=3.022*1.000 }=3.022 ");
  // Simplified and full formula agree exactly for one segment.
  s.params.fsimple = 1;
  EXPECT_EQ(fvalue(s.fmodel, m, s.observer->ftrace()), F);
  EXPECT_EQ(m.F, 0.0);  // fvalue leaves the macrostate alone
}

TEST_F(FvalueHairpin, MicrostatesWeighInListOrder) {
  addmicro(m, {{1, 1, 5}}, {.weight = 0.75});
  addmicro(m, {}, {.weight = 0.25});  // newest first: the empty one comes first
  m.hypohelices = 1;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.75 * 3.0222949095, 1e-9);
  EXPECT_EQ(ts.report.text(),
            "F={()=0.000*0.250 (fk=3.022,p=0.204,pb=0.204,r=2 )=3.022*0.750 }=2.267 ");
}

TEST_F(FvalueHairpin, NegativeDistanceIsReportedAndUsed) {
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.hypohelices = 1;
  double F2 = fvalue(s.fmodel, m, s.observer->ftrace());
  s.win.ywin = 14;  // e = 16
  s.params.seed = 9;
  double Fm2 = fvalue(s.fmodel, m, s.observer->ftrace());
  EXPECT_NEAR(Fm2 / F2, std::exp(4.0), 1e-9);
  EXPECT_EQ(ts.report.text(), "Internal error 9: negative distance -2\n");
  EXPECT_EQ(ts.console.text(), "Internal error 9: negative distance -2\n");
}

TEST_F(FvalueHairpin, StemOutsideTheTableGivesZeroRoot) {
  s.params.minhypo = 6;  // the 5-pair stem is below the table
  s.params.seed = 3;
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.hypohelices = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), term(0.0, 2), 1e-12);
  EXPECT_EQ(ts.console.text(), "Internal error 3: bad cell (5,6) of solution table\n");
}

// The run loop's F: computed at a macrostate's first step in the window
// and kept, except while the trace shows its terms or when it warns.
TEST_F(FvalueHairpin, StepKeepsFOnlyWhenNothingNeedsItAgain) {
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.hypohelices = 1;
  const double F = stepF(s, m);
  EXPECT_NEAR(F, 3.0222949095, 1e-9);
  EXPECT_TRUE(m.fknown);
  s.win.ywin = 19;  // (the store's macrostates belong to one window)
  EXPECT_EQ(stepF(s, m), F);
  // The trace sees the terms at every step.
  s.params.out = outbit::steps;
  test::writer(s).decide();
  stepF(s, m);
  stepF(s, m);
  EXPECT_EQ(ts.report.text(), "F={(fk=1.112,p=0.204,pb=0.204,r=3 )=1.112*1.000 }=1.112 "
                              "F={(fk=1.112,p=0.204,pb=0.204,r=3 )=1.112*1.000 }=1.112 ");
}

TEST_F(FvalueHairpin, StepWarnsAgainAtEveryStep) {
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.hypohelices = 1;
  s.win.ywin = 14;
  s.params.seed = 9;
  const double F = stepF(s, m);
  EXPECT_FALSE(m.fknown);
  EXPECT_EQ(stepF(s, m), F);
  EXPECT_EQ(ts.console.text(), "Internal error 9: negative distance -2\n"
                               "Internal error 9: negative distance -2\n");
  Macrostate bad;
  s.params.minhypo = 6;
  addmicro(bad, {{1, 1, 5}}, {.weight = 1.0});
  bad.hypohelices = 1;
  s.win.ywin = 18;
  ts.console.clear();
  stepF(s, bad);
  stepF(s, bad);
  EXPECT_EQ(ts.console.text(), "Internal error 9: bad cell (5,6) of solution table\n"
                               "Internal error 9: bad cell (5,6) of solution table\n");
}

// A trace that keeps nothing: with a trace fvalue works every term out in
// full, without one it uses the values kept from earlier terms.
class SilentTrace final : public FTrace {
 public:
  void begin() override {}
  void microstate() override {}
  void term(double, double, double, int) override {}
  void microend(double, double) override {}
  void end(double) override {}
};

TEST(Fvalue, KeptTermsGiveTheFullFormsDoubles) {
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 5, 12, 16);
  addhelix(s, 20, 24, 31, 35);
  addhelix(s, 1, 4, 36, 39);
  Macrostate one, two, nested;
  addmicro(one, {{1, 1, 5}}, {.weight = 1.0});
  one.hypohelices = 1;
  addmicro(two, {{1, 1, 5}, {2, 20, 5}}, {.weight = 0.6});
  addmicro(two, {{1, 1, 4}}, {.weight = 0.4});
  two.hypohelices = 2;
  addmicro(nested, {{3, 1, 4}, {2, 20, 5}}, {.weight = 1.0});
  nested.hypohelices = 2;
  SilentTrace full;
  struct Change {
    const char* what;
    void (*apply)(Params&);
  };
  const Change changes[] = {
      {"as set", [](Params&) {}},
      {"p0", [](Params& p) { p.p0 = 0.25; }},
      {"L1", [](Params& p) { p.L1 = 12.5; }},
      {"simple", [](Params& p) { p.fsimple = 1; }},
      {"delta", [](Params& p) { p.delta = 7; }},
      {"r0", [](Params& p) { p.r0 = 2.5; }},
      {"sum", [](Params& p) { p.fmode = 1; }},
  };
  for (const Change& c : changes) {
    c.apply(s.params);
    for (int y = 37; y <= 41; ++y) {
      s.win.ywin = y;
      for (const Macrostate* m : {&one, &two, &nested}) {
        const double kept = fvalue(s.fmodel, *m, nullptr);
        EXPECT_EQ(kept, fvalue(s.fmodel, *m, &full)) << c.what << " y=" << y;
        EXPECT_GT(kept, 0.0) << c.what;
      }
    }
  }
  // Far from the stems the distance leaves the kept range: the same still.
  s.win.ywin = 900;
  EXPECT_EQ(fvalue(s.fmodel, one, nullptr), fvalue(s.fmodel, one, &full));
}

TEST(FCache, KeepsFByTheSharedMicrostatesAndThePolymerase) {
  test::TestSim ts;
  Sim& s = *ts;
  Macrostate m, building;
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.microstates.freeze();
  addmicro(building, {{1, 1, 5}}, {.weight = 1.0});
  FCache c;
  c.use(s.p);
  EXPECT_EQ(c.find(m.microstates, 18, 1), nullptr);
  c.put(m.microstates, 18, 1, 2.5);
  c.put(building.microstates, 18, 1, 7.0);  // a list still being built is not kept
  EXPECT_EQ(c.size(), 1u);
  ASSERT_NE(c.find(m.microstates, 18, 1), nullptr);
  EXPECT_EQ(*c.find(m.microstates, 18, 1), 2.5);
  EXPECT_EQ(c.find(m.microstates, 19, 1), nullptr);
  EXPECT_EQ(c.find(m.microstates, 18, 2), nullptr);
  EXPECT_EQ(c.find(building.microstates, 18, 1), nullptr);
  // Another holder of the same block finds it; the cache keeps the block
  // after the macrostate lets it go.
  MicroList other = m.microstates;
  const void* block = other.block();
  m.microstates.clear();
  EXPECT_EQ(*c.find(other, 18, 1), 2.5);
  EXPECT_EQ(other.block(), block);
  c.use(s.p);  // the same parameters: kept
  EXPECT_EQ(c.size(), 1u);
  s.params.p0 = 0.3;
  c.use(s.p);
  EXPECT_EQ(c.size(), 0u);
  EXPECT_EQ(c.find(other, 18, 1), nullptr);
  c.put(other, 18, 1, 2.5);
  c.clear();
  EXPECT_EQ(c.find(other, 18, 1), nullptr);
}

TEST(Fvalue, TwoHairpinsMaxAndSumModes) {
  // Hairpins (1,13)..(4,10) and (15,27)..(18,24), both x(4, 5); polymerase
  // at 30. Max mode counts for the first stem only the bases outside the
  // second one: r = 30 - 13 + 1 - (27 - 15) = 6; the second has r = 3.
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 4, 10, 13);
  addhelix(s, 15, 18, 24, 27);
  s.win.ywin = 30;
  Macrostate m;
  addmicro(m, {{1, 1, 4}, {2, 15, 4}}, {.weight = 1.0});
  m.hypohelices = 2;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.3284162338, 1e-9);
  std::string t = ts.report.text();
  EXPECT_NE(t.find("fk=0.016,p=0.252,pb=0.252,r=6 fk=0.328,p=0.252,pb=0.252,r=3 )=0.328"),
            std::string::npos) << t;
  ts.report.clear();
  s.params.fmode = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.3284165069, 1e-9);  // r = 17 and r = 3, added
  t = ts.report.text();
  EXPECT_NE(t.find("r=17 fk=0.328"), std::string::npos) << t;
}

// Outer stem (1,30)..(4,27) and inner stem (6,26)..(9,23): a one-base bulge
// on the 5' side, hairpin loop 10..22 (13 bases); polymerase at 32 (r = 2).
struct FvalueBulged : ::testing::Test {
  test::TestSim ts;
  Sim& s = *ts;
  Macrostate m;
  void SetUp() override {
    addhelix(s, 1, 4, 27, 30);
    addhelix(s, 6, 9, 23, 26);
    s.win.ywin = 32;
    addmicro(m, {{1, 1, 4}, {2, 6, 4}}, {.weight = 1.0});
    m.hypohelices = 2;
    s.params.out = outbit::steps;
    test::writer(s).decide();
  }
  int groups() {
    std::string t = ts.report.text();
    int k = 0;
    for (size_t at = t.find("fk="); at != std::string::npos; at = t.find("fk=", at + 1)) ++k;
    ts.report.clear();
    return k;
  }
};

TEST_F(FvalueBulged, BulgeEntersTheFullFormula) {
  // One group: n = 8, l = 13, pb = x(8, 13) = 0.1157316453; with S =
  // 1 * sin(4 pb)^2, p = pb (1 - S / (13 sin(8 pb)^2 + 16)) = 0.1147819451.
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.9274275514, 1e-9);
  EXPECT_EQ(groups(), 1);
  s.params.fsimple = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.9477650364, 1e-9);
  EXPECT_EQ(groups(), 1);
}

TEST_F(FvalueBulged, BulgeLimitsEndTheStem) {
  // Over a limit the outer stem stands alone (n = 4, l = 22) and the inner
  // one is passed over rather than starting a group of its own.
  struct Case { int maxbulge, maxinternal; double F; };
  for (Case c : {Case{2, 2, 0.9274275514}, Case{1, 1, 0.9274275514},
                 Case{0, 2, 1.8467294962}, Case{1, 0, 1.8467294962}}) {
    for (int fmode : {0, 1}) {
      s.params.maxbulge = c.maxbulge;
      s.params.maxinternal = c.maxinternal;
      s.params.fmode = fmode;
      EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), c.F, 1e-9) << c.maxbulge << " " << c.maxinternal;
      EXPECT_EQ(groups(), 1);
    }
  }
}

TEST(Fvalue, PseudoknotStemTakesItsEndFromTheNextHypohelixBeyond) {
  // Knot: first stem (1,20)..(5,16), second stem (8,28)..(11,25); then a
  // hairpin (31,43)..(34,40). The group of the first stem takes e = 43 and
  // the loop 5 of the hairpin, but n = 5 from the knot stem: x(5, 5).
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 5, 16, 20);
  addhelix(s, 8, 11, 25, 28);
  addhelix(s, 31, 34, 40, 43);
  s.win.ywin = 45;
  s.params.knot = 1.0;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  Macrostate m;
  Microstate& ms = addmicro(m, {{1, 1, 5}, {2, 8, 4}, {3, 31, 4}}, {.weight = 1.0});
  m.hypohelices = 3;
  ms.links.resize(1);
  ms.links[0].first = &ms.hypos[0];
  ms.links[0].second = &ms.hypos[1];
  ms.hypos[0].link = &ms.links[0];
  ms.hypos[1].link = &ms.links[0];
  m.pseudoknots = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 2.2695918050, 1e-9);
  std::string t = ts.report.text();
  EXPECT_EQ(t.find("r=2 )"), t.rfind("r=")) << t;  // one group only

  // Without a hypohelix beyond the knot the microstate adds nothing.
  ts.report.clear();
  Macrostate k;
  Microstate& ks = addmicro(k, {{1, 1, 5}, {2, 8, 4}}, {.weight = 1.0});
  k.hypohelices = 2;
  ks.links.resize(1);
  ks.links[0].first = &ks.hypos[0];
  ks.links[0].second = &ks.hypos[1];
  ks.hypos[0].link = &ks.links[0];
  ks.hypos[1].link = &ks.links[0];
  EXPECT_EQ(fvalue(s.fmodel, k, s.observer->ftrace()), 0.0);
  EXPECT_EQ(ts.report.text(), "F={()=0.000*1.000 }=0.000 ");
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// The table of roots is built once with the settings of its first look-up,
// and F follows the stem-group rules over several segments, nested branches
// and pseudoknot stems. Expected values were worked out separately from the
// roots and the F formula.
namespace tolvane {
namespace {

TEST(Solution, BuiltOnceWithTheSettingsOfTheFirstLookUp) {
  test::TestSim a, b;
  Sim& s = *a;
  s.params.minhypo = 4;
  s.params.minloop = 5;
  const double x = solution(s.fmodel, 6, 20);
  ASSERT_TRUE(s.froots.built);
  EXPECT_EQ(s.froots.rows.size(), 61u);      // n = 4..64
  EXPECT_EQ(s.froots.rows[0].size(), 252u);  // l = 5..256
  EXPECT_EQ(x, solution(b->fmodel, 6, 20));         // the same bisection as a default table
  // A later beta does not rebuild the table...
  s.params.beta = 2.0;
  EXPECT_EQ(solution(s.fmodel, 6, 20), x);
  // ...but a beta near 0 bypasses it.
  s.params.beta = 0.0;
  EXPECT_EQ(solution(s.fmodel, 6, 20), std::numbers::pi / 2 / 6);
  EXPECT_EQ(a.console.text(), "");
}

using test::addhelix;
using test::addmicro;
using test::HyDef;

TEST(Fvalue, ThreeSegmentsSumTheirGapsOverThePairsBefore) {
  // (1,40)..(4,37), then (6,35)..(8,33) with one base on each side, then
  // (10,32)..(14,28) with one base on the 5' side only: n = 12, loop 13,
  // gaps 2 and 1 after L_1 = 4 and L_2 = 4 + 3 pairs. pb = x(12, 13) =
  // 0.0877171571, S = 2 sin(4 pb)^2 + sin(7 pb)^2, p = 0.0862429476.
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 4, 37, 40);
  addhelix(s, 6, 8, 33, 35);
  addhelix(s, 10, 14, 28, 32);
  s.win.ywin = 42;
  Macrostate m;
  addmicro(m, {{1, 1, 4}, {2, 6, 3}, {3, 10, 5}}, {.weight = 1.0});
  m.hypohelices = 3;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.5192712084, 1e-9);
  EXPECT_EQ(ts.report.text(), "F={(fk=0.519,p=0.086,pb=0.088,r=2 )=0.519*1.000 }=0.519 ");
  s.params.fsimple = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.5333961984, 1e-9);
}

TEST(Fvalue, GroupEndsBeyondTheInnermostSegmentNotTheOutermost) {
  // Outer stem (1,60)..(4,57) continued by (6,40)..(8,38) across gaps of 1
  // and 16 (limits raised to 20); hairpin (42,54)..(44,52) lies inside the
  // outer stem but beyond the inner segment, so it starts a group of its
  // own. Group 1: n = 7, loop 29, S = 17 sin(4 pb)^2, r = 2; group 2:
  // n = 3, loop 7, r = 62 - 54 = 8.
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 4, 57, 60);
  addhelix(s, 6, 8, 38, 40);
  addhelix(s, 42, 44, 52, 54);
  s.win.ywin = 62;
  s.params.maxbulge = 20;
  s.params.maxinternal = 20;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  Macrostate m;
  addmicro(m, {{1, 1, 4}, {2, 6, 3}, {3, 42, 3}}, {.weight = 1.0});
  m.hypohelices = 3;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.4959036934, 1e-9);
  EXPECT_EQ(ts.report.text(),
            "F={(fk=0.496,p=0.084,pb=0.092,r=2 fk=0.002,p=0.271,pb=0.271,r=8 )=0.496*1.000 }=0.496 ");
  s.params.fmode = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.4974040699, 1e-9);
}

TEST(Fvalue, MaxModeCorrectionReachesOverAWholePseudoknot) {
  // Hairpin (1,12)..(4,9); pseudoknot of (15,30)..(18,27) and
  // (21,36)..(24,33); hairpin (40,52)..(43,49); polymerase at 55.
  // Group 1: r = 55 - 12 = 43, less 21 - 1 for the knot (15 up to the
  // second stem's 36) and 12 - 1 for the last hairpin: r = 12. Group 2, the
  // knot's first stem: e = 52 from the last hairpin, r = 3, n = 4, loop 5.
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 4, 9, 12);
  addhelix(s, 15, 18, 27, 30);
  addhelix(s, 21, 24, 33, 36);
  addhelix(s, 40, 43, 49, 52);
  s.win.ywin = 55;
  s.params.knot = 1.0;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  Macrostate m;
  Microstate& ms = addmicro(m, {{1, 1, 4}, {2, 15, 4}, {3, 21, 4}, {4, 40, 4}}, {.weight = 1.0});
  m.hypohelices = 4;
  ms.links.resize(1);
  ms.links[0].first = &ms.hypos[1];
  ms.links[0].second = &ms.hypos[2];
  ms.hypos[1].link = &ms.links[0];
  ms.hypos[2].link = &ms.links[0];
  m.pseudoknots = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.3284162338, 1e-9);
  EXPECT_EQ(ts.report.text(),
            "F={(fk=0.000,p=0.269,pb=0.269,r=12 fk=0.328,p=0.252,pb=0.252,r=3 )=0.328*1.000 }=0.328 ");
}

TEST(Fvalue, NegativeDistanceMessageComesBeforeItsGroupInTheTrace) {
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 5, 12, 16);
  s.win.ywin = 15;
  s.params.seed = 4;
  s.params.out = outbit::steps;
  test::writer(s).decide();
  Macrostate m;
  addmicro(m, {{1, 1, 5}}, {.weight = 1.0});
  m.hypohelices = 1;
  // x(5, 6) = 0.2042227787 at r = -1.
  const double d = (0.2042227787 - 0.1826) * 27.1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 30 * std::exp(1.0) / (1 + d * d), 1e-7);
  EXPECT_EQ(ts.report.text(),
            "F={(Internal error 4: negative distance -1\n"
            "fk=60.704,p=0.204,pb=0.204,r=-1 )=60.704*1.000 }=60.704 ");
  EXPECT_EQ(ts.console.text(), "Internal error 4: negative distance -1\n");
}

}  // namespace
}  // namespace tolvane

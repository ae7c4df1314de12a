// The table of roots and the F value of hand-built macrostates. Expected F
// values were worked out separately from the roots and the F formula.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "driver/sim.h"
#include "kinetics/solution.h"
#include "macro/macrostate.h"
#include "support/macrofixture.h"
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
    double v = solution(s, c.n, c.l);
    long double root = newtonroot(c.n, c.l);
    EXPECT_LT(std::fabs(static_cast<long double>(v) - root), 5.0e-9L) << c.n << "," << c.l;
    EXPECT_GT(v, 0.0);
    EXPECT_LT(v, std::numbers::pi / 2 / c.n);
  }
  // Hand value for (3, 3): tan(3x) * 3x = 2 at x = 0.358957995...
  EXPECT_NEAR(solution(s, 3, 3), 0.3589579954, 5e-9);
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
    for (int l : ls) forward.push_back(solution(*a, n, l));
  (*b).p.beta = 1.0;
  solution(*b, 5, 5);
  (*b).p.beta = 3.0;  // after the table exists
  for (int i = 5; i >= 0; --i)
    for (int j = 5; j >= 0; --j) backward.push_back(solution(*b, ns[i], ls[j]));
  std::reverse(backward.begin(), backward.end());
  EXPECT_EQ(forward, backward);
}

TEST(Solution, BetaScalesTheEquation) {
  // With beta 2 the cell (n, l) solves the beta-1 equation of (n, 2l).
  test::TestSim a, b;
  (*a).p.beta = 2.0;
  EXPECT_NEAR(solution(*a, 4, 10), solution(*b, 4, 20), 1e-8);
}

TEST(Solution, TinyBetaGivesTheQuarterWaveWithoutTable) {
  test::TestSim ts;
  Sim& s = *ts;
  s.p.beta = 5e-9;
  EXPECT_EQ(solution(s, 5, 6), std::numbers::pi / 2 / 5);
  s.p.beta = -5e-9;
  EXPECT_EQ(solution(s, 7, 100), std::numbers::pi / 2 / 7);
  EXPECT_FALSE(s.froots.built);
  // Bounds are checked first even so.
  EXPECT_EQ(solution(s, 65, 6), 0.0);
  EXPECT_EQ(ts.console.text(), "Internal error 20061954: bad cell (65,6) of solution table\n");
}

TEST(Solution, BadCells) {
  test::TestSim ts;
  Sim& s = *ts;
  s.p.seed = 77;
  struct Cell { int n, l; const char* msg; };
  for (Cell c : {Cell{65, 3, "(65,3)"}, Cell{2, 3, "(2,3)"}, Cell{3, 2, "(3,2)"},
                 Cell{3, 257, "(3,257)"}, Cell{-1, 0, "(-1,0)"}}) {
    ts.console.clear();
    EXPECT_EQ(solution(s, c.n, c.l), 0.0);
    EXPECT_EQ(ts.console.text(),
              std::string("Internal error 77: bad cell ") + c.msg + " of solution table\n");
  }
  EXPECT_FALSE(s.froots.built);
  // The seed prints unsigned.
  ts.console.clear();
  s.p.seed = -1;
  solution(s, 99, 3);
  EXPECT_EQ(ts.console.text(), "Internal error 4294967295: bad cell (99,3) of solution table\n");
}

TEST(Solution, MinimumsAbove64Or256BuildNothing) {
  test::TestSim ts;
  Sim& s = *ts;
  s.p.HH = 65;
  EXPECT_EQ(solution(s, 65, 3), 0.0);
  EXPECT_EQ(solution(s, 70, 10), 0.0);
  s.p.HH = 3;
  s.p.minloop = 257;
  EXPECT_EQ(solution(s, 3, 257), 0.0);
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
  s.p.out = 32;
  Macrostate m;
  addmicro(m, {}, 1.0);
  s.win.ywin = 13;
  EXPECT_EQ(fvalue(s, m), 0.0);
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
  addmicro(m, {{1, 1, 5}}, 1.0);
  s.p.out = 33;
  double F = fvalue(s, m);
  // x(5, 6) = 0.2042227787; fk = 30 e^-2 / (1 + ((x - 0.1826) * 27.1)^2).
  EXPECT_NEAR(F, 3.0222949095, 1e-9);
  EXPECT_EQ(ts.report.text(), "F={(fk=3.022,p=0.204,pb=0.204,r=2 )=3.022*1.000 }=3.022 ");
  // Simplified and full formula agree exactly for one segment.
  s.p.fa = 1;
  EXPECT_EQ(fvalue(s, m), F);
  EXPECT_EQ(m.F, 0.0);  // fvalue leaves the macrostate alone
}

TEST_F(FvalueHairpin, MicrostatesWeighInListOrder) {
  addmicro(m, {{1, 1, 5}}, 0.75);
  addmicro(m, {}, 0.25);  // newest first: the empty one comes first
  m.hypohelices = 1;
  s.p.out = 32;
  EXPECT_NEAR(fvalue(s, m), 0.75 * 3.0222949095, 1e-9);
  EXPECT_EQ(ts.report.text(),
            "F={()=0.000*0.250 (fk=3.022,p=0.204,pb=0.204,r=2 )=3.022*0.750 }=2.267 ");
}

TEST_F(FvalueHairpin, NegativeDistanceIsReportedAndUsed) {
  addmicro(m, {{1, 1, 5}}, 1.0);
  double F2 = fvalue(s, m);
  s.win.ywin = 14;  // e = 16
  s.p.seed = 9;
  double Fm2 = fvalue(s, m);
  EXPECT_NEAR(Fm2 / F2, std::exp(4.0), 1e-9);
  EXPECT_EQ(ts.report.text(), "Internal error 9: negative distance -2\n");
  EXPECT_EQ(ts.console.text(), "Internal error 9: negative distance -2\n");
}

TEST_F(FvalueHairpin, StemOutsideTheTableGivesZeroRoot) {
  s.p.HH = 6;  // the 5-pair stem is below the table
  s.p.seed = 3;
  addmicro(m, {{1, 1, 5}}, 1.0);
  EXPECT_NEAR(fvalue(s, m), term(0.0, 2), 1e-12);
  EXPECT_EQ(ts.console.text(), "Internal error 3: bad cell (5,6) of solution table\n");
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
  addmicro(m, {{1, 1, 4}, {2, 15, 4}}, 1.0);
  s.p.out = 32;
  EXPECT_NEAR(fvalue(s, m), 0.3284162338, 1e-9);
  std::string t = ts.report.text();
  EXPECT_NE(t.find("fk=0.016,p=0.252,pb=0.252,r=6 fk=0.328,p=0.252,pb=0.252,r=3 )=0.328"),
            std::string::npos) << t;
  ts.report.clear();
  s.p.fmode = 1;
  EXPECT_NEAR(fvalue(s, m), 0.3284165069, 1e-9);  // r = 17 and r = 3, added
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
    addmicro(m, {{1, 1, 4}, {2, 6, 4}}, 1.0);
    s.p.out = 32;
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
  EXPECT_NEAR(fvalue(s, m), 0.9274275514, 1e-9);
  EXPECT_EQ(groups(), 1);
  s.p.fa = 1;
  EXPECT_NEAR(fvalue(s, m), 0.9477650364, 1e-9);
  EXPECT_EQ(groups(), 1);
}

TEST_F(FvalueBulged, BulgeLimitsEndTheStem) {
  // Over a limit the outer stem stands alone (n = 4, l = 22) and the inner
  // one is passed over rather than starting a group of its own.
  struct Case { int maxbulge, maxinternal; double F; };
  for (Case c : {Case{2, 2, 0.9274275514}, Case{1, 1, 0.9274275514},
                 Case{0, 2, 1.8467294962}, Case{1, 0, 1.8467294962}}) {
    for (int fmode : {0, 1}) {
      s.p.maxbulge = c.maxbulge;
      s.p.maxinternal = c.maxinternal;
      s.p.fmode = fmode;
      EXPECT_NEAR(fvalue(s, m), c.F, 1e-9) << c.maxbulge << " " << c.maxinternal;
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
  s.p.knot = 1.0;
  s.p.out = 32;
  Macrostate m;
  Microstate& ms = addmicro(m, {{1, 1, 5}, {2, 8, 4}, {3, 31, 4}}, 1.0);
  ms.links.resize(1);
  ms.links[0].first = &ms.hypos[0];
  ms.links[0].second = &ms.hypos[1];
  ms.hypos[0].link = &ms.links[0];
  ms.hypos[1].link = &ms.links[0];
  m.pseudoknots = 1;
  EXPECT_NEAR(fvalue(s, m), 2.2695918050, 1e-9);
  std::string t = ts.report.text();
  EXPECT_EQ(t.find("r=2 )"), t.rfind("r=")) << t;  // one group only

  // Without a hypohelix beyond the knot the microstate adds nothing.
  ts.report.clear();
  Macrostate k;
  Microstate& ks = addmicro(k, {{1, 1, 5}, {2, 8, 4}}, 1.0);
  ks.links.resize(1);
  ks.links[0].first = &ks.hypos[0];
  ks.links[0].second = &ks.hypos[1];
  ks.hypos[0].link = &ks.links[0];
  ks.hypos[1].link = &ks.links[0];
  EXPECT_EQ(fvalue(s, k), 0.0);
  EXPECT_EQ(ts.report.text(), "F={()=0.000*1.000 }=0.000 ");
}

}  // namespace
}  // namespace tolvane

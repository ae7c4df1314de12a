// The table of roots is built once with the settings of its first look-up,
// and F follows the stem-group rules over several segments, nested branches
// and pseudoknot stems. Expected values were worked out separately from the
// roots and the F formula.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "kinetics/sim.h"
#include "kinetics/solution.h"
#include "macro/macrostate.h"
#include "support/macrofixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

TEST(SolutionReview, BuiltOnceWithTheSettingsOfTheFirstLookUp) {
  test::TestSim a, b;
  Sim& s = *a;
  s.p.HH = 4;
  s.p.minloop = 5;
  const double x = solution(s.fmodel, 6, 20);
  ASSERT_TRUE(s.froots.built);
  EXPECT_EQ(s.froots.rows.size(), 61u);      // n = 4..64
  EXPECT_EQ(s.froots.rows[0].size(), 252u);  // l = 5..256
  EXPECT_EQ(x, solution(b->fmodel, 6, 20));         // the same bisection as a default table
  // A later beta does not rebuild the table...
  s.p.beta = 2.0;
  EXPECT_EQ(solution(s.fmodel, 6, 20), x);
  // ...but a beta near 0 bypasses it.
  s.p.beta = 0.0;
  EXPECT_EQ(solution(s.fmodel, 6, 20), std::numbers::pi / 2 / 6);
  EXPECT_EQ(a.console.text(), "");
}

using test::addhelix;
using test::addmicro;
using test::HyDef;

TEST(FvalueReview, ThreeSegmentsSumTheirGapsOverThePairsBefore) {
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
  addmicro(m, {{1, 1, 4}, {2, 6, 3}, {3, 10, 5}}, 1.0);
  s.p.out = 32;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.5192712084, 1e-9);
  EXPECT_EQ(ts.report.text(), "F={(fk=0.519,p=0.086,pb=0.088,r=2 )=0.519*1.000 }=0.519 ");
  s.p.fa = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.5333961984, 1e-9);
}

TEST(FvalueReview, GroupEndsBeyondTheInnermostSegmentNotTheOutermost) {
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
  s.p.maxbulge = 20;
  s.p.maxinternal = 20;
  s.p.out = 32;
  Macrostate m;
  addmicro(m, {{1, 1, 4}, {2, 6, 3}, {3, 42, 3}}, 1.0);
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.4959036934, 1e-9);
  EXPECT_EQ(ts.report.text(),
            "F={(fk=0.496,p=0.084,pb=0.092,r=2 fk=0.002,p=0.271,pb=0.271,r=8 )=0.496*1.000 }=0.496 ");
  s.p.fmode = 1;
  EXPECT_NEAR(fvalue(s.fmodel, m, s.observer->ftrace()), 0.4974040699, 1e-9);
}

TEST(FvalueReview, MaxModeCorrectionReachesOverAWholePseudoknot) {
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
  s.p.knot = 1.0;
  s.p.out = 32;
  Macrostate m;
  Microstate& ms = addmicro(m, {{1, 1, 4}, {2, 15, 4}, {3, 21, 4}, {4, 40, 4}}, 1.0);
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

TEST(FvalueReview, NegativeDistanceMessageComesBeforeItsGroupInTheTrace) {
  test::TestSim ts;
  Sim& s = *ts;
  addhelix(s, 1, 5, 12, 16);
  s.win.ywin = 15;
  s.p.seed = 4;
  s.p.out = 32;
  Macrostate m;
  addmicro(m, {{1, 1, 5}}, 1.0);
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

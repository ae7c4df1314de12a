// Bit-exact energies and weights: every table value is divided by RT where
// it is added, the terms are added hypohelix by hypohelix (outer side, then
// inner side), a loop term is formed whole before it is added, and the sums
// over microstates run in list order, newest first. The fixtures are chosen
// so that the plausible other orders give different last bits.
// Also: the duplicate test of one resolution does not reach into another,
// and no microstate holds a hypohelix that runs past its helix.
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "helix/helixrelation.h"
#include "macro/energy.h"
#include "macro/resolve.h"
#include "support/macrofixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// A helix closing a multiloop of two hairpins (2..4 / 31..33 around
// 6..8 / 13..15 and 18..20 / 25..27), with unpaired runs 1, 2 and 3 in the
// multiloop.
void multiloop(Sim& s) {
  test::setsequence(s, "cgcaauacgaaaguaaacuggaaacaggagugca");
  s.p.T = 301.0;
  s.p.RT = 301.0 * 0.001986;
  s.p.alpha = 0.5;
  s.p.Bi = 0.3;
  s.p.Bl = 4.1;
  s.p.manhelix = 1;
  s.p.manhh = 3;
  s.p.manenergy = 1.3;
  test::addhelix(s, 2, 4, 31, 33);    // GC CG AT
  test::addhelix(s, 6, 8, 13, 15);    // TA AT CG
  test::addhelix(s, 18, 20, 25, 27);  // CG TA GC
}

TEST(ReviewEnergy, MultiloopTermsAddInVisitOrderToTheLastBit) {
  test::TestSim ts;
  Sim& s = *ts;
  multiloop(s);
  const double RT = s.p.RT;
  // Stacks in kcal/mol summed first, divided once, then the alpha term
  // alpha * L / (L / ml + 1) with L the bases inside the innermost pair.
  const double g1 = (-3.40 + -2.10) / RT - 0.5 * 26 / (26 / 10.0 + 1);
  const double g2 = (-1.30 + -2.20) / RT - 0.5 * 4 / (4 / 10.0 + 1);
  const double g3 = (-2.10 + -2.10) / RT - 0.5 * 4 / (4 / 10.0 + 1);
  EXPECT_EQ(hypohelixenergy(s.energy(), 2, 33, 3), g1);
  EXPECT_EQ(hypohelixenergy(s.energy(), 6, 15, 3), g2);
  EXPECT_EQ(hypohelixenergy(s.energy(), 18, 27, 3), g3);

  Microstate q;
  q.hypos = {Hypohelix{1, 2, 3, nullptr, g1}, Hypohelix{2, 6, 3, nullptr, g2},
             Hypohelix{3, 18, 3, nullptr, g3}};
  Macrostate m;
  m.hypohelices = 3;
  microstateenergy(s.energy(), q, m);

  double gstack = 0;
  gstack += g1;
  gstack += g2;
  gstack += g3;
  gstack += -1.50 / RT;  // helix 1, exterior CG/AC
  gstack -= 1.3 / RT;    // the controlled helix in the exterior loop
  gstack += 0.70 / RT;   // helix 1 inside, runs 1 and 3: 1n AT/AG
  gstack += 0.70 / RT;   // helix 2 outside, runs 1 and 2: 1n AT/AA
  gstack += -2.30 / RT;  // helix 2 hairpin CG/GA
  gstack += -1.20 / RT;  // helix 3 outside, runs 2 and 3: 23 GC/GA
  gstack += -2.50 / RT;  // helix 3 hairpin GC/GA
  double gloop = 0;
  gloop += 0.3 + 1.77 * std::log(10) + 5.0 / 10;  // the multiloop: Bi, n = 6 + 2 * 2
  gloop += 4.1 + 1.77 * std::log(4) + 5.0 / 4;
  gloop += 4.1 + 1.77 * std::log(4) + 5.0 / 4;
  EXPECT_EQ(q.gstack, gstack);
  EXPECT_EQ(q.gloop, gloop);
  EXPECT_EQ(q.g, gloop + gstack);
  // -39.929 kcal/mol of tables and corrections, 23.55 RT of loops
  EXPECT_NEAR(q.gstack * RT, -5.50 - 3.50 - 4.20 - 1.50 - 1.3 + 0.70 + 0.70 - 2.30 - 1.20 - 2.50 -
                                 (0.5 * 26 / 3.6 + 2 * 0.5 * 4 / 1.4) * RT,
              1e-9);
}

TEST(ReviewWeigh, SumsRunInListOrderNewestFirst) {
  Macrostate m;
  // Pushed oldest first, so the list reads 0.1, 1.7, 0.77.
  for (double g : {0.77, 1.7, 0.1}) {
    m.microstates.emplace_front();
    m.microstates.front().g = g;
  }
  weigh(m);
  const double g[3] = {0.1, 1.7, 0.77};
  double Z = 0;
  for (double x : g) Z += std::exp(-x);
  double G = 0;
  int k = 0;
  for (const Microstate& q : m.microstates) {
    const double w = std::exp(-g[k]) / Z;
    EXPECT_EQ(q.weight, w) << "microstate " << k;
    G += w * g[k];
    ++k;
  }
  EXPECT_EQ(m.G, G);
  // The oldest-first order gives other bits for this fixture.
  double Zr = 0, Gr = 0;
  for (int i = 2; i >= 0; --i) Zr += std::exp(-g[i]);
  for (int i = 2; i >= 0; --i) Gr += std::exp(-g[i]) / Zr * g[i];
  EXPECT_NE(m.G, Gr);
}

// Helix 1 = 2..7 / 12..17 and helix 2 = 15..20 / 25..30 side by side,
// sharing 15..17 (the cells the helix relations give them).
void sidebyside(Sim& s) {
  test::setsequence(s, "ccgcauggaaacaugcgacugaaaagucgcc");
  test::addhelix(s, 2, 7, 12, 17);
  test::addhelix(s, 15, 20, 25, 30);
  test::emptyrelation(s);
  s.rel.at(1, 1).X = test::quad(4, 7, 12, 15);
  s.rel.at(2, 2).X = test::quad(17, 20, 25, 28);
  s.rel.at(1, 2).X = test::quad(14, 17, 15, 18);
  s.win.xwin = 1;
  s.win.ywin = 31;
}

TEST(ReviewResolve, EachResolutionHasItsOwnDuplicateTest) {
  // The same configurations in a second macrostate are not duplicates of
  // the first one's microstates; a third, with the window's 3' edge at 29,
  // where helix 2 may start at 16 at the earliest, finds the three splits
  // that still fit.
  test::TestSim ts;
  sidebyside(*ts);
  auto first = test::macro({-1, 1, -2, 2});
  auto second = test::macro({-1, 1, -2, 2});
  ASSERT_EQ(resolve(ts->macro, *first), 4);
  ASSERT_EQ(resolve(ts->macro, *second), 4);
  EXPECT_EQ(test::shapes(*first), test::shapes(*second));
  ts->win.ywin = 29;  // helix 2 loses its outer pair: lo 16, hi 29
  auto third = test::macro({-1, 1, -2, 2});
  ASSERT_EQ(resolve(ts->macro, *third), 3);
  using Shapes = std::vector<std::vector<std::pair<int, int>>>;
  EXPECT_EQ(test::shapes(*third), (Shapes{{{4, 4}, {16, 5}}, {{3, 5}, {17, 4}}, {{2, 6}, {18, 3}}}));
  EXPECT_EQ(ts->store.microcount, 11);
  EXPECT_EQ(ts->counters.resolvehits, 3);
}

// A pseudoknot of helices 1 (2..5 / 24..27) and 2 (7..10 / 29..32) with
// helix 3 (12..15 / 19..22) in loop 2, and helix 4 (34..35 / 41..42) of only
// two pairs, shorter than HH, after it. The relation cells are those of the
// helix relations with pseudoknots allowed.
void knotandshorthelix(Sim& s) {
  test::setsequence(s, "agcgaacugcagacgaaacgucaucgcagcagagcaaaaagca");
  s.p.knot = 1.0;
  test::addhelix(s, 2, 5, 24, 27);
  test::addhelix(s, 7, 10, 29, 32);
  test::addhelix(s, 12, 15, 19, 22);
  test::addhelix(s, 34, 35, 41, 42);
  helixrelation(s.p, s.helices, s.rel);
  s.win.xwin = 1;
  s.win.ywin = 43;
}

TEST(ReviewResolve, HypohelicesNeverLeaveTheirHelix) {
  test::TestSim ts;
  knotandshorthelix(*ts);
  auto knot = test::macro({-1, -2, -3, 3, 1, 2});
  ASSERT_EQ(resolve(ts->macro, *knot), 1);
  using Shapes = std::vector<std::vector<std::pair<int, int>>>;
  EXPECT_EQ(test::shapes(*knot), (Shapes{{{2, 4}, {7, 4}, {12, 4}}}));

  // Helix 4's hairpin end is pinned beyond its innermost pair (at 36 / 40,
  // which do not pair): no configuration with it is a microstate.
  auto withshort = test::macro({-1, -2, -3, 3, 1, 2, -4, 4});
  EXPECT_EQ(resolve(ts->macro, *withshort), 0);
  EXPECT_EQ(withshort->nmicro, 0);
  EXPECT_TRUE(withshort->microstates.empty());
  EXPECT_EQ(ts->counters.knotstried, 2);
  EXPECT_EQ(ts->counters.knotsresolved, 1);

  // The same configuration handed to addmicro directly is not recorded.
  Macrostate m;
  m.hypohelices = 1;
  ResolveWork& w = ts->work;
  w.ncands = 1;
  w.cands[0] = Candidate{};
  w.cands[0].helix = 4;
  w.cands[0].i1 = 34;
  w.cands[0].j1 = 42;
  w.cands[0].len = 3;
  EXPECT_EQ(addmicro(ts->macro, m), 0);
  EXPECT_EQ(m.nmicro, 0);
  w.cands[0].len = 2;  // the whole helix is a configuration
  EXPECT_EQ(addmicro(ts->macro, m), 0);
  EXPECT_EQ(m.nmicro, 1);
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// A pseudoknot with empty loops 1 and 3 and a long loop 2: the product form
// of the entropy is 0 * inf there; the term must stay finite and continue
// the values of the finite range smoothly.
TEST(KnotEntropyLongLoop, StaysFiniteWhereTheProductOverflows) {
  Sim s;
  s.p.knot = 1.0;
  Hypohelix a, b;
  a.len = 4;
  b.len = 4;
  KnotLink k;
  k.first = &a;
  k.second = &b;
  k.l1 = 0;
  k.l3 = 0;
  double last = 0;
  for (int l2 = 2; l2 <= 120; ++l2) {
    k.l2 = l2;
    double v = knotentropy(s.p.knot, k);
    ASSERT_TRUE(std::isfinite(v)) << "l2=" << l2;
    if (l2 > 2) {
      // the term changes by well under one unit per base of loop 2
      EXPECT_LT(std::fabs(v - last), 1.0) << "l2=" << l2;
    }
    last = v;
  }
  // By hand, l2 = 40, nA = nB = 4: D = 1, R(4)^2 = 25*(4/11)^2 + 16*sin^2(4pi/11),
  // ln p = 2 ln 0.0068 - 3*(40 + 40)*R^2/5 + Z + ln(1 - e^-2Z) - ln(2Z), Z = 6*40*R^2/5.
  const double t = std::sin(3.14159265358979323846 * 4 / 11);
  const double R2 = 25 * ((4 / 11.0) * (4 / 11.0)) + 16 * (t * t);
  const double Z = 6 * 40 * R2 / 5;
  const double lnp = 2 * std::log(0.0068) - 3 * 80 * R2 / 5 + Z + std::log1p(-std::exp(-2 * Z)) -
                     std::log(2 * Z);
  k.l2 = 40;
  EXPECT_NEAR(knotentropy(s.p.knot, k), -lnp, 1e-9);
}

}  // namespace
}  // namespace tolvane

namespace tolvane {
namespace {

// With a large pseudoknot factor every microstate of a macrostate can lie
// hundreds of RT above zero; exp(-g) then underflows for all of them. The
// weights stay the Boltzmann probabilities and G their mean.
TEST(WeighFarAboveZero, WeightsStayProbabilities) {
  Macrostate m;
  for (double g : {800.0, 800.0 + std::log(2.0)}) {
    m.microstates.emplace_front();
    m.microstates.front().g = g;
  }
  weigh(m);
  // list order: newest (g = 800 + ln 2) first
  auto it = m.microstates.begin();
  EXPECT_NEAR(it->weight, 1.0 / 3, 1e-12);
  ++it;
  EXPECT_NEAR(it->weight, 2.0 / 3, 1e-12);
  EXPECT_NEAR(m.G, 800.0 + std::log(2.0) / 3, 1e-12);
  EXPECT_TRUE(std::isfinite(m.G));
}

}  // namespace
}  // namespace tolvane

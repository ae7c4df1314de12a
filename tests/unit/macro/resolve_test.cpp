// Resolution of a macrostate: candidates, arm bounds from the relation
// cells, reconciliation, the microstates found, their energies and weights,
// the statistics, and every failure result that a bracket list can reach.
// Fixtures are sequences with hand-placed helices and the relation cells
// that the helix relations give them (worked out by hand).
#include "macro/resolve.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "support/macrofixture.h"
#include "support/simfixture.h"
#include "macro/energy.h"

namespace tolvane {
namespace {

using test::macro;
using test::quad;
using test::shapes;
using Shape = std::vector<std::pair<int, int>>;
using Shapes = std::vector<Shape>;

constexpr double kRT = 310.0 * 0.001986;
const double kHairpin4 = 6.5 + 1.77 * std::log(4) + 5.0 / 4;

// Helix 1 = 2..5 / 10..13 (4 pairs) in a 14-letter sequence.
void onehelix(Sim& s) {
  test::setsequence(s, "cggacgaaagtcca");
  test::addhelix(s, 2, 5, 10, 13);
  test::emptyrelation(s);
  s.rel.at(1, 1).X = quad(4, 5, 10, 11);
  s.win.xwin = 1;
  s.win.ywin = 14;
}

// Helix 1 = 2..7 / 12..17 and helix 2 = 15..20 / 25..30: the 3' strand of 1
// and the 5' strand of 2 share 15..17.
// With `third`, a helix 3 = 22..24 / 29..31 is in the table too (no cells).
void sidebyside(Sim& s, bool third = false) {
  test::setsequence(s, "ccgcauggaaacaugcgacugaaaagucgcc");
  test::addhelix(s, 2, 7, 12, 17);
  test::addhelix(s, 15, 20, 25, 30);
  if (third) test::addhelix(s, 22, 24, 29, 31);
  test::emptyrelation(s);
  s.rel.at(1, 1).X = quad(4, 7, 12, 15);
  s.rel.at(1, 1).L = quad(4, 4, 5, 5);
  s.rel.at(1, 1).R = quad(14, 14, 15, 15);
  s.rel.at(2, 2).X = quad(17, 20, 25, 28);
  s.rel.at(2, 2).L = quad(17, 17, 18, 18);
  s.rel.at(2, 2).R = quad(27, 27, 28, 28);
  s.rel.at(1, 2).X = quad(14, 17, 15, 18);
  s.win.xwin = 1;
  s.win.ywin = 31;
}

TEST(Resolve, SingleHelixResolvesToTheWholeHelix) {
  test::TestSim ts;
  onehelix(*ts);
  auto m = macro({-1, 1});
  EXPECT_EQ(resolve(ts->macro, *m), 1);
  EXPECT_EQ(m->status, kResolved);
  EXPECT_EQ(m->pseudoknots, 0);
  EXPECT_EQ(shapes(*m), (Shapes{{{2, 4}}}));
  const Microstate& q = m->microstates.front();
  // stacks -3.30 -2.40 -2.20, exterior CG/AC -1.50, hairpin CG/GA -2.30
  EXPECT_NEAR(q.g * kRT, -11.70 + kHairpin4 * kRT, 1e-9);  // -5.418 kcal/mol
  EXPECT_DOUBLE_EQ(q.weight, 1.0);
  EXPECT_DOUBLE_EQ(m->G, q.g);
  EXPECT_EQ(ts->store.microcount, 1);
  EXPECT_EQ(ts->counters.resolvehits, 1);
  EXPECT_EQ(ts->counters.resolvemisses, 0);

  // A second call changes nothing.
  EXPECT_EQ(resolve(ts->macro, *m), 1);
  EXPECT_EQ(ts->store.microcount, 1);
  EXPECT_EQ(ts->counters.resolvehits, 1);
}

TEST(Resolve, WindowEdgeCutsTheStrand) {
  struct Case {
    int xwin, ywin;
    Shapes want;
  } const cases[] = {
      {3, 14, {{{3, 3}}}},  // lo = xwin = 3
      {1, 12, {{{3, 3}}}},  // lo = a + d - ywin = 3
      {4, 14, {}},          // two pairs are left: shorter than HH
  };
  for (const Case& c : cases) {
    test::TestSim ts;
    onehelix(*ts);
    ts->win.xwin = c.xwin;
    ts->win.ywin = c.ywin;
    auto m = macro({-1, 1});
    SCOPED_TRACE(std::to_string(c.xwin) + ".." + std::to_string(c.ywin));
    EXPECT_EQ(resolve(ts->macro, *m), static_cast<int>(c.want.size()));
    EXPECT_EQ(shapes(*m), c.want);
    EXPECT_EQ(m->status, kResolved);
    if (c.want.empty()) {
      EXPECT_EQ(ts->counters.resolvemisses, 1);
      EXPECT_EQ(ts->counters.resolvehits, 0);
    } else {
      // stacks -2.40 -2.20, exterior CG/CG -1.00, hairpin CG/GA -2.30
      EXPECT_NEAR(m->microstates.front().g * kRT, -7.90 + kHairpin4 * kRT, 1e-9);
    }
  }
}

TEST(Resolve, ContestedGapGivesOneMicrostatePerSplit) {
  test::TestSim ts;
  sidebyside(*ts);
  auto m = macro({-1, 1, -2, 2});
  ASSERT_EQ(resolve(ts->macro, *m), 4);
  // Newest first: the last split (boundary furthest 5') comes first. The
  // two arms always touch.
  EXPECT_EQ(shapes(*m),
            (Shapes{{{5, 3}, {15, 6}}, {{4, 4}, {16, 5}}, {{3, 5}, {17, 4}}, {{2, 6}, {18, 3}}}));
  // Stacks + exterior mismatches of both + hairpins GC/GA -2.50, TA/GA -1.50:
  //   1 |  -3.20 -12.50 | TA/GC -0.80, CG/CT -0.80
  //   2 |  -5.30  -9.10 | GC/CG -1.10, GC/CG -1.10
  //   3 |  -8.70  -6.70 | CG/GC -1.50, CG/GC -1.50
  //   4 | -11.10  -4.30 | GC/AC -1.50, TA/CG -0.70
  const double kcal[] = {-21.30, -20.60, -22.40, -21.60};
  double Z = 0, G = 0;
  int k = 0;
  for (const Microstate& q : m->microstates) {
    EXPECT_NEAR(q.g * kRT, kcal[k] + 2 * kHairpin4 * kRT, 1e-9) << "microstate " << k;
    Z += std::exp(-q.g);
    ++k;
  }
  k = 0;
  for (const Microstate& q : m->microstates) {
    EXPECT_NEAR(q.weight, std::exp(-(kcal[k] / kRT + 2 * kHairpin4)) / Z, 1e-12);
    G += q.weight * q.g;
    ++k;
  }
  EXPECT_NEAR(m->G, G, 1e-12);
  EXPECT_EQ(ts->store.microcount, 4);
}

TEST(Resolve, WindowEdgeNarrowsTheContestedGap) {
  test::TestSim ts;
  sidebyside(*ts);
  ts->win.xwin = 4;  // helix 1 may start at 4 at the earliest, so end at 15
  auto m = macro({-1, 1, -2, 2});
  ASSERT_EQ(resolve(ts->macro, *m), 2);
  EXPECT_EQ(shapes(*m), (Shapes{{{5, 3}, {15, 6}}, {{4, 4}, {16, 5}}}));
}

TEST(Resolve, TwoContestedGapsInOdometerOrderWithoutDuplicates) {
  test::TestSim ts;
  // A third helix 28..33 / 38..43 whose 5' strand shares 28..30 with the
  // 3' strand of helix 2.
  test::setsequence(*ts, "ccgcauggaaacaugcgacugaaaagucgccuggaaacaggcgc");
  test::addhelix(*ts, 2, 7, 12, 17);
  test::addhelix(*ts, 15, 20, 25, 30);
  test::addhelix(*ts, 28, 33, 38, 43);
  test::emptyrelation(*ts);
  ts->rel.at(1, 1).X = quad(4, 7, 12, 15);
  ts->rel.at(2, 2).X = quad(17, 20, 25, 28);
  ts->rel.at(3, 3).X = quad(30, 33, 38, 41);
  ts->rel.at(1, 2).X = quad(14, 17, 15, 18);
  ts->rel.at(2, 3).X = quad(27, 30, 28, 31);
  ts->win.xwin = 1;
  ts->win.ywin = 44;
  auto m = macro({-1, 1, -2, 2, -3, 3});
  // The splits (s1, s2), s1 turning fastest, that give a configuration:
  // (1, 0); (4, 1); (3, 2); (2, 3); then (0, 4) and (1, 4) end where (1, 0)
  // did and are dropped.
  ASSERT_EQ(resolve(ts->macro, *m), 4);
  EXPECT_EQ(shapes(*m), (Shapes{{{3, 5}, {17, 4}, {29, 5}},
                                {{4, 4}, {16, 5}, {30, 4}},
                                {{5, 3}, {15, 6}, {31, 3}},
                                {{2, 6}, {18, 3}, {28, 6}}}));
}

TEST(Resolve, HelixSplitIntoTwoStackedHypohelices) {
  test::TestSim ts;
  sidebyside(*ts);
  auto m = macro({-1, -1, 1, 1});
  ASSERT_EQ(resolve(ts->macro, *m), 1);
  EXPECT_EQ(shapes(*m), (Shapes{{{2, 3}, {5, 3}}}));
  // stacks -5.80 -3.20, exterior GC/AC -1.50, hairpin GC/GA -2.50; the two
  // hypohelices close a loop of 2 with the Bp term
  const double loops = 4.0 + 1.77 * std::log(2) + 2.5 + kHairpin4;
  EXPECT_NEAR(m->microstates.front().g * kRT, -13.00 + loops * kRT, 1e-9);
}

// Helix 1 = 2..8 / 32..38 encloses helix 2 = 6..11 / 27..32 on a diagonal
// two lower: the 5' strands share 6..8 and the 3' strands 32.
void overlapnested(Sim& s) {
  test::setsequence(s, "cgacacgugac" + std::string(15, 'a') + "gucacgcguguca");
  test::addhelix(s, 2, 8, 32, 38);
  test::addhelix(s, 6, 11, 27, 32);
  test::emptyrelation(s);
  s.rel.at(1, 2).L = quad(5, 8, 6, 9);
  s.rel.at(2, 2).X = quad(8, 11, 27, 30);
  s.rel.at(2, 1).R = quad(29, 32, 32, 35);
  s.win.xwin = 1;
  s.win.ywin = 39;
}

TEST(Resolve, NestedHelicesContestedOnBothSides) {
  test::TestSim ts;
  overlapnested(*ts);
  auto m = macro({-1, -2, 2, 1});
  // Both gaps are contested (ranges 4 and 2). Splits at the 5' gap give a
  // bulge of two on the 3' side; splits at the 3' gap alone leave the 5'
  // arms overlapping; splits at both disagree on helix 2's outer pair.
  ASSERT_EQ(resolve(ts->macro, *m), 4);
  EXPECT_EQ(shapes(*m),
            (Shapes{{{2, 4}, {6, 6}}, {{2, 5}, {7, 5}}, {{2, 6}, {8, 4}}, {{2, 7}, {9, 3}}}));
  for (const Microstate& q : m->microstates) EXPECT_TRUE(std::isfinite(q.g));
}

TEST(Resolve, NestedLoopsKeepTheirHelicesWhole) {
  struct Case {
    const char* name;
    std::string seq;
    std::vector<std::vector<int>> helices;
    std::vector<int> brackets;
    Shape want;
  } const cases[] = {
      {"1x1 interior loop",
       "cgcaaugcgaaagcacugca",
       {{2, 4, 17, 19}, {6, 8, 13, 15}},
       {-1, -2, 2, 1},
       {{2, 3}, {6, 3}}},
      {"bulge",
       "cgcaaugcgaaagcaugca",
       {{2, 4, 16, 18}, {6, 8, 13, 15}},
       {-1, -2, 2, 1},
       {{2, 3}, {6, 3}}},
      {"multiloop",
       "cgcaauacgaaaguaaacuggaaacaggaaugca",
       {{2, 4, 31, 33}, {6, 8, 13, 15}, {18, 20, 25, 27}},
       {-1, -2, 2, -3, 3, 1},
       {{2, 3}, {6, 3}, {18, 3}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestSim ts;
    test::setsequence(*ts, c.seq);
    for (const auto& h : c.helices) test::addhelix(*ts, h[0], h[1], h[2], h[3]);
    test::emptyrelation(*ts);
    // The cells of the nested relations with HH = 3: the hairpins' own X,
    // L of the closing helix with its first branch, X between branches,
    // R of the last branch with the closing helix.
    const int n = ts->helices.count();
    for (int k = 1; k <= n; ++k) {
      const Helix& h = ts->helices[k];
      ts->rel.at(k, k).X = quad(h.a + 2, h.b, h.c, h.d - 2);
    }
    const Helix& A = ts->helices[1];
    const Helix& B = ts->helices[2];
    const Helix& Z = ts->helices[n];
    ts->rel.at(1, 2).L = quad(A.a + 2, A.b, B.a, B.b - 2);
    ts->rel.at(n, 1).R = quad(Z.c + 2, Z.d, A.c, A.d - 2);
    if (n == 3) ts->rel.at(2, 3).X = quad(B.c + 2, B.d, Z.a, Z.b - 2);
    ts->win.xwin = 1;
    ts->win.ywin = ts->seq.N;
    auto m = macro(c.brackets);
    ASSERT_EQ(resolve(ts->macro, *m), 1);
    EXPECT_EQ(shapes(*m), (Shapes{c.want}));
  }
}

TEST(Resolve, EmptyMacrostateHasOneMicrostateAndNoStatistics) {
  test::TestSim ts;
  auto m = macro({});
  EXPECT_EQ(resolve(ts->macro, *m), 1);
  EXPECT_EQ(m->status, kResolved);
  EXPECT_EQ(m->nmicro, 1);
  EXPECT_DOUBLE_EQ(m->microstates.front().weight, 1.0);
  EXPECT_TRUE(m->microstates.front().hypos.empty());
  EXPECT_EQ(m->G, 0.0);
  EXPECT_EQ(ts->store.microcount, 1);
  EXPECT_EQ(ts->counters.resolvehits + ts->counters.resolvemisses, 0);
}

TEST(Resolve, FailuresReturnTheirNumbers) {
  struct Case {
    const char* name;
    std::vector<int> brackets;
    double knot;
    int hypohelices;  // 0: half the entries
    int want;
    int misses;
    int pseudoknots;  // as left in the macrostate
  } const cases[] = {
      {"absent quadruple", {-2, 2, -1, 1}, 0, 0, 0, 1, 0},
      {"closing, then opening of the same helix", {-1, 1, -1, 1}, 0, 0, 0, 1, 0},
      {"crossing with nothing in loop 2", {-1, -2, 1, 2}, 1.0, 0, 0, 1, 1},
      {"crossing without pseudoknots", {-1, -2, 1, 2}, 0, 0, -1, 0, 0},
      {"chain of three crossings", {-1, -2, 1, -3, 2, 3}, 1.0, 0, -1, 0, 0},
      {"more openings than hypohelices", {-1, 1, -2, 2}, 0, 1, -1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TestSim ts;
    sidebyside(*ts, true);
    ts->rel.at(1, 2).L = quad(4, 7, 15, 18);  // present, so the crossing reaches -2, +1
    ts->params.knot = c.knot;
    auto m = macro(c.brackets);
    if (c.hypohelices) m->hypohelices = c.hypohelices;
    EXPECT_EQ(resolve(ts->macro, *m), c.want);
    EXPECT_EQ(m->status, kNew);
    EXPECT_EQ(m->pseudoknots, c.pseudoknots);
    EXPECT_EQ(ts->counters.resolvemisses, c.misses);
    EXPECT_EQ(ts->counters.resolvehits, 0);
    EXPECT_EQ(ts->counters.knotstried, 0);
  }
}

TEST(Resolve, InfeasibleGapIsAMiss) {
  test::TestSim ts;
  sidebyside(*ts);
  // The 5' strand of helix 2 moved to 13..16: helix 1 must end at 14 at the
  // earliest, helix 2 may start at 14 at the latest.
  ts->helices[2] = Helix{13, 16, 25, 28, 0, 0, 0};
  ts->rel.at(2, 2).X = quad(15, 16, 25, 26);
  ts->rel.at(1, 2).X = quad(14, 14, 14, 14);
  auto m = macro({-1, 1, -2, 2});
  EXPECT_EQ(resolve(ts->macro, *m), 0);
  EXPECT_EQ(m->status, kNew);
  EXPECT_EQ(m->nmicro, 0);
  EXPECT_EQ(ts->counters.resolvemisses, 1);
}

// Stem bookkeeping of addmicro: a configuration of two candidates that are
// the two stems of pseudoknot 1.
void twostems(Sim& s, Macrostate& m) {
  sidebyside(s);
  m.pseudoknots = 1;
  m.hypohelices = 2;
  ResolveWork& w = s.work;
  w.ncands = 2;
  w.cands[0] = Candidate{};
  w.cands[0].helix = 1;
  w.cands[0].stem = -1;
  w.cands[0].i1 = 2;
  w.cands[0].j1 = 17;
  w.cands[0].len = 3;
  w.cands[1] = Candidate{};
  w.cands[1].helix = 2;
  w.cands[1].stem = 1;
  w.cands[1].i1 = 18;
  w.cands[1].j1 = 27;
  w.cands[1].len = 3;
  w.knottable[1].first = 0;
  w.knottable[1].second = 1;
  w.knottable[1].l1 = 2;
  w.knottable[1].l2 = 4;
  w.knottable[1].l3 = 1;
}

TEST(AddMicro, StemsMustBeTheOnesTheirSlotNames) {
  {
    test::TestSim ts;
    Macrostate m;
    twostems(*ts, m);
    ts->work.knottable[1].first = 1;
    EXPECT_EQ(addmicro(ts->macro, m), -30);
    EXPECT_TRUE(m.microstates.empty());
  }
  {
    test::TestSim ts;
    Macrostate m;
    twostems(*ts, m);
    ts->work.knottable[1].second = 0;
    EXPECT_EQ(addmicro(ts->macro, m), -31);
    EXPECT_TRUE(m.microstates.empty());
  }
  {
    test::TestSim ts;
    Macrostate m;
    twostems(*ts, m);
    ts->params.knot = 1.0;
    ASSERT_EQ(addmicro(ts->macro, m), 0);
    gathermicro(ts->macro, m);
    const Microstate& q = m.microstates.front();
    ASSERT_EQ(q.links.size(), 1u);
    EXPECT_EQ(q.links[0].first, &q.hypos[0]);
    EXPECT_EQ(q.links[0].second, &q.hypos[1]);
    EXPECT_EQ(q.hypos[0].link, &q.links[0]);
    EXPECT_EQ(q.hypos[1].link, &q.links[0]);
    EXPECT_EQ(q.links[0].l2, 4);
  }
}

TEST(AddMicro, DropsDuplicatesAndKeepsNewestFirst) {
  test::TestSim ts;
  sidebyside(*ts);
  Macrostate m;
  m.hypohelices = 2;
  ResolveWork& w = ts->work;
  w.ncands = 2;
  w.cands[0].helix = 1;
  w.cands[1].helix = 2;
  // Every split of the shared stretch, twice over, the second time in
  // reverse: only the first four are kept. Then helix 2 one pair shorter
  // at its inner end is a different configuration.
  const int splits[] = {17, 16, 15, 14, 14, 15, 16, 17};
  for (int x : splits) {
    w.cands[0].i1 = 19 - x;
    w.cands[0].j1 = x;
    w.cands[0].len = 8 - (19 - x);
    w.cands[1].i1 = x + 1;
    w.cands[1].j1 = 45 - (x + 1);
    w.cands[1].len = 21 - (x + 1);
    ASSERT_EQ(addmicro(ts->macro, m), 0);
  }
  EXPECT_EQ(m.nmicro, 4);
  w.cands[1].len -= 1;
  ASSERT_EQ(addmicro(ts->macro, m), 0);
  EXPECT_EQ(m.nmicro, 5);
  gathermicro(ts->macro, m);
  EXPECT_EQ(shapes(m), (Shapes{{{2, 6}, {18, 2}},
                               {{5, 3}, {15, 6}},
                               {{4, 4}, {16, 5}},
                               {{3, 5}, {17, 4}},
                               {{2, 6}, {18, 3}}}));
}

TEST(AddMicro, ManyConfigurationsStayDistinct) {
  test::TestSim ts;
  test::setsequence(*ts, "ccgcauggaaacaugcgacugaaaagucgccuggaaacaggcgc");
  test::addhelix(*ts, 2, 7, 12, 17);
  test::addhelix(*ts, 28, 33, 38, 43);
  Macrostate m;
  m.hypohelices = 2;
  ResolveWork& w = ts->work;
  w.ncands = 2;
  w.cands[0].helix = 1;
  w.cands[1].helix = 2;
  // Every run of pairs of each helix (21 each): the index grows several
  // times, and every configuration is recognised again on a second pass.
  std::vector<std::pair<int, int>> runs;
  for (int start = 0; start < 6; ++start)
    for (int len = 1; start + len <= 6; ++len) runs.emplace_back(start, len);
  for (int pass = 0; pass < 2; ++pass)
    for (const auto& [s1, n1] : runs)
      for (const auto& [s2, n2] : runs) {
        w.cands[0].i1 = 2 + s1;
        w.cands[0].len = n1;
        w.cands[0].j1 = 19 - w.cands[0].i1;
        w.cands[1].i1 = 28 + s2;
        w.cands[1].len = n2;
        w.cands[1].j1 = 71 - w.cands[1].i1;
        ASSERT_EQ(addmicro(ts->macro, m), 0);
      }
  EXPECT_EQ(m.nmicro, 441);
  gathermicro(ts->macro, m);
  std::set<Shape> distinct;
  for (const auto& sh : shapes(m)) distinct.insert(sh);
  EXPECT_EQ(distinct.size(), 441u);
}

TEST(Weigh, BoltzmannWeightsAndMeanEnergy) {
  Macrostate m;
  m.microstates.emplace_front();
  m.microstates.front().g = 0.0;
  m.microstates.emplace_front();
  m.microstates.front().g = std::log(2.0);
  weigh(m);
  EXPECT_DOUBLE_EQ(m.microstates.front().weight, 1.0 / 3);
  EXPECT_DOUBLE_EQ(std::next(m.microstates.begin())->weight, 2.0 / 3);
  EXPECT_DOUBLE_EQ(m.G, std::log(2.0) / 3);

  Macrostate none;
  weigh(none);
  EXPECT_EQ(none.G, 0.0);
}

// Every single helix, every pair side by side and every pair nested of a
// real leader, each resolved on its own: the microstates are well formed.
TEST(Resolve, RealLeaderMicrostatesAreWellFormed) {
  test::TestSim ts;
  std::string text = test::trpl();
  test::setsequence(*ts, text);
  ASSERT_TRUE(findhelices(ts->p, ts->seq, ts->helices, Excluded::ignored).ok());
  involvement(ts->seq, ts->helices, ts->inv);
  helixrelation(ts->p, ts->helices, ts->rel);
  const int n = ts->helices.count();
  ASSERT_GT(n, 10);
  ts->win.xwin = 1;
  ts->win.ywin = ts->seq.N;
  const int HH = ts->p.minhypo;

  std::vector<std::vector<int>> lists;
  const int top = n < 60 ? n : 60;
  for (int k = 1; k <= top; ++k) {
    lists.push_back({-k, k});
    for (int l = 1; l <= top; ++l) {
      if (l == k) continue;
      if (ts->rel.at(k, l).X.present()) lists.push_back({-k, k, -l, l});
      if (ts->rel.at(k, l).L.present() && ts->rel.at(l, k).R.present())
        lists.push_back({-k, -l, l, k});
    }
  }
  int resolved = 0, micro = 0;
  for (const auto& list : lists) {
    auto m = macro(list);
    const int r = resolve(ts->macro, *m);
    ASSERT_GE(r, 0);
    if (r == 0) continue;
    ++resolved;
    micro += r;
    std::set<Shape> seen;
    double wsum = 0;
    for (const Microstate& q : m->microstates) {
      ASSERT_EQ(static_cast<int>(q.hypos.size()), m->hypohelices);
      EXPECT_TRUE(seen.insert(test::shape(q)).second);
      EXPECT_TRUE(std::isfinite(q.g));
      wsum += q.weight;
      // The arms in bracket order: each lies after the previous one.
      std::vector<std::pair<int, int>> arms;
      int opened = 0;
      std::vector<int> stack;
      for (int v : list) {
        if (v < 0) {
          const Hypohelix& h = q.hypos[static_cast<size_t>(opened)];
          const Helix& hx = ts->helices[h.helix];
          EXPECT_EQ(h.helix, -v);
          EXPECT_GE(h.len, HH);
          EXPECT_GE(h.start, hx.a);
          EXPECT_LE(h.start + h.len - 1, hx.b);
          arms.emplace_back(h.start, h.start + h.len - 1);
          stack.push_back(opened++);
        } else {
          const Hypohelix& h = q.hypos[static_cast<size_t>(stack.back())];
          stack.pop_back();
          const Helix& hx = ts->helices[h.helix];
          const int o = hx.b + hx.c - h.start;
          EXPECT_LE(o, ts->seq.N);
          arms.emplace_back(o - h.len + 1, o);
        }
      }
      for (size_t i = 1; i < arms.size(); ++i) EXPECT_LT(arms[i - 1].second, arms[i].first);
    }
    EXPECT_NEAR(wsum, 1.0, 1e-12);
  }
  EXPECT_GE(resolved, top);
  EXPECT_GT(micro, resolved);  // some contested gaps were split
  EXPECT_EQ(ts->counters.resolvehits, resolved);
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Bit-exact energies and weights: every table value is divided by RT where
// it is added, the terms are added hypohelix by hypohelix (outer side, then
// inner side), a loop term is formed whole before it is added, and the sums
// over microstates run in list order, newest first. The fixtures are chosen
// so that the plausible other orders give different last bits.
// Also: the duplicate test of one resolution does not reach into another,
// and no microstate holds a hypohelix that runs past its helix.
namespace tolvane {
namespace {

// A helix closing a multiloop of two hairpins (2..4 / 31..33 around
// 6..8 / 13..15 and 18..20 / 25..27), with unpaired runs 1, 2 and 3 in the
// multiloop.
void multiloop(Sim& s) {
  test::setsequence(s, "cgcaauacgaaaguaaacuggaaacaggagugca");
  s.params.kelvin = 301.0;
  s.params.RT = 301.0 * 0.001986;
  s.params.alpha = 0.5;
  s.params.internalb = 0.3;
  s.params.loopb = 4.1;
  s.params.manhelix = 1;
  s.params.manhh = 3;
  s.params.manenergy = 1.3;
  test::addhelix(s, 2, 4, 31, 33);    // GC CG AT
  test::addhelix(s, 6, 8, 13, 15);    // TA AT CG
  test::addhelix(s, 18, 20, 25, 27);  // CG TA GC
}

TEST(MicrostateEnergy, MultiloopTermsAddInVisitOrderToTheLastBit) {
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

TEST(Weigh, SumsRunInListOrderNewestFirst) {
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
void sidebysidewindow(Sim& s) {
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

TEST(Resolve, EachResolutionHasItsOwnDuplicateTest) {
  // The same configurations in a second macrostate are not duplicates of
  // the first one's microstates; a third, with the window's 3' edge at 29,
  // where helix 2 may start at 16 at the earliest, finds the three splits
  // that still fit.
  test::TestSim ts;
  sidebysidewindow(*ts);
  auto first = test::macro({-1, 1, -2, 2});
  auto second = test::macro({-1, 1, -2, 2});
  ASSERT_EQ(resolve(ts->macro, *first), 4);
  ASSERT_EQ(resolve(ts->macro, *second), 4);
  EXPECT_EQ(test::shapes(*first), test::shapes(*second));
  ts->win.ywin = 29;  // helix 2 loses its outer pair: lo 16, hi 29
  auto third = test::macro({-1, 1, -2, 2});
  ASSERT_EQ(resolve(ts->macro, *third), 3);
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
  s.params.knot = 1.0;
  test::addhelix(s, 2, 5, 24, 27);
  test::addhelix(s, 7, 10, 29, 32);
  test::addhelix(s, 12, 15, 19, 22);
  test::addhelix(s, 34, 35, 41, 42);
  helixrelation(s.p, s.helices, s.rel);
  s.win.xwin = 1;
  s.win.ywin = 43;
}

TEST(Resolve, HypohelicesNeverLeaveTheirHelix) {
  test::TestSim ts;
  knotandshorthelix(*ts);
  auto knot = test::macro({-1, -2, -3, 3, 1, 2});
  ASSERT_EQ(resolve(ts->macro, *knot), 1);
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
TEST(KnotEntropy, StaysFiniteWhereTheProductOverflows) {
  Sim s;
  s.params.knot = 1.0;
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
TEST(Weigh, WeightsFarAboveZeroStayProbabilities) {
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

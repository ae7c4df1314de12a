// The enumeration without pseudoknots on hand-set arm bounds: the growth
// passes, the window limits, and the results it hands back to resolution.
// The helices are real stems of their sequences, so every configuration
// recorded has valid pairs.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "macro/resolve.h"
#include "support/macrofixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using Shapes = std::vector<std::vector<std::pair<int, int>>>;

// The bounds of the arm at one bracket entry.
struct Arm {
  int lomin, lomax, himin, himax;
};

// Fills the work area as resolution leaves it before the enumeration: one
// candidate per opening entry (window limits from s.win), and these bounds.
void prepare(Sim& s, const Macrostate& m, const std::vector<Arm>& arms) {
  ResolveWork& w = s.work;
  w.cands.fill(Candidate{});
  w.ncands = 0;
  w.range.fill(0);
  w.split.fill(-1);
  std::vector<int> open;
  for (int P = 0; P < m.nbrackets; ++P) {
    const int v = m.brackets[static_cast<size_t>(P)];
    if (v < 0) {
      Candidate& x = w.cands[static_cast<size_t>(w.ncands)];
      const Helix& h = s.helices[-v];
      x.helix = -v;
      x.open = P;
      x.b = h.b;
      x.c = h.c;
      x.lo = std::max({h.a, s.win.xwin, h.a + h.d - s.win.ywin});
      x.hi = h.a + h.d - x.lo;
      w.cand[static_cast<size_t>(P)] = w.ncands;
      open.push_back(w.ncands++);
    } else {
      w.cand[static_cast<size_t>(P)] = open.back();
      w.cands[static_cast<size_t>(open.back())].close = P;
      open.pop_back();
    }
    const Arm& a = arms[static_cast<size_t>(P)];
    w.lomin[static_cast<size_t>(P)] = a.lomin;
    w.lomax[static_cast<size_t>(P)] = a.lomax;
    w.himin[static_cast<size_t>(P)] = a.himin;
    w.himax[static_cast<size_t>(P)] = a.himax;
  }
}

// Helix 1 = 2..7 / 12..17 and helix 2 = 15..20 / 25..30 (see the resolution
// tests), window 1..31.
void sidebyside(Sim& s) {
  test::setsequence(s, "ccgcauggaaacaugcgacugaaaagucgcc");
  test::addhelix(s, 2, 7, 12, 17);
  test::addhelix(s, 15, 20, 25, 30);
  s.win.xwin = 1;
  s.win.ywin = 31;
}

TEST(EnumerateNested, FirstArmGrowsOutwardPassByPass) {
  struct Case {
    int ywin;
    Shapes want;
  } const cases[] = {
      // from 4..7 / 12..15 out to the helix's outer pair
      {31, {{{2, 6}}}},
      // the window's 3' edge stops it one pair short
      {16, {{{3, 5}}}},
  };
  for (const Case& c : cases) {
    test::TestSim ts;
    sidebyside(*ts);
    ts->win.ywin = c.ywin;
    auto m = test::macro({-1, 1});
    prepare(*ts, *m, {{4, 4, 7, 7}, {12, 12, 15, 15}});
    EXPECT_EQ(enumeratenested(ts->macro, *m), 0) << c.ywin;
    EXPECT_EQ(test::shapes(*m), c.want) << c.ywin;
  }
}

TEST(EnumerateNested, HairpinGrowsInwardToItsInnermostPair) {
  test::TestSim ts;
  sidebyside(*ts);
  auto m = test::macro({-1, 1});
  // completed as 2..5 / 14..17
  prepare(*ts, *m, {{2, 2, 5, 5}, {14, 14, 17, 17}});
  EXPECT_EQ(enumeratenested(ts->macro, *m), 0);
  EXPECT_EQ(test::shapes(*m), (Shapes{{{2, 6}}}));
}

TEST(EnumerateNested, NeighboursGrowUntilTheirArmsTouch) {
  test::TestSim ts;
  sidebyside(*ts);
  auto m = test::macro({-1, 1, -2, 2});
  // completed as 5..7 / 12..14 and 18..20 / 25..27: both grow outward
  // into the free stretch 15..17, the first arm first in every pass
  prepare(*ts, *m, {{2, 5, 7, 7}, {12, 12, 14, 14}, {18, 18, 20, 20}, {25, 25, 27, 30}});
  EXPECT_EQ(enumeratenested(ts->macro, *m), 0);
  EXPECT_EQ(test::shapes(*m), (Shapes{{{3, 5}, {17, 4}}}));
}

TEST(EnumerateNested, EnclosedHelixAndItsHostGrowTowardsEachOther) {
  test::TestSim ts;
  test::setsequence(*ts, "cgacacgugac" + std::string(15, 'a') + "gucacgcguguca");
  test::addhelix(*ts, 2, 8, 32, 38);
  test::addhelix(*ts, 6, 11, 27, 32);
  ts->win.xwin = 1;
  ts->win.ywin = 39;
  auto m = test::macro({-1, -2, 2, 1});
  // completed as 2..4 / 36..38 around 8..11 / 27..30: the host grows
  // inward, the enclosed helix outward from its hairpin, then the host
  // again from the 3' side, until the 5' arms touch
  prepare(*ts, *m, {{2, 2, 4, 4}, {8, 8, 11, 11}, {27, 27, 30, 30}, {36, 36, 38, 38}});
  EXPECT_EQ(enumeratenested(ts->macro, *m), 0);
  EXPECT_EQ(test::shapes(*m), (Shapes{{{2, 5}, {7, 5}}}));
}

TEST(EnumerateNested, InfeasibleGapAndSplitHairpin) {
  {
    test::TestSim ts;
    sidebyside(*ts);
    auto m = test::macro({-1, 1, -2, 2});
    // the first arm ends at 16 at the earliest, the second starts at 15 at
    // the latest
    prepare(*ts, *m, {{2, 5, 7, 7}, {12, 12, 16, 17}, {15, 15, 20, 20}, {25, 25, 27, 30}});
    EXPECT_EQ(enumeratenested(ts->macro, *m), kEnumMiss);
    EXPECT_TRUE(m->microstates.empty());
  }
  {
    test::TestSim ts;
    sidebyside(*ts);
    auto m = test::macro({-1, 1});
    // a hairpin whose two arms compete cannot be split
    prepare(*ts, *m, {{2, 2, 5, 12}, {10, 12, 17, 17}});
    EXPECT_EQ(enumeratenested(ts->macro, *m), -3);
  }
}

}  // namespace
}  // namespace tolvane

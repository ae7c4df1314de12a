// Resolution of macrostates with pseudoknots: every arm stepped through its
// range, stems that must fit across the loops they span, and hypohelices
// that must not be able to grow. The fixtures are hand-built helix tables
// over sequences whose stems really pair; the expected microstates and loop
// sizes are worked out from the relation bounds by hand.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "helix/helixrelation.h"
#include "macro/resolve.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

struct Stem {
  int a, b, c, d;
};

// What a microstate should hold: (start, len) of every hypohelix in bracket
// order, and the six loop sizes of every pseudoknot.
struct Want {
  std::vector<std::array<int, 2>> hypos;
  std::vector<std::array<int, 6>> loops;
};

class KnotResolve : public ::testing::Test {
 protected:
  test::TestSim ts;
  Macrostate m;

  // A sequence, its helices (numbered in the order given) and a window over
  // all of it, with pseudoknots allowed.
  void build(const std::string& seq, const std::vector<Stem>& helices) {
    Sim& s = *ts;
    test::setsequence(s, seq);
    s.params.knot = 1.0;
    s.helices.clear();
    for (const Stem& h : helices) {
      Helix x;
      x.a = h.a;
      x.b = h.b;
      x.c = h.c;
      x.d = h.d;
      ASSERT_EQ(x.a + x.d, x.b + x.c);
      s.helices.slot.push_back(x);
    }
    helixrelation(s.p, s.helices, s.rel);
    s.win.xwin = 1;
    s.win.ywin = s.seq.N;
    s.win.wlen = s.seq.N;
  }

  int resolveof(const std::vector<int>& entries) {
    m.brackets.fill(0);
    for (size_t i = 0; i < entries.size(); ++i) m.brackets[i] = static_cast<int16_t>(entries[i]);
    m.nbrackets = static_cast<int>(entries.size());
    m.hypohelices = m.nbrackets / 2;
    m.status = kNew;
    return resolve(ts->macro, m);
  }

  // The microstates in list order (newest first) against `want`, links and
  // stems included.
  void expect(const std::vector<Want>& want) {
    ASSERT_EQ(m.nmicro, static_cast<int>(want.size()));
    size_t n = 0;
    for (const Microstate& q : m.microstates) {
      SCOPED_TRACE("microstate " + std::to_string(n));
      ASSERT_LT(n, want.size());
      const Want& w = want[n++];
      ASSERT_EQ(q.hypos.size(), w.hypos.size());
      for (size_t k = 0; k < w.hypos.size(); ++k) {
        EXPECT_EQ(q.hypos[k].start, w.hypos[k][0]) << "hypohelix " << k;
        EXPECT_EQ(q.hypos[k].len, w.hypos[k][1]) << "hypohelix " << k;
      }
      ASSERT_EQ(q.links.size(), w.loops.size());
      for (size_t k = 0; k < w.loops.size(); ++k) {
        const KnotLink& l = q.links[k];
        const std::array<int, 6> got = {l.u1, l.l1, l.u2, l.l2, l.u3, l.l3};
        EXPECT_EQ(got, w.loops[k]) << "pseudoknot " << k + 1;
        ASSERT_NE(l.first, nullptr);
        ASSERT_NE(l.second, nullptr);
        EXPECT_EQ(l.first->link, &l);
        EXPECT_EQ(l.second->link, &l);
        // Both stems fit across the loops they span.
        EXPECT_LE(l.first->len, l.l2 + l.l3 + 2);
        EXPECT_LE(l.second->len, l.l1 + l.l2 + 2);
      }
    }
  }
};

// Pseudoknot of helices 1 (3..6 / 27..30) and 2 (9..12 / 33..36) with the
// hairpin 3 (15..17 / 22..24) in loop 2; two unpaired bases around each arm.
const char* const kKnot =
    "aa" "cgag" "aa" "gucc" "aa" "gcg" "aaaa" "cgc" "aa" "cucg" "aa" "ggac" "aa";
const std::vector<Stem> kKnotHelices = {{3, 6, 27, 30}, {9, 12, 33, 36}, {15, 17, 22, 24}};
// u1 = 7..8; u2 = 13..14 and 25..26 plus 2 for the hairpin; u3 = 31..32.
const std::array<int, 6> kKnotLoops = {2, 2, 4, 6, 2, 2};

TEST_F(KnotResolve, HairpinInLoopTwoResolvesToMaximalStems) {
  build(kKnot, kKnotHelices);
  ASSERT_EQ(ts->seq.N, 38);
  // Every shorter stem could regain a pair, so only the whole helices remain.
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2}), 1);
  EXPECT_EQ(m.pseudoknots, 1);
  expect({Want{{{3, 4}, {9, 4}, {15, 3}}, {kKnotLoops}}});
  const Microstate& q = m.microstates.front();
  EXPECT_EQ(q.links[0].first, &q.hypos[0]);
  EXPECT_EQ(q.links[0].second, &q.hypos[1]);
  EXPECT_EQ(q.hypos[2].link, nullptr);
  EXPECT_EQ(ts->counters.knotstried, 1);
  EXPECT_EQ(ts->counters.knotsresolved, 1);
}

TEST_F(KnotResolve, NestedInAnotherHelixKeepsItsLoopSizes) {
  // The same pseudoknot moved by five, inside helix 1 (1..4 / 45..48); the
  // enclosing helix must be whole as well.
  build(std::string("ccga") + "a" + kKnot + "a" + "ucgg",
        {{1, 4, 45, 48}, {8, 11, 32, 35}, {14, 17, 38, 41}, {20, 22, 27, 29}});
  EXPECT_EQ(resolveof({-1, -2, -3, -4, 4, 2, 3, 1}), 1);
  expect({Want{{{1, 4}, {8, 4}, {14, 4}, {20, 3}}, {kKnotLoops}}});
  const Microstate& q = m.microstates.front();
  EXPECT_EQ(q.links[0].first, &q.hypos[1]);
  EXPECT_EQ(q.links[0].second, &q.hypos[2]);
  EXPECT_EQ(q.hypos[0].link, nullptr);
}

TEST_F(KnotResolve, HypohelixBesideThePseudoknotMustBeMaximal) {
  // Hairpin 4 (39..43 / 48..52) after the pseudoknot may start at 39, 40 or
  // 41; the two shorter ones could gain a pair outward and are rejected.
  build(std::string(kKnot) + "ggaca" "aaaa" "ugucc" "aa",
        {{3, 6, 27, 30}, {9, 12, 33, 36}, {15, 17, 22, 24}, {39, 43, 48, 52}});
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2, -4, 4}), 1);
  expect({Want{{{3, 4}, {9, 4}, {15, 3}, {39, 5}}, {kKnotLoops}}});
}

TEST_F(KnotResolve, TwoPseudoknotsSideBySideFillTheirOwnSlots) {
  build(std::string(kKnot) + kKnot,
        {{3, 6, 27, 30}, {9, 12, 33, 36}, {15, 17, 22, 24},
         {41, 44, 65, 68}, {47, 50, 71, 74}, {53, 55, 60, 62}});
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2, -4, -5, -6, 6, 4, 5}), 1);
  EXPECT_EQ(m.pseudoknots, 2);
  expect({Want{{{3, 4}, {9, 4}, {15, 3}, {41, 4}, {47, 4}, {53, 3}}, {kKnotLoops, kKnotLoops}}});
  const Microstate& q = m.microstates.front();
  EXPECT_EQ(q.links[1].first, &q.hypos[3]);
  EXPECT_EQ(q.links[1].second, &q.hypos[4]);
  EXPECT_EQ(ts->counters.knotstried, 2);
  EXPECT_EQ(ts->counters.knotsresolved, 2);
}

TEST_F(KnotResolve, WindowEdgesCutTheStems) {
  // The window 4..35 takes the outer pair of both stems: stem 1 starts at
  // xwin, stem 2 ends at ywin, and the freed bases join loops 1 and 3.
  build(kKnot, kKnotHelices);
  ts->win.xwin = 4;
  ts->win.ywin = 35;
  ts->win.wlen = 32;
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2}), 1);
  expect({Want{{{4, 3}, {10, 3}, {15, 3}}, {{3, 3, 4, 6, 3, 3}}}});
}

TEST_F(KnotResolve, CrossingWithNothingInLoopTwoOrThreeInAChain) {
  build(kKnot, kKnotHelices);
  struct Case {
    const char* what;
    std::vector<int> entries;
    double knot;
    int result;
    int misses;
  };
  const Case cases[] = {
      // Stem 2's 5' arm directly followed by stem 1's 3' arm: no bounds.
      {"empty loop 2", {-1, -2, 1, 2}, 1.0, 0, 1},
      {"empty loop 2 without pseudoknots", {-1, -2, 1, 2}, 0.0, -1, 0},
      {"three helices crossing in a chain", {-1, -2, 1, -3, 2, 3}, 1.0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ts->params.knot = c.knot;
    ts->counters = Counters{};
    m = Macrostate{};
    EXPECT_EQ(resolveof(c.entries), c.result);
    EXPECT_EQ(m.status, kNew);
    EXPECT_EQ(m.pseudoknots, c.result == 0 ? 1 : 0);
    EXPECT_TRUE(m.microstates.empty());
    EXPECT_EQ(ts->counters.resolvemisses, c.misses);
    EXPECT_EQ(ts->counters.resolvehits, 0);
    EXPECT_EQ(ts->counters.knotstried, 0);
  }
}

TEST_F(KnotResolve, PseudoknotInLoopTwoOfAnotherCountsAsOneBranch) {
  // Stems 1 (3..6 / 51..54) and 2 (9..12 / 57..60) cross around the whole
  // pseudoknot above, moved by 12 (helices 3, 4, 5). The inner pseudoknot is
  // removed first, so it is pseudoknot 1 and the outer one pseudoknot 2; the
  // outer loop 2 holds two unpaired bases on each side of it and counts it 2.
  build(std::string("aa" "caug" "aa" "agcu") + kKnot + "caug" "aa" "agcu" "aa",
        {{3, 6, 51, 54}, {9, 12, 57, 60}, {15, 18, 39, 42}, {21, 24, 45, 48}, {27, 29, 34, 36}});
  ASSERT_EQ(ts->seq.N, 62);
  EXPECT_EQ(resolveof({-1, -2, -3, -4, -5, 5, 3, 4, 1, 2}), 1);
  EXPECT_EQ(m.pseudoknots, 2);
  expect({Want{{{3, 4}, {9, 4}, {15, 4}, {21, 4}, {27, 3}}, {kKnotLoops, kKnotLoops}}});
  const Microstate& q = m.microstates.front();
  EXPECT_EQ(q.links[0].first, &q.hypos[2]);
  EXPECT_EQ(q.links[1].first, &q.hypos[0]);
  EXPECT_EQ(q.links[1].second, &q.hypos[1]);
}

// Pseudoknot of an 8-pair first stem 1 (2..9 / 25..32) and the stem 2
// (11..14 / 35..38), hairpin 3 (15..17 / 22..24) touching both loop-2 arms,
// one base in loop 1 and two in loop 3. With both stems whole, stem 1 is too
// long: 8 > l2 + l3 + 2 = 2 + 2 + 2.
const char* const kLong =
    "a" "gcuagcau" "a" "gucc" "gcg" "aaaa" "cgc" "augcuagc" "aa" "ggac" "a";

TEST_F(KnotResolve, FirstStemLongerThanItsLoopsIsNeverAccepted) {
  build(kLong, {{2, 9, 25, 32}, {11, 14, 35, 38}, {15, 17, 22, 24}});
  ASSERT_EQ(ts->seq.N, 39);
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2}), 3);
  // Newest first. Stem 1 shortened by one pair at either end reaches its
  // limit exactly (7 = l2 + l3 + 2) and may stay short of its helix; stem 1
  // whole fits once stem 2 gives up its inner pair (8 = 3 + 3 + 2), and
  // stem 2 short of its own limit is then not asked to grow.
  expect({
      Want{{{2, 8}, {11, 3}, {15, 3}}, {{1, 1, 1, 3, 3, 3}}},
      Want{{{3, 7}, {11, 4}, {15, 3}}, {{1, 1, 0, 2, 3, 3}}},
      Want{{{2, 7}, {11, 4}, {15, 3}}, {{2, 2, 1, 3, 2, 2}}},
  });
}

TEST_F(KnotResolve, SecondStemLongerThanItsLoopsIsNeverAccepted) {
  // The same sequence read backwards: the 8-pair stem (8..15 / 31..38) is now
  // the second one, spanning loops 1 and 2, and the 4-pair stem (2..5 /
  // 26..29) the first. The microstates are the mirror images of the ones
  // above, with loops 1 and 3 exchanged.
  const std::string seq(kLong);
  build(std::string(seq.rbegin(), seq.rend()), {{2, 5, 26, 29}, {8, 15, 31, 38}, {16, 18, 23, 25}});
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2}), 3);
  expect({
      Want{{{2, 4}, {9, 7}, {16, 3}}, {{3, 3, 0, 2, 1, 1}}},
      Want{{{2, 4}, {8, 7}, {16, 3}}, {{2, 2, 1, 3, 2, 2}}},
      Want{{{2, 3}, {8, 8}, {16, 3}}, {{3, 3, 1, 3, 1, 1}}},
  });
}

TEST_F(KnotResolve, StemsThatCanNeverReachTheirLimitResolveToNothing) {
  // One base less in loop 3: every pair given up changes the first stem's
  // length against its limit by two, so it is always too long or short and
  // able to grow. The macrostate resolves to no microstate.
  build("a" "gcuagcau" "a" "gucc" "gcg" "aaaa" "cgc" "augcuagc" "a" "ggac" "a",
        {{2, 9, 25, 32}, {11, 14, 34, 37}, {15, 17, 22, 24}});
  EXPECT_EQ(resolveof({-1, -2, -3, 3, 1, 2}), 0);
  EXPECT_EQ(m.nmicro, 0);
  EXPECT_EQ(m.status, kResolved);
  EXPECT_EQ(ts->counters.resolvemisses, 1);
  EXPECT_EQ(ts->counters.knotstried, 1);
  EXPECT_EQ(ts->counters.knotsresolved, 0);
}

// Hand-filled work area: pseudoknot of an 8-pair first stem 1 (2..9 /
// 25..32) and stem 2 (11..14 / 45..48), hairpin 3 (15..17 / 22..24) filling
// loop 2, and hairpin 4 (33..36 / 41..44) filling loop 3. Every arm is pinned
// except the outer end of hairpin 4, which may start from `lomin4` to 34.
class KnotByHand : public KnotResolve {
 protected:
  int enumerate(int lomin4) {
    build("a" "gcuagcau" "a" "gucc" "gcg" "aaaa" "cgc" "augcuagc" "gaga" "aaaa" "ucuc" "ggac" "a",
          {{2, 9, 25, 32}, {11, 14, 45, 48}, {15, 17, 22, 24}, {33, 36, 41, 44}});
    EXPECT_EQ(ts->seq.N, 49);
    // A pseudoknot with nothing in loop 2 is a miss; resolving it leaves a
    // freshly cleared work area to fill.
    Macrostate empty2;
    empty2.brackets = {-1, -2, 1, 2};
    empty2.nbrackets = 4;
    empty2.hypohelices = 2;
    EXPECT_EQ(resolve(ts->macro, empty2), 0);
    EXPECT_EQ(empty2.pseudoknots, 1);
    EXPECT_EQ(ts->counters.resolvemisses, 1);

    const std::vector<int> entries = {-1, -2, -3, 3, 1, -4, 4, 2};
    for (size_t i = 0; i < entries.size(); ++i) m.brackets[i] = static_cast<int16_t>(entries[i]);
    m.nbrackets = 8;
    m.hypohelices = 4;
    m.pseudoknots = 1;
    ResolveWork& w = ts->work;
    w.ncands = 4;
    const int opens[4] = {0, 1, 2, 5}, closes[4] = {4, 7, 3, 6}, stems[4] = {-1, 1, 0, 0};
    for (int k = 0; k < 4; ++k) {
      Candidate& x = w.cands[k];
      const Helix& h = ts->helices[k + 1];
      x.helix = k + 1;
      x.open = opens[k];
      x.close = closes[k];
      x.stem = stems[k];
      x.b = h.b;
      x.c = h.c;
      x.lo = h.a;
      x.hi = h.d;
      w.cand[opens[k]] = w.cand[closes[k]] = k;
    }
    w.knottable[1].first = 0;
    w.knottable[1].second = 1;
    const int marks[8] = {-1, -1, 0, 0, 1, 0, 0, 1};
    // lomin, lomax, himin, himax of every entry, the two arms of each
    // hypohelix partners.
    const int bounds[8][4] = {{2, 2, 9, 9},     {11, 11, 14, 14},         {15, 15, 17, 17}, {22, 22, 24, 24},
                              {25, 25, 32, 32}, {lomin4, 34, 36, 36}, {41, 41, 43, 77 - lomin4}, {45, 45, 48, 48}};
    for (int e = 0; e < 8; ++e) {
      w.knotmark[e] = marks[e];
      w.lomin[e] = bounds[e][0];
      w.lomax[e] = bounds[e][1];
      w.himin[e] = bounds[e][2];
      w.himax[e] = bounds[e][3];
    }
    return enumerateknots(ts->macro, m);
  }
};

TEST_F(KnotByHand, StemExactlyAtItsLimitIsAccepted) {
  // Hairpin 4 pinned one pair short leaves 33 and 44 unpaired: l3 = 2 + 2,
  // and stem 1 (8 pairs) sits exactly at l2 + l3 + 2 = 2 + 4 + 2.
  EXPECT_EQ(enumerate(34), 0);
  expect({Want{{{2, 8}, {11, 4}, {15, 3}, {34, 3}}, {{1, 1, 0, 2, 2, 4}}}});
}

TEST_F(KnotByHand, HairpinInALoopMustBeMaximalToo) {
  // With hairpin 4 allowed its whole helix: whole, it makes stem 1 too long
  // (8 > 2 + 2 + 2); one pair short, it could grow outward, which rejects
  // the configuration even though stem 1 is at its limit.
  EXPECT_EQ(enumerate(33), 0);
  EXPECT_EQ(m.nmicro, 0);
  EXPECT_TRUE(m.microstates.empty());
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Loop sizes of a pseudoknot whose loop 2 holds two hairpins side by side:
// each branch adds its own gap and 2, and the gap between the branches runs
// from the first one's 3' arm to the second one's 5' arm.
namespace tolvane {
namespace {

TEST(KnotBranches, TwoBranchesInLoopTwoResolve) {
  test::TestSim ts;
  Sim& s = *ts;
  // Stems 1 (3..6 / 39..42) and 2 (9..12 / 44..47); hairpins 3 (14..16 /
  // 21..23) and 4 (26..28 / 33..35) in loop 2.
  test::setsequence(s, std::string("aa" "cgag" "aa" "gucc" "a" "gcg" "aaaa" "cgc" "aa" "gag" "aaaa" "cuc"
                                   "aaa" "cucg" "a" "ggac" "a"));
  ASSERT_EQ(s.seq.N, 48);
  s.params.knot = 1.0;
  s.helices.clear();
  const int def[4][4] = {{3, 6, 39, 42}, {9, 12, 44, 47}, {14, 16, 21, 23}, {26, 28, 33, 35}};
  for (const auto& d : def) {
    Helix h;
    h.a = d[0];
    h.b = d[1];
    h.c = d[2];
    h.d = d[3];
    s.helices.slot.push_back(h);
  }
  helixrelation(s.p, s.helices, s.rel);
  s.win.xwin = 1;
  s.win.ywin = 48;
  s.win.wlen = 48;

  Macrostate m;
  const int entries[8] = {-1, -2, -3, 3, -4, 4, 1, 2};
  for (int i = 0; i < 8; ++i) m.brackets[i] = static_cast<int16_t>(entries[i]);
  m.nbrackets = 8;
  m.hypohelices = 4;
  m.status = kNew;
  // Every shortened stem could regain its pair, so only the whole helices
  // remain. Loop 1: 7..8. Loop 2: 13, hairpin 3, 24..25, hairpin 4, 36..38,
  // that is 1 + 2 + 3 unpaired and 6 + 2 + 2. Loop 3: 43.
  ASSERT_EQ(resolve(s.macro, m), 1);
  const Microstate& q = m.microstates.front();
  const int starts[4] = {3, 9, 14, 26}, lens[4] = {4, 4, 3, 3};
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(q.hypos[k].start, starts[k]) << k;
    EXPECT_EQ(q.hypos[k].len, lens[k]) << k;
  }
  ASSERT_EQ(q.links.size(), 1u);
  const KnotLink& l = q.links[0];
  EXPECT_EQ((std::array<int, 6>{l.u1, l.l1, l.u2, l.l2, l.u3, l.l3}),
            (std::array<int, 6>{2, 2, 6, 10, 1, 1}));
}

}  // namespace
}  // namespace tolvane

// tryplus and tryminus: pseudoknot filtering, the store look-up, the merge of
// doubled hypohelices, the neighbour limits and the transition rates.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "macro/neighborhood.h"
#include "support/neighbourfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::brackets;
using test::entries;
using test::Micro;
using test::storemacro;

// Removing the middle hypohelix leaves helix 7 directly inside another copy of itself. tryminus
// collapses the two copies by rewriting the caller's key in place, -7, -7, 7, 7 to -7, 7, and the
// neighbour is looked up under the shortened key.
TEST(Tryminus, MergesTheOuterAndInnerCopyOfAHelix) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 12);
  Macrostate* merged = storemacro(s, {-7, 7});
  Macrostate* m = storemacro(s, {-7, -12, -7, 7, 12, 7});
  Brackets key = brackets({-7, -7, 7, 7});  // the middle hypohelix removed
  ASSERT_EQ(tryminus(s.macro, *m, key), 0);
  EXPECT_EQ(key, brackets({-7, 7}));
  EXPECT_EQ(m->minus, (std::vector<Macrostate*>{merged}));
  EXPECT_EQ(merged->hypohelices, 1);
}

// neighborhood leaves out one hypohelix at a time. Dropping 0 gives a and dropping 3 gives b
// without a merge; dropping 1 gives -7, -7, -12, 12, 7, 7 and dropping 2 gives -7, -12, -12, 12,
// 12, 7, which both collapse.
TEST(Tryminus, TwoCandidatesMergingAlikeGiveTheNeighbourTwice) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 12);
  // Hypohelices: 0 = outer 7, 1 = outer 12, 2 = inner 7, 3 = inner 12.
  // Leaving out 1 doubles 7, leaving out 2 doubles 12: both merge to
  // -7, -12, 12, 7.
  Macrostate* a = storemacro(s, {-12, -7, -12, 12, 7, 12});
  Macrostate* both = storemacro(s, {-7, -12, 12, 7});
  Macrostate* b = storemacro(s, {-7, -12, -7, 7, 12, 7});
  Macrostate* m = storemacro(s, {-7, -12, -7, -12, 12, 7, 12, 7});
  ASSERT_EQ(neighborhood(s.macro, *m), 0);
  // The list follows the order of removal and is not made unique, so both appears once for each
  // way of reaching it. Each entry has its own rate at the same index.
  EXPECT_EQ(m->minus, (std::vector<Macrostate*>{a, both, both, b}));
  ASSERT_EQ(m->minusrate.size(), 4u);
  EXPECT_EQ(m->minusrate[1], m->minusrate[2]);
}

// The knot threshold is inclusive at 1e-8. Crossing helices need it, but it is not enough: in the
// fourth row 1 crosses 2 and 2 crosses 3, and the key is dropped with pseudoknots on.
TEST(Tryplus, PseudoknotsAreKeptOnlyWhenAllowed) {
  struct Row {
    std::vector<int> key;
    double knot;
    bool kept;
  };
  const Row rows[] = {
      {{-2, -1, 2, 1}, 0.0, false},
      {{-2, -1, 2, 1}, 0.99e-8, false},
      {{-2, -1, 2, 1}, 1e-8, true},
      {{-1, -2, 1, -3, 2, 3}, 1e-8, false},  // does not reduce
      {{-1, -1, 1, 1}, 0.0, true},           // a split helix nests
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.knot = r.knot;
    test::setrelations(s, 3);
    // The candidate is stored in every row, so an empty plus list cannot be put down to a key the
    // store lacks.
    Macrostate* n = storemacro(s, r.key);
    Macrostate* m = storemacro(s, {-1, 1});
    Brackets key = brackets(r.key);
    // A filtered candidate is an ordinary outcome: the return is 0, as for a kept one, and nothing
    // is printed.
    EXPECT_EQ(tryplus(s.macro, key, *m), 0);
    EXPECT_EQ(m->plus, r.kept ? std::vector<Macrostate*>{n} : std::vector<Macrostate*>{});
    EXPECT_EQ(ts.console.text(), "");
  }
}

// Helix 5 would enclose helices 1 and 3 but closes between -2 and 2, so it crosses helix 2.
// Without 5 the key is exactly m, which makes this a one-hypohelix step that only the pseudoknot
// filter stops.
TEST(Tryplus, NestedEnclosureCuttingAHypohelixIsDropped) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 5);
  const std::vector<int> cut = {-5, -1, 1, -2, -3, 3, 5, -4, 4, 2};
  storemacro(s, cut);
  Macrostate* m = storemacro(s, {-1, 1, -2, -3, 3, -4, 4, 2});
  Brackets key = brackets(cut);
  EXPECT_EQ(tryplus(s.macro, key, *m), 0);
  EXPECT_TRUE(m->plus.empty());
}

TEST(Tryplus, CandidateWithoutMicrostatesLeavesNoTrace) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 1);  // [1][1].X absent: -1, 1 cannot be resolved
  Macrostate* m = startmacro(s.store, s.win, nullptr);
  Brackets key = brackets({-1, 1});
  EXPECT_EQ(tryplus(s.macro, key, *m), 0);
  EXPECT_TRUE(m->plus.empty());
  // The one macrostate counted is the start macrostate m; a candidate left behind would make it 2.
  EXPECT_EQ(s.store.macrocount, 1);
  EXPECT_EQ(findmacro(s.store, key), nullptr);
  EXPECT_EQ(ts.console.text(), "");
}

// The same neighbour is enough to fill the list, as repeats are not merged. The refused call must
// leave plus and plusrate at 500 each, because the two are read by common index.
TEST(Tryplus, The501stPlusNeighbourIsRefused) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 1);
  Macrostate* m = startmacro(s.store, s.win, nullptr);
  Macrostate* n = storemacro(s, {-1, 1});
  for (int i = 0; i < 500; ++i) {
    Brackets key = brackets({-1, 1});
    ASSERT_EQ(tryplus(s.macro, key, *m), 0);
  }
  Brackets key = brackets({-1, 1});
  EXPECT_EQ(tryplus(s.macro, key, *m), kNeighboursFull);
  EXPECT_EQ(m->nplus(), 500);
  EXPECT_EQ(m->plus.back(), n);
  EXPECT_EQ(m->plusrate.size(), 500u);
  EXPECT_EQ(ts.console.text(), "");
}

TEST(Tryminus, The16thMinusNeighbourIsRefused) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 1);
  Macrostate* none = storemacro(s, {});
  Macrostate* m = storemacro(s, {-1, 1});
  for (int i = 0; i < 15; ++i) {
    // A value-initialised key is the empty structure, which is what -1, 1 becomes when its only
    // hypohelix is removed.
    Brackets key{};
    ASSERT_EQ(tryminus(s.macro, *m, key), 0);
  }
  Brackets key{};
  EXPECT_EQ(tryminus(s.macro, *m, key), kNeighboursFull);
  EXPECT_EQ(m->minus, std::vector<Macrostate*>(15, none));
  EXPECT_EQ(ts.console.text(), "");
}

// The gstack of -4.0 has no part in the result: under formula 0, forming a hypohelix is slowed by
// the loop term alone.
TEST(Rates, EmptyMacrostateToAHairpinIsKTimesExpMinusGloop) {
  test::TestSim ts;
  Sim& s = *ts;
  s.params.rateformula = 0;
  test::setrelations(s, 1);
  Macrostate* m = startmacro(s.store, s.win, nullptr);
  storemacro(s, {-1, 1}, {Micro{-4.0, 2.5, 1.0}});
  Brackets key = brackets({-1, 1});
  ASSERT_EQ(tryplus(s.macro, key, *m), 0);
  ASSERT_EQ(m->plusrate.size(), 1u);
  EXPECT_NEAR(m->plusrate[0], 82.0849986238988, 1e-10);  // 1000 e^-2.5
}

// The rate is 1000 times a sum over all pairs, weighted by the starting microstate only. Formula 0
// upwards uses exp(gloop of A - gloop of B): 0.25 * (e^-0.5 + e^0.25) + 0.75 * (e^-1.5 + e^-0.75)
// = 0.99426. Downwards it uses exp(gstack of B - gstack of A). Formula 1 uses half the difference
// in gstack + gloop both ways.
TEST(Rates, EveryFormulaSumsOverBothMacrostatesMicrostates) {
  // The one-hypohelix macrostate A and the two-hypohelix macrostate B, each
  // with two microstates (gstack, gloop, weight). Plus: A to B; minus: B
  // to A. The neighbour has been current 3 times (q-factor ln 4).
  const std::vector<Micro> a = {{-3.0, 1.5, 0.25}, {-2.5, 0.5, 0.75}};
  const std::vector<Micro> b = {{-6.0, 2.0, 0.6}, {-5.0, 1.25, 0.4}};
  struct Row {
    int ef;
    double plus, minus;
  };
  const Row rows[] = {
      {0, 994.2615537671771, 134.95878381831406},   // asymmetric
      {1, 5480.507793414576, 689.2363376337228},    // symmetric
      {2, 980.6666276072729, 133.1134397097254},    // asymmetric, q-factor
      {3, 5405.570672002257, 679.8121402669929},    // symmetric, q-factor
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.rateformula = r.ef;
    test::setrelations(s, 2);
    Macrostate* ma = storemacro(s, {-1, 1}, a);
    Macrostate* mb = storemacro(s, {-1, -2, 2, 1}, b);
    // The q-factor reads the visits of the target, mb going up and ma going down, so both are set
    // before any rate is computed.
    ma->visits = 3;
    mb->visits = 3;
    Brackets up = brackets({-1, -2, 2, 1});
    ASSERT_EQ(tryplus(s.macro, up, *ma), 0);
    Brackets down = brackets({-1, 1});
    ASSERT_EQ(tryminus(s.macro, *mb, down), 0);
    ASSERT_EQ(ma->plusrate.size(), 1u);
    ASSERT_EQ(mb->minusrate.size(), 1u);
    // The tolerance is relative, as the expected rates run from about 133 to 5480.
    EXPECT_NEAR(ma->plusrate[0], r.plus, r.plus * 1e-13) << "ef " << r.ef;
    EXPECT_NEAR(mb->minusrate[0], r.minus, r.minus * 1e-13) << "ef " << r.ef;
  }
}

TEST(Rates, QFactorDampsByVisitsOfTheNeighbour) {
  test::TestSim ts;
  Sim& s = *ts;
  s.params.rateformula = 2;
  test::setrelations(s, 1);
  Macrostate* m = startmacro(s.store, s.win, nullptr);
  Macrostate* n = storemacro(s, {-1, 1}, {Micro{-4.0, 2.5, 1.0}});
  Brackets key = brackets({-1, 1});
  ASSERT_EQ(tryplus(s.macro, key, *m), 0);  // never current: Q = 1
  // A rate is fixed when its neighbour is added. Raising visits now changes only the second entry,
  // and the first keeps the undamped value.
  n->visits = 3;
  key = brackets({-1, 1});
  ASSERT_EQ(tryplus(s.macro, key, *m), 0);
  ASSERT_EQ(m->plusrate.size(), 2u);
  EXPECT_NEAR(m->plusrate[0], 82.0849986238988, 1e-10);
  // With 3 visits the damping is 1 / (1 + 0.01 * ln 4) = 0.98633; with none the logarithm is ln 1
  // = 0 and the factor is 1.
  EXPECT_NEAR(m->plusrate[1] / m->plusrate[0], 0.9863266098257605, 1e-14);
}

}  // namespace
}  // namespace tolvane

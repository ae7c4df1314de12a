// The neighbourhood: hypohelix numbering, the order and conditions of the
// candidates of both generators, the minus candidates, the limit of 15
// hypohelices and the error messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <cmath>

#include "driver/program.h"
#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "helix/knot.h"
#include "helix/window.h"
#include "macro/neighborgen.h"
#include "macro/neighborhood.h"
#include "support/neighbourfixture.h"
#include "support/runfixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::Cand;
using test::current;
using test::entries;
using test::only;
using test::storemacro;

// Every plus candidate of m, in the order the generator makes them.
std::vector<Cand> collect(const Sim& s, const Macrostate& m) {
  HypoNumbers num;
  numberhypohelices(m.brackets, m.nbrackets, num);
  std::vector<Cand> out;
  auto fn = [](void* ctx, Brackets& key, int cs) {
    auto& o = *static_cast<std::vector<Cand>*>(ctx);
    std::vector<int> v = entries(key);
    for (size_t i = v.size(); i < key.size(); ++i) EXPECT_EQ(key[i], 0) << "tail not zero";
    o.push_back(Cand{cs, v});
    return 0;
  };
  EXPECT_EQ(pluscandidates(s.macro, m, num, PlusSink{fn, &out}), 0);
  return out;
}

TEST(Neighborhood, NumbersHypohelicesByMatchingWithinOneHelix) {
  struct Row {
    std::vector<int> key;
    std::vector<int> want;  // n entries, then the two -1 slots
  };
  const Row rows[] = {
      {{-7, -12, -7, 7, 12, 7}, {0, 1, 2, 2, 1, 0, -1, -1}},
      {{-7, -7, 7, 7}, {0, 1, 1, 0, -1, -1}},
      {{-1, -2, 1, 2}, {0, 1, 0, 1, -1, -1}},
      {{-5, 5, -5, -5, 5, 5}, {0, 0, 1, 2, 2, 1, -1, -1}},
      {{}, {-1, -1}},
  };
  for (const Row& r : rows) {
    HypoNumbers num;
    numberhypohelices(test::brackets(r.key), static_cast<int>(r.key.size()), num);
    std::vector<int> got(num.begin(), num.begin() + static_cast<long>(r.want.size()));
    EXPECT_EQ(got, r.want);
  }
}

TEST(Neighborhood, EmptyMacrostateTriesEveryWindowHelixInListOrder) {
  for (double knot : {0.0, 1e-8}) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.knot = knot;
    test::setrelations(s, 9);
    s.win.tlist = {5, 2, 9};
    Macrostate* m = startmacro(s.store, s.win, nullptr);
    const int cs = knot < 1e-8 ? 1 : 13;
    EXPECT_EQ(collect(s, *m),
              (std::vector<Cand>{{cs, {-5, 5}}, {cs, {-2, 2}}, {cs, {-9, 9}}}));

    Macrostate* n9 = storemacro(s, {-9, 9});
    Macrostate* n2 = storemacro(s, {-2, 2});
    Macrostate* n5 = storemacro(s, {-5, 5});
    ASSERT_EQ(neighborhood(s.macro, *m), 0);
    EXPECT_EQ(m->status, kExpanded);
    EXPECT_TRUE(m->minus.empty());
    EXPECT_EQ(m->plus, (std::vector<Macrostate*>{n5, n2, n9}));
    EXPECT_EQ(m->plusrate.size(), 3u);
    EXPECT_EQ(ts.console.text(), "");
  }
}

TEST(Neighborhood, SingleHypohelixTriesCases2457InOrder) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 2);
  test::allpresent(s, false);
  s.win.tlist = {1, 2};
  const std::vector<Cand> want = {
      {2, {-2, 2, -1, 1}}, {4, {-2, -1, 1, 2}}, {5, {-1, 1, -2, 2}}, {7, {-1, -2, 2, 1}}};

  Macrostate* m = storemacro(s, {-1, 1});
  EXPECT_EQ(collect(s, *m), want);

  Macrostate* none = storemacro(s, {});
  std::vector<Macrostate*> plus;
  for (const Cand& c : want) plus.push_back(storemacro(s, c.key));
  ASSERT_EQ(neighborhood(s.macro, *m), 0);
  EXPECT_EQ(m->minus, (std::vector<Macrostate*>{none}));
  EXPECT_EQ(m->plus, plus);
  EXPECT_EQ(m->status, kExpanded);

  // Expanded once: a second call changes nothing.
  ASSERT_EQ(neighborhood(s.macro, *m), 0);
  EXPECT_EQ(m->plus.size(), 4u);
}

TEST(Neighborhood, EachSingleHypohelixCaseNeedsBothItsRelations) {
  enum Rel { kL, kR, kX };
  struct Set {
    Rel rel;
    int a, b;
  };
  struct Row {
    std::vector<Set> present;
    std::vector<Cand> want;
  };
  const Row rows[] = {
      {{{kX, 2, 1}}, {{2, {-2, 2, -1, 1}}}},
      {{{kL, 2, 1}, {kR, 1, 2}}, {{4, {-2, -1, 1, 2}}}},
      {{{kL, 2, 1}}, {}},
      {{{kR, 1, 2}}, {}},
      {{{kX, 1, 2}}, {{5, {-1, 1, -2, 2}}}},
      {{{kL, 1, 2}, {kR, 2, 1}}, {{7, {-1, -2, 2, 1}}}},
      {{{kL, 1, 2}}, {}},
      {{{kR, 2, 1}, {kX, 2, 1}}, {{2, {-2, 2, -1, 1}}}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    test::setrelations(s, 2);
    for (const Set& p : r.present) {
      RelationCell& c = s.rel.at(p.a, p.b);
      (p.rel == kL ? c.L : p.rel == kR ? c.R : c.X) = test::kPresent;
    }
    s.win.tlist = {2};
    Macrostate m = current({-1, 1});
    EXPECT_EQ(collect(s, m), r.want);
  }
}

TEST(Neighborhood, NestedFrontPassSkipsFirstHelixAndBackPassSkipsLast) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 3);
  test::allpresent(s, false);
  s.win.tlist = {1, 2, 3};
  Macrostate m = current({-1, 1, -2, 2});
  const std::vector<Cand> want = {
      // front pass: no W = 1
      {2, {-2, 2, -1, 1, -2, 2}},
      {3, {-2, -1, 1, 2, -2, 2}},
      {4, {-2, -1, 1, -2, 2, 2}},
      {2, {-3, 3, -1, 1, -2, 2}},
      {3, {-3, -1, 1, 3, -2, 2}},
      {4, {-3, -1, 1, -2, 2, 3}},
      // back pass: no W = 2
      {5, {-1, 1, -2, 2, -1, 1}},
      {6, {-1, 1, -1, -2, 2, 1}},
      {5, {-1, 1, -2, 2, -3, 3}},
      {6, {-1, 1, -3, -2, 2, 3}},
  };
  EXPECT_EQ(only(collect(s, m), 1, 6), want);
}

TEST(Neighborhood, NestedEnclosuresMayCutThroughAHypohelix) {
  struct Row {
    std::vector<int> key;
    int cs;
    std::vector<Cand> want;
  };
  const Row rows[] = {
      {{-1, 1, -2, -3, 3, -4, 4, 2},
       3,
       {{3, {-5, -1, 1, 5, -2, -3, 3, -4, 4, 2}}, {3, {-5, -1, 1, -2, -3, 3, 5, -4, 4, 2}}}},
      {{-1, -2, 2, -3, 3, 1, -4, 4},
       6,
       {{6, {-1, -2, 2, -3, 3, 1, -5, -4, 4, 5}}, {6, {-1, -2, 2, -5, -3, 3, 1, -4, 4, 5}}}},
      {{-1, -2, 2, -3, 3, 1, -4, 4}, 3, {{3, {-5, -1, -2, 2, -3, 3, 1, 5, -4, 4}}}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    test::setrelations(s, 5);
    test::allpresent(s, false);
    s.win.tlist = {5};
    EXPECT_EQ(only(collect(s, current(r.key)), r.cs, r.cs), r.want);
  }
}

TEST(Neighborhood, NestedInnerPassCasesInOrder) {
  struct Row {
    bool dropX43;
    std::vector<Cand> want;
  };
  const Row rows[] = {
      {false,
       {{8, {-1, -4, 4, -2, 2, -3, 3, 1}},
        {9, {-1, -4, -2, 2, 4, -3, 3, 1}},
        {9, {-1, -4, -2, 2, -3, 3, 4, 1}},
        {7, {-1, -2, -4, 4, 2, -3, 3, 1}},
        {11, {-1, -2, 2, -4, 4, -3, 3, 1}},
        {12, {-1, -2, 2, -4, -3, 3, 4, 1}},
        {7, {-1, -2, 2, -3, -4, 4, 3, 1}},
        {10, {-1, -2, 2, -3, 3, -4, 4, 1}}}},
      // Without X(4, 3) neither case 11 nor the enclosure whose +4 would
      // stand before -3 (the after-test) remains.
      {true,
       {{8, {-1, -4, 4, -2, 2, -3, 3, 1}},
        {9, {-1, -4, -2, 2, -3, 3, 4, 1}},
        {7, {-1, -2, -4, 4, 2, -3, 3, 1}},
        {12, {-1, -2, 2, -4, -3, 3, 4, 1}},
        {7, {-1, -2, 2, -3, -4, 4, 3, 1}},
        {10, {-1, -2, 2, -3, 3, -4, 4, 1}}}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    test::setrelations(s, 4);
    test::allpresent(s, false);
    if (r.dropX43) s.rel.at(4, 3).X = Quad{};
    s.win.tlist = {4};
    EXPECT_EQ(only(collect(s, current({-1, -2, 2, -3, 3, 1})), 7, 12), r.want);
  }
}

TEST(Neighborhood, PseudoknotGeneratorCases) {
  struct Row {
    std::vector<int> key;
    std::vector<int> tlist;
    int lo, hi;
    std::vector<Cand> want;
  };
  const Row rows[] = {
      // W = 1 is both h0 and hl: every one of its placements is excluded.
      {{-1, 1},
       {1, 2},
       13,
       24,
       {{14, {-2, 2, -1, 1}},
        {15, {-2, -1, 2, 1}},
        {16, {-2, -1, 1, 2}},
        {17, {-1, 1, -2, 2}},
        {18, {-1, -2, 1, 2}},
        {19, {-1, -2, 2, 1}}}},
      {{-1, 1, -2, 2},
       {3},
       13,
       24,
       {{14, {-3, 3, -1, 1, -2, 2}},
        {15, {-3, -1, 3, 1, -2, 2}},
        {15, {-3, -1, 1, 3, -2, 2}},
        {15, {-3, -1, 1, -2, 3, 2}},
        {16, {-3, -1, 1, -2, 2, 3}},
        {17, {-1, 1, -2, 2, -3, 3}},
        {18, {-1, 1, -2, -3, 2, 3}},
        {18, {-1, 1, -3, -2, 2, 3}},
        {18, {-1, -3, 1, -2, 2, 3}},
        {19, {-1, -3, 3, 1, -2, 2}},
        {23, {-1, 1, -3, 3, -2, 2}},
        {24, {-1, 1, -3, -2, 3, 2}},
        {19, {-1, 1, -2, -3, 3, 2}}}},
      {{-1, -2, 2, 1},
       {3},
       19,
       24,
       {{20, {-1, -3, 3, -2, 2, 1}},
        {21, {-1, -3, -2, 3, 2, 1}},
        {21, {-1, -3, -2, 2, 3, 1}},
        {19, {-1, -2, -3, 3, 2, 1}},
        {22, {-1, -2, 2, -3, 3, 1}}}},
      // +2 may not stand directly before -2: the enclosure of -1, 1 by 2
      // fails the after-test.
      {{-1, 1, -2, 2}, {2}, 15, 15, {{15, {-2, -1, 2, 1, -2, 2}}}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.knot = 1e-8;
    test::setrelations(s, 3);
    test::allpresent(s, true);
    s.win.tlist = r.tlist;
    EXPECT_EQ(only(collect(s, current(r.key)), r.lo, r.hi), r.want);
  }
}

TEST(Neighborhood, FifteenHypohelicesGetMinusNeighboursOnly) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 16);
  test::allpresent(s, false);
  s.win.tlist = {16};
  std::vector<int> full;
  for (int h = 1; h <= 15; ++h) full.insert(full.end(), {-h, h});
  for (int h = 1; h <= 15; ++h) {
    std::vector<int> less;
    for (int g = 1; g <= 15; ++g) {
      if (g != h) less.insert(less.end(), {-g, g});
    }
    storemacro(s, less);
  }
  Macrostate* m = storemacro(s, full);
  ASSERT_EQ(neighborhood(s.macro, *m), 0);
  EXPECT_EQ(m->nminus(), 15);
  EXPECT_EQ(m->nplus(), 0);
  EXPECT_EQ(m->status, kExpanded);
}

TEST(Neighborhood, UnresolvedMacrostateIsRefused) {
  test::TestSim ts;
  Macrostate m;
  EXPECT_EQ(neighborhood(ts->macro, m), -99);
  EXPECT_EQ(m.status, kNew);
  EXPECT_EQ(ts.console.text(), "");
}

TEST(Neighborhood, The501stPlusNeighbourStopsWithItsCaseMessage) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 200);
  test::allpresent(s, false);
  for (int W = 2; W <= 200; ++W) s.win.tlist.push_back(W);
  Macrostate* m = storemacro(s, {-1, 1});
  storemacro(s, {});
  // The front pass gives 2 candidates per W (cases 2, 4), the back pass
  // one (case 5): the 501st candidate is the back pass's 103rd, W = 104.
  for (int W = 2; W <= 200; ++W) {
    storemacro(s, {-W, W, -1, 1});
    storemacro(s, {-W, -1, 1, W});
    storemacro(s, {-1, 1, -W, W});
  }
  EXPECT_EQ(neighborhood(s.macro, *m), kNeighboursFull);
  EXPECT_EQ(ts.console.text(), "Error -2 in TRYPLUS#5\n");
  EXPECT_EQ(m->nminus(), 1);
  ASSERT_EQ(m->nplus(), 500);
  EXPECT_EQ(entries(m->plus[499]->brackets), (std::vector<int>{-1, 1, -103, 103}));
  EXPECT_EQ(m->status, kResolved);
}

TEST(Neighborhood, FullMinusArrayStopsWithTryminusMessage) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 2);
  Macrostate* none = storemacro(s, {});
  Macrostate* m = storemacro(s, {-1, 1});
  m->minus.assign(15, none);
  m->minusrate.assign(15, 0.0);
  EXPECT_EQ(neighborhood(s.macro, *m), kNeighboursFull);
  EXPECT_EQ(ts.console.text(), "Error -2 in TRYMINUS\n");
  EXPECT_EQ(m->status, kResolved);
}

TEST(Neighborhood, ResolutionErrorOfAMinusCandidateIsReportedTwice) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 3);
  // The third minus candidate, -1, -2, 1, 2, is a pseudoknot that cannot
  // be resolved while pseudoknots are not allowed.
  Macrostate* first = storemacro(s, {-2, 2, -3, 3});
  Macrostate* second = storemacro(s, {-1, 1, -3, 3});
  Macrostate* m = storemacro(s, {-1, -2, 1, 2, -3, 3});
  EXPECT_EQ(neighborhood(s.macro, *m), -1);
  EXPECT_EQ(ts.console.text(), "Error -1 RESOLVE/TRYMINUS\nError -1 in TRYMINUS\n");
  EXPECT_EQ(m->minus, (std::vector<Macrostate*>{first, second}));
  EXPECT_EQ(m->status, kResolved);
  EXPECT_EQ(findmacro(s.store, test::brackets({-1, -2, 1, 2})), nullptr);
  EXPECT_EQ(s.store.macrocount, 3);
}

// A whole trp leader as the window: every plus neighbour holds m's entries
// in order with one helix added, every minus neighbour of a plus neighbour
// N made from m by a hairpin leads back to m, and every rate is positive.
TEST(Neighborhood, RealWindowNeighboursAreConsistent) {
  for (double knot : {0.0, 1.0}) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.knot = knot;
    ASSERT_TRUE(test::buildmodel(ts, test::trpl()).ok());
    s.win.xwin = 1;
    s.win.ywin = s.seq.N;
    s.win.wlen = s.seq.N;
    ASSERT_GT(selectwindow(s.win, s.helices, s.p.minhypo), 0);

    Macrostate* m = startmacro(s.store, s.win, nullptr);
    ASSERT_EQ(neighborhood(s.macro, *m), 0);
    ASSERT_GT(m->nplus(), 0);
    // Expand a two-level neighbourhood.
    std::vector<Macrostate*> level(m->plus.begin(), m->plus.end());
    for (Macrostate* q : level) ASSERT_EQ(neighborhood(s.macro, *q), 0);
    for (Macrostate* q : level) {
      for (size_t i = 0; i < q->plus.size(); ++i) {
        const Macrostate* n = q->plus[i];
        EXPECT_GT(q->plusrate[i], 0.0);
        EXPECT_EQ(n->nbrackets, q->nbrackets + 2);
        EXPECT_EQ(n->hypohelices, q->hypohelices + 1);
        EXPECT_EQ(knotcount(s.p.knot, n->brackets, nullptr) > 0, n->pseudoknots > 0);
        if (knot < 1e-8) {
          EXPECT_EQ(n->pseudoknots, 0);
        }
        // q's entries appear in n in order, with exactly two entries of
        // one helix W added.
        std::vector<int> qe = entries(q->brackets), ne = entries(n->brackets), extra;
        size_t k = 0;
        for (int v : ne) {
          if (k < qe.size() && qe[k] == v) {
            ++k;
          } else {
            extra.push_back(v);
          }
        }
        EXPECT_EQ(k, qe.size());
        ASSERT_EQ(extra.size(), 2u);
        EXPECT_EQ(extra[0], -extra[1]);
      }
      for (double r : q->minusrate) EXPECT_GT(r, 0.0);
      EXPECT_EQ(q->minus, (std::vector<Macrostate*>{m}));
    }
  }
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// The neighbourhood and the rates in detail: which helix each case
// tests in which argument order, the finer exclusions of the pseudoknot
// generator, the loop ranges of the enclosures, the merge of doubled
// hypohelices, the neighbour limits after a new macrostate is stored, the
// error lines of a failing plus candidate and the summation order of a rate.
namespace tolvane {
namespace {

using test::brackets;
using test::Cand;
using test::current;
using test::entries;
using test::only;
using test::Micro;
using test::storemacro;

// Every plus candidate of m with its case, in the generator's order.
std::vector<Cand> collectcases(const Sim& s, const Macrostate& m) {
  HypoNumbers num;
  numberhypohelices(m.brackets, m.nbrackets, num);
  std::vector<Cand> out;
  auto fn = [](void* ctx, Brackets& key, int cs) {
    static_cast<std::vector<Cand>*>(ctx)->push_back(Cand{cs, entries(key)});
    return 0;
  };
  EXPECT_EQ(pluscandidates(s.macro, m, num, PlusSink{fn, &out}), 0);
  return out;
}

bool contains(const std::vector<Cand>& all, const Cand& c) {
  for (const Cand& d : all) {
    if (d == c) return true;
  }
  return false;
}

enum Rel { kL, kR, kX, kY };
struct Set {
  Rel rel;
  int a, b;  // row, column
};

Quad& quad(Sim& s, const Set& p) {
  RelationCell& c = s.rel.at(p.a, p.b);
  return p.rel == kL ? c.L : p.rel == kR ? c.R : p.rel == kX ? c.X : c.Y;
}

// Each row: a bracket list, the window helix 2, exactly the relations that
// one candidate of the given case needs, and that candidate. With only those
// relations present the candidate is made; without any single one of them
// it is not. This pins which helix each test reads in which argument order.
struct CaseRow {
  int cs;
  std::vector<int> key;
  std::vector<Set> need;
  std::vector<int> cand;
};

void checkcases(double knot, const std::vector<CaseRow>& rows) {
  for (const CaseRow& r : rows) {
    for (int drop = -1; drop < static_cast<int>(r.need.size()); ++drop) {
      test::TestSim ts;
      Sim& s = *ts;
      s.params.knot = knot;
      test::setrelations(s, 4);
      s.win.tlist = {2};
      for (int i = 0; i < static_cast<int>(r.need.size()); ++i) {
        if (i != drop) quad(s, r.need[static_cast<size_t>(i)]) = test::kPresent;
      }
      const bool made = contains(collectcases(s, current(r.key)), Cand{r.cs, r.cand});
      EXPECT_EQ(made, drop < 0) << "case " << r.cs << " of [" << ::testing::PrintToString(r.key)
                                << "], relation " << drop << " left out";
    }
  }
}

TEST(NeighborhoodCases, NestedCasesReadTheirRelationsInOrder) {
  checkcases(0.0, {
      {2, {-1, 1, -3, 3}, {{kX, 2, 1}}, {-2, 2, -1, 1, -3, 3}},
      {3, {-1, 1, -3, 3}, {{kL, 2, 1}, {kR, 1, 2}, {kX, 2, 3}}, {-2, -1, 1, 2, -3, 3}},
      {4, {-1, 1, -3, 3}, {{kL, 2, 1}, {kR, 3, 2}}, {-2, -1, 1, -3, 3, 2}},
      {5, {-1, 1, -3, 3}, {{kX, 3, 2}}, {-1, 1, -3, 3, -2, 2}},
      {6, {-1, 1, -3, 3}, {{kR, 3, 2}, {kL, 2, 3}, {kX, 1, 2}}, {-1, 1, -2, -3, 3, 2}},
      {7, {-1, -3, 3, 1}, {{kL, 3, 2}, {kR, 2, 3}}, {-1, -3, -2, 2, 3, 1}},
      {8, {-1, -3, 3, 1}, {{kL, 1, 2}, {kX, 2, 3}}, {-1, -2, 2, -3, 3, 1}},
      {9, {-1, -3, 3, 1},
       {{kL, 1, 2}, {kL, 2, 3}, {kR, 3, 2}, {kR, 2, 1}}, {-1, -2, -3, 3, 2, 1}},
      {9, {-1, -3, 3, -4, 4, 1},
       {{kL, 1, 2}, {kL, 2, 3}, {kR, 3, 2}, {kX, 2, 4}}, {-1, -2, -3, 3, 2, -4, 4, 1}},
      {10, {-3, -1, 1, 3}, {{kX, 1, 2}, {kR, 2, 3}}, {-3, -1, 1, -2, 2, 3}},
      {11, {-1, 1, -3, 3}, {{kX, 1, 2}, {kX, 2, 3}}, {-1, 1, -2, 2, -3, 3}},
      {12, {-1, 1, -3, 3, -4, 4},
       {{kX, 1, 2}, {kL, 2, 3}, {kR, 3, 2}, {kX, 2, 4}}, {-1, 1, -2, -3, 3, 2, -4, 4}},
  });
}

TEST(NeighborhoodCases, PseudoknotCasesReadTheirRelationsInOrder) {
  checkcases(1e-8, {
      {14, {-1, 1, -3, 3}, {{kX, 2, 1}}, {-2, 2, -1, 1, -3, 3}},
      // 15: the run ends on an opening entry (crossing) or a closing one.
      {15, {-1, 1, -3, 3}, {{kL, 2, 1}, {kY, 1, 2}, {kR, 2, 1}}, {-2, -1, 2, 1, -3, 3}},
      {15, {-1, 1, -3, 3}, {{kL, 2, 1}, {kR, 1, 2}, {kX, 2, 3}}, {-2, -1, 1, 2, -3, 3}},
      {16, {-1, 1, -3, 3}, {{kL, 2, 1}, {kR, 3, 2}}, {-2, -1, 1, -3, 3, 2}},
      {17, {-1, 1, -3, 3}, {{kX, 3, 2}}, {-1, 1, -3, 3, -2, 2}},
      // 18: the run starts on a closing entry (crossing) or an opening one,
      // behind an opening or a closing entry.
      {18, {-1, 1, -3, 3}, {{kR, 3, 2}, {kY, 2, 3}, {kL, 3, 2}}, {-1, 1, -3, -2, 3, 2}},
      {18, {-1, -3, 1, 3}, {{kR, 3, 2}, {kY, 2, 3}, {kX, 1, 2}}, {-1, -3, 1, -2, 3, 2}},
      {18, {-1, 1, -3, 3}, {{kR, 3, 2}, {kL, 2, 3}, {kX, 1, 2}}, {-1, 1, -2, -3, 3, 2}},
      {18, {-1, -3, 3, 1}, {{kR, 1, 2}, {kL, 2, 3}, {kL, 1, 2}}, {-1, -2, -3, 3, 1, 2}},
      {19, {-1, -3, 1, 3}, {{kL, 3, 2}, {kR, 2, 1}}, {-1, -3, -2, 2, 1, 3}},
      {20, {-1, -3, 3, 1}, {{kL, 1, 2}, {kX, 2, 3}}, {-1, -2, 2, -3, 3, 1}},
      {21, {-1, -3, 3, 1},
       {{kL, 1, 2}, {kL, 2, 3}, {kY, 3, 2}, {kR, 2, 3}}, {-1, -2, -3, 2, 3, 1}},
      {21, {-1, -3, 3, 1},
       {{kL, 1, 2}, {kL, 2, 3}, {kR, 3, 2}, {kR, 2, 1}}, {-1, -2, -3, 3, 2, 1}},
      {22, {-3, -1, 1, 3}, {{kX, 1, 2}, {kR, 2, 3}}, {-3, -1, 1, -2, 2, 3}},
      {23, {-1, 1, -3, 3}, {{kX, 1, 2}, {kX, 2, 3}}, {-1, 1, -2, 2, -3, 3}},
      {24, {-1, 1, -3, 3},
       {{kX, 1, 2}, {kL, 2, 3}, {kY, 3, 2}, {kR, 2, 3}}, {-1, 1, -2, -3, 2, 3}},
      {24, {-1, 1, -3, 3, -4, 4},
       {{kX, 1, 2}, {kL, 2, 3}, {kR, 3, 2}, {kX, 2, 4}}, {-1, 1, -2, -3, 3, 2, -4, 4}},
  });
}

// Every relation present: what is left is decided by the exclusions of a
// window helix that is itself in the list.
TEST(NeighborhoodCases, PseudoknotExclusionsOfHelicesInTheList) {
  struct Row {
    std::vector<int> key;
    std::vector<int> tlist;
    int lo, hi;
    std::vector<Cand> want;
  };
  const Row rows[] = {
      {{-1, 1, -2, 2},
       {1, 2},
       13,
       24,
       {{15, {-1, -1, 1, -2, 1, 2}},
        {16, {-1, -1, 1, -2, 2, 1}},
        {14, {-2, 2, -1, 1, -2, 2}},
        {15, {-2, -1, 2, 1, -2, 2}},
        {16, {-2, -1, 1, -2, 2, 2}},
        {17, {-1, 1, -2, 2, -1, 1}},
        {18, {-1, 1, -2, -1, 2, 1}},
        {18, {-1, -2, 1, -2, 2, 2}},
        {19, {-1, -2, 2, 1, -2, 2}},
        {19, {-1, 1, -2, -1, 1, 2}}}},
      {{-1, -2, 1, 2},
       {1, 2},
       13,
       24,
       {{15, {-1, -1, -2, 1, 1, 2}},
        {16, {-1, -1, -2, 1, 2, 1}},
        {14, {-2, 2, -1, -2, 1, 2}},
        {15, {-2, -1, -2, 1, 2, 2}},
        {16, {-2, -1, -2, 1, 2, 2}},
        {17, {-1, -2, 1, 2, -1, 1}},
        {18, {-1, -1, -2, 1, 2, 1}},
        {20, {-1, -1, 1, -2, 1, 2}},
        {19, {-1, -2, -1, 1, 1, 2}},
        {19, {-1, -2, -2, 2, 1, 2}},
        {22, {-1, -2, 1, -2, 2, 2}}}},
      {{-1, -2, 2, -3, 3, 1},
       {1, 2},
       19,
       24,
       {{20, {-1, -1, 1, -2, 2, -3, 3, 1}},
        {21, {-1, -1, -2, 1, 2, -3, 3, 1}},
        {21, {-1, -1, -2, 2, 1, -3, 3, 1}},
        {21, {-1, -1, -2, 2, -3, 1, 3, 1}},
        {21, {-1, -2, -2, 2, -3, 2, 3, 1}},
        {21, {-1, -2, -2, 2, -3, 3, 2, 1}},
        {19, {-1, -2, -1, 1, 2, -3, 3, 1}},
        {23, {-1, -2, 2, -1, 1, -3, 3, 1}},
        {24, {-1, -2, 2, -1, -3, 1, 3, 1}},
        {24, {-1, -2, 2, -1, -3, 3, 1, 1}},
        {19, {-1, -2, 2, -3, -1, 1, 3, 1}},
        {19, {-1, -2, 2, -3, -2, 2, 3, 1}},
        {22, {-1, -2, 2, -3, 3, -1, 1, 1}},
        {22, {-1, -2, 2, -3, 3, -2, 2, 1}}}},
      {{-1, 1, -2, -3, 3, 2},
       {2},
       22,
       24,
       {{24, {-1, 1, -2, -2, -3, 2, 3, 2}}, {22, {-1, 1, -2, -3, 3, -2, 2, 2}}}},
      // W = h0 may not enclose a run that W's own closing entry follows.
      {{-1, -2, 2, 1}, {1}, 15, 15, {{15, {-1, -1, -2, 1, 2, 1}}}},
      // W = hl may not open directly behind its own opening entry.
      {{-1, -2, 2, 1}, {1}, 18, 18, {{18, {-1, -2, -1, 2, 1, 1}}}},
      // +W may not close a run that ends on the closing entry of W itself.
      {{-1, 1, -2, 2, -3, 3}, {2}, 24, 24, {{24, {-1, 1, -2, -2, 2, -3, 2, 3}}}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.knot = 1e-8;
    test::setrelations(s, 3);
    test::allpresent(s, true);
    s.win.tlist = r.tlist;
    EXPECT_EQ(only(collectcases(s, current(r.key)), r.lo, r.hi), r.want)
        << ::testing::PrintToString(r.key);
  }
}

TEST(NeighborhoodCases, NestedInnerPassSkipsHelicesOfBothNeighbours) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 3);
  test::allpresent(s, false);
  s.win.tlist = {1, 2, 3};
  EXPECT_EQ(only(collectcases(s, current({-1, -2, 2, 1})), 7, 12),
            (std::vector<Cand>{{8, {-1, -3, 3, -2, 2, 1}},
                               {9, {-1, -3, -2, 2, 3, 1}},
                               {7, {-1, -2, -1, 1, 2, 1}},
                               {7, {-1, -2, -3, 3, 2, 1}},
                               {10, {-1, -2, 2, -3, 3, 1}}}));
}

// Case 9's run starts with the whole hypohelix opened at j+1 (U from its
// closing entry on), and case 6's run starts no later than the opening
// entry of the last hypohelix.
TEST(NeighborhoodCases, NestedEnclosureRanges) {
  struct Row {
    std::vector<int> key;
    int cs;
    std::vector<Cand> want;
  };
  const Row rows[] = {
      {{-1, -2, -3, 3, 2, 1},
       9,
       {{9, {-1, -4, -2, -3, 3, 2, 4, 1}},
        {9, {-1, -2, -4, -3, 3, 4, 2, 1}},
        {9, {-1, -2, -4, -3, 3, 2, 4, 1}}}},
      {{-1, 1, -2, -3, 3, -4, 4, 2}, 6, {{6, {-1, 1, -5, -2, -3, 3, -4, 4, 2, 5}}}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    test::setrelations(s, 5);
    test::allpresent(s, false);
    s.win.tlist = {r.cs == 9 ? 4 : 5};
    EXPECT_EQ(only(collectcases(s, current(r.key)), r.cs, r.cs), r.want);
  }
}

TEST(Tryminus, MergesRepeatedlyAndOnlyDirectlyEnclosedCopies) {
  struct Row {
    std::vector<int> m;    // the current macrostate
    std::vector<int> key;  // one hypohelix left out
    std::vector<int> want;
  };
  const Row rows[] = {
      // Three copies: the same j is examined again after the first merge.
      {{-7, -7, -7, -12, 12, 7, 7, 7}, {-7, -7, -7, 7, 7, 7}, {-7, 7}},
      {{-3, -7, -12, -7, 7, 12, 7, 3}, {-3, -7, -7, 7, 7, 3}, {-3, -7, 7, 3}},
      {{-7, -7, -12, 12, -3, 3, 7, 7}, {-7, -7, -3, 3, 7, 7}, {-7, -3, 3, 7}},
      // The inner copy closes before another hypohelix: no merge.
      {{-7, -7, 7, -12, 12, -3, 3, 7}, {-7, -7, 7, -3, 3, 7}, {-7, -7, 7, -3, 3, 7}},
  };
  for (const Row& r : rows) {
    test::TestSim ts;
    Sim& s = *ts;
    test::setrelations(s, 12);
    Macrostate* want = storemacro(s, r.want);
    Macrostate* m = storemacro(s, r.m);
    Brackets key = brackets(r.key);
    ASSERT_EQ(tryminus(s.macro, *m, key), 0);
    EXPECT_EQ(key, brackets(r.want));
    EXPECT_EQ(m->minus, (std::vector<Macrostate*>{want}));
  }
}

// The full neighbour arrays are tested only after a new neighbour has been
// created, resolved and stored.
TEST(TryNeighbour, FullArraysRefuseAfterTheNewNeighbourIsStored) {
  {
    test::TestSim ts;
    Sim& s = *ts;
    test::setrelations(s, 1);
    Macrostate* m = storemacro(s, {-1, 1});
    m->minus.assign(15, m);
    m->minusrate.assign(15, 0.0);
    Brackets key{};
    EXPECT_EQ(tryminus(s.macro, *m, key), kNeighboursFull);
    Macrostate* n = findmacro(s.store, key);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->status, kResolved);
    EXPECT_EQ(s.store.macrocount, 2);
    EXPECT_EQ(s.store.head, n);
    EXPECT_EQ(m->nminus(), 15);
  }

  // A real helix: the first plus neighbour of the empty macrostate of the
  // trp leader, taken from a first expansion.
  Brackets key{};
  for (int pass = 0; pass < 2; ++pass) {
    test::TestSim ts;
    Sim& s = *ts;
    ASSERT_TRUE(test::buildmodel(ts, test::trpl()).ok());
    s.win.xwin = 1;
    s.win.ywin = s.seq.N;
    s.win.wlen = s.seq.N;
    ASSERT_GT(selectwindow(s.win, s.helices, s.p.minhypo), 0);
    Macrostate* m = startmacro(s.store, s.win, nullptr);
    if (pass == 0) {
      ASSERT_EQ(neighborhood(s.macro, *m), 0);
      ASSERT_GT(m->nplus(), 0);
      key = m->plus[0]->brackets;
      continue;
    }
    m->plus.assign(500, m);
    m->plusrate.assign(500, 0.0);
    Brackets k = key;
    EXPECT_EQ(tryplus(s.macro, k, *m), kNeighboursFull);
    Macrostate* n = findmacro(s.store, key);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->status, kResolved);
    EXPECT_EQ(n->nbrackets, 2);
    EXPECT_EQ(n->hypohelices, 1);
    EXPECT_EQ(s.store.macrocount, 2);
    EXPECT_EQ(m->nplus(), 500);
    EXPECT_EQ(ts.console.text(), "");
  }
}

// A candidate whose resolution fails: its own line, then the line of its
// case, and nothing of it in the store. (The current macrostate here claims
// one hypohelix fewer than it has, so its candidates hold more openings than
// they say.)
TEST(TryNeighbour, ResolutionErrorOfAPlusCandidateIsReportedWithItsCase) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setrelations(s, 3);
  test::allpresent(s, false);
  s.win.tlist = {2};
  Macrostate* less = storemacro(s, {-3, 3});
  Macrostate* m = storemacro(s, {-1, 1, -3, 3});
  m->hypohelices = 1;
  EXPECT_EQ(neighborhood(s.macro, *m), -1);
  EXPECT_EQ(ts.console.text(), "Error -1 RESOLVE/TRYPLUS\nError -1 in TRYPLUS#2\n");
  EXPECT_EQ(findmacro(s.store, brackets({-2, 2, -1, 1, -3, 3})), nullptr);
  EXPECT_EQ(s.store.macrocount, 2);
  EXPECT_EQ(m->status, kResolved);
  EXPECT_EQ(m->minus, (std::vector<Macrostate*>{less}));
  EXPECT_TRUE(m->plus.empty());
}

// The rate's terms are added in one fixed order: the neighbour's
// microstates outer, the current macrostate's inner, both in list order,
// each term K * weight * B * Q multiplied left to right. The fixture is
// chosen so that another order gives other bits.
TEST(Rates, TermsAreSummedNeighbourOuterCurrentInner) {
  const std::vector<Micro> cur = {{-3.1, 1.7, 0.3}, {-2.9, 0.45, 0.7}};
  const std::vector<Micro> nb = {{-6.3, 2.05, 0.55}, {-5.7, 1.35, 0.3}, {-4.9, 0.95, 0.15}};
  for (int ef = 0; ef <= 3; ++ef) {
    test::TestSim ts;
    Sim& s = *ts;
    s.params.rateformula = ef;
    s.params.slowclosure = 1000.0;
    s.params.qf = 100.0;
    test::setrelations(s, 2);
    Macrostate* m = storemacro(s, {-1, 1}, cur);
    Macrostate* n = storemacro(s, {-1, -2, 2, 1}, nb);
    n->visits = 2;
    m->visits = 7;
    Brackets key = brackets({-1, -2, 2, 1});
    ASSERT_EQ(tryplus(s.macro, key, *m), 0);
    ASSERT_EQ(m->plusrate.size(), 1u);

    const double Q = (ef & 2) ? 100.0 / (std::log(3.0) + 100.0) : 1.0;
    auto term = [&](const Micro& sm, const Micro& rm) {
      const double B = (ef & 1) ? std::exp(((sm.gstack + sm.gloop) - (rm.gstack + rm.gloop)) * 0.5)
                                : std::exp(sm.gloop - rm.gloop);
      return 1000.0 * sm.weight * B * Q;
    };
    double want = 0.0, other = 0.0;
    for (const Micro& r : nb) {
      for (const Micro& c : cur) want += term(c, r);
    }
    for (const Micro& c : cur) {
      for (const Micro& r : nb) other += term(c, r);
    }
    EXPECT_EQ(m->plusrate[0], want) << "ef " << ef;
    if (ef == 0) {
      EXPECT_NE(want, other) << "the fixture no longer tells the orders apart";
    }
  }
}

}  // namespace
}  // namespace tolvane

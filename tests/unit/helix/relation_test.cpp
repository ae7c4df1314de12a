// The relation matrix in both modes and the involvement index.
#include <gtest/gtest.h>

#include <string>
#include <vector>
#include <utility>

#include "helix/helixrelation.h"
#include "helix/findhelices.h"
#include "support/helixfixture.h"

namespace tolvane {
namespace {

using test::Abcd;
using test::cell;
using test::sethelices;

struct Expect {
  int k, l;
  const char* cell;
};

struct Case {
  const char* name;
  double knot;
  int hh;
  std::vector<Abcd> helices;
  std::vector<Expect> cells;
};

// Every cell of a two-helix matrix, worked out from the relation formulas
// with h = HH.
TEST(HelixRelation, TwoHelixMatrices) {
  const Case cases[] = {
      // k wholly before l: only [k][l].X.
      {"side by side",
       0.0,
       3,
       {{1, 5, 10, 14}, {20, 24, 30, 34}},
       {{1, 1, "- - (3,5,10,12) -"},
        {1, 2, "- - (12,14,20,22) -"},
        {2, 1, "- - - -"},
        {2, 2, "- - (22,24,30,32) -"}}},
      {"side by side, knots",
       1.0,
       3,
       {{1, 5, 10, 14}, {20, 24, 30, 34}},
       {{1, 1, "- - (3,5,10,12) -"},
        {1, 2, "- - (12,14,20,22) -"},
        {2, 1, "- - - -"},
        {2, 2, "- - (22,24,30,32) -"}}},
      // l in the loop of k; k has 8 >= 2h pairs, so without knots it may
      // split (diagonal L and R), with knots (8 < 3h) it may not.
      {"nested",
       0.0,
       3,
       {{1, 8, 30, 37}, {10, 14, 20, 24}},
       {{1, 1, "(3,5,4,6) (32,34,33,35) (3,8,30,35) -"},
        {1, 2, "(3,8,10,12) - - -"},
        {2, 1, "- (22,24,30,35) - -"},
        {2, 2, "- - (12,14,20,22) -"}}},
      {"nested, knots",
       1.0,
       3,
       {{1, 8, 30, 37}, {10, 14, 20, 24}},
       {{1, 1, "- - (3,8,30,35) -"},
        {1, 2, "(3,8,10,12) - - -"},
        {2, 1, "- (22,24,30,35) - -"},
        {2, 2, "- - (12,14,20,22) -"}}},
      // Two helices sharing bases on different diagonals (30 and 32).
      {"overlapping",
       0.0,
       3,
       {{1, 10, 20, 29}, {3, 9, 23, 29}},
       {{1, 1, "(3,7,4,8) (22,26,23,27) (3,10,20,27) -"},
        {1, 2, "(3,4,6,7) (22,24,25,27) - -"},
        {2, 1, "(5,7,6,8) (25,26,26,27) - -"},
        {2, 2, "(5,6,6,7) (25,26,26,27) (5,9,23,27) -"}}},
      {"overlapping, knots",
       1.0,
       3,
       {{1, 10, 20, 29}, {3, 9, 23, 29}},
       {{1, 1, "(3,4,7,8) (22,23,26,27) (3,10,20,27) -"},
        {1, 2, "(3,4,6,7) (22,24,25,27) - (3,10,23,27)"},
        {2, 1, "(5,7,6,8) (25,26,26,27) - -"},
        {2, 2, "- - (5,9,23,27) -"}}},
      // k, l, k, l: the crossing with k opening first is [l][k].Y.
      {"crossing k first",
       0.0,
       3,
       {{1, 5, 20, 24}, {10, 14, 30, 34}},
       {{1, 2, "- - - -"}, {2, 1, "- - - -"}}},
      {"crossing k first, knots",
       1.0,
       3,
       {{1, 5, 20, 24}, {10, 14, 30, 34}},
       {{1, 2, "(3,5,10,12) (22,24,30,32) - -"}, {2, 1, "- - - (12,14,20,22)"}}},
      // l, k, l, k: the crossing with l opening first is [k][l].Y.
      {"crossing l first, knots",
       1.0,
       3,
       {{10, 14, 30, 34}, {1, 5, 20, 24}},
       {{1, 2, "- - - (12,14,20,22)"}, {2, 1, "(3,5,10,12) (22,24,30,32) - -"}}},
      // A later step overwrites an earlier one: [2][1].L and [2][1].R come
      // from the crossing step, not from the shared-base steps.
      {"overwritten by the crossing step",
       1.0,
       3,
       {{1, 10, 20, 29}, {2, 9, 19, 26}},
       {{1, 1, "(3,4,7,8) (22,23,26,27) (3,10,20,27) -"},
        {1, 2, "(3,6,4,7) (22,23,23,24) - (3,10,19,24)"},
        {2, 1, "(4,7,5,8) (21,26,22,27) - -"},
        {2, 2, "- - (4,9,19,24) -"}}},
      // Positions beyond 255 are kept whole.
      {"positions beyond 255",
       0.0,
       20,
       {{260, 264, 280, 284}},
       {{1, 1, "- - (279,264,280,265) -"}}},
  };
  for (const Case& c : cases) {
    test::HelixSim s;
    s.params.knot = c.knot;
    s.params.minhypo = c.hh;
    sethelices(s, c.helices);
    helixrelation(s.p, s.helices, s.rel);
    ASSERT_EQ(s.rel.n, static_cast<int>(c.helices.size())) << c.name;
    for (const Expect& e : c.cells) EXPECT_EQ(cell(s, e.k, e.l), e.cell) << c.name << " [" << e.k << "][" << e.l << "]";
    EXPECT_EQ(cell(s, 0, 0), "- - - -") << c.name;
  }
}

TEST(HelixRelation, NegativeBoundStaysSigned) {
  test::HelixSim s;
  s.params.minhypo = 20;
  sethelices(s, {{1, 5, 10, 14}});
  helixrelation(s.p, s.helices, s.rel);
  const Quad& x = s.rel.at(1, 1).X;  // (a+h-1, b, c, d-h+1)
  EXPECT_EQ(x.e1, 20);
  EXPECT_EQ(x.s2, -5);
}

TEST(HelixRelation, KnotModeThreshold) {
  // Below 1e-8 the matrix is built without knots (diagonal split of a helix
  // of 6 pairs); from 1e-8 on with them (no split below 9 pairs).
  for (double knot : {0.0, 0.99e-8, 1e-8}) {
    test::HelixSim s;
    s.params.knot = knot;
    sethelices(s, {{1, 6, 20, 25}});
    helixrelation(s.p, s.helices, s.rel);
    EXPECT_EQ(s.rel.at(1, 1).L.present(), knot < 1e-8) << knot;
  }
}

TEST(HelixRelation, RebuildReplacesTheMatrix) {
  test::HelixSim s;
  sethelices(s, {{1, 5, 10, 14}, {20, 24, 30, 34}});
  helixrelation(s.p, s.helices, s.rel);
  sethelices(s, {{20, 24, 30, 34}});
  helixrelation(s.p, s.helices, s.rel);
  EXPECT_EQ(s.rel.n, 1);
  EXPECT_EQ(s.rel.cells.size(), 4u);
  EXPECT_EQ(cell(s, 1, 1), "- - (22,24,30,32) -");
}

TEST(Involvement, ListsPerPosition) {
  test::HelixSim s;
  test::setsequence(s, "aaaaaaaaaaaaaaaaaaaa");  // only N matters here
  sethelices(s, {{2, 4, 10, 12}, {3, 5, 11, 13}, {11, 12, 17, 18}});
  involvement(s.seq, s.helices, s.inv);
  auto lists = [&](int p) {
    std::string t;
    for (int k : s.inv.pos[static_cast<size_t>(p)].list5) t += std::to_string(k) + " ";
    t += "|";
    for (int k : s.inv.pos[static_cast<size_t>(p)].list3) t += " " + std::to_string(k);
    return t;
  };
  ASSERT_EQ(s.inv.pos.size(), 21u);
  EXPECT_EQ(lists(1), "|");
  EXPECT_EQ(lists(2), "1 |");
  EXPECT_EQ(lists(3), "1 2 |");
  EXPECT_EQ(lists(5), "2 |");
  EXPECT_EQ(lists(6), "|");
  EXPECT_EQ(lists(10), "| 1");
  EXPECT_EQ(lists(11), "3 | 1 2");  // opening strand of 3, closing of 1 and 2
  EXPECT_EQ(lists(13), "| 2");
  EXPECT_EQ(lists(18), "| 3");
  EXPECT_EQ(lists(20), "|");

  // A rebuild starts from empty lists.
  sethelices(s, {{3, 5, 11, 13}});
  involvement(s.seq, s.helices, s.inv);
  EXPECT_EQ(lists(3), "1 |");
  EXPECT_EQ(lists(11), "| 1");
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Rows of every step of the relation tables, worked out by hand.
namespace tolvane {
namespace {

using test::Abcd;
using test::cell;
using test::sethelices;

// Rows of the relation tables whose results no other fixture shows (h = 3).
TEST(HelixRelation, RowsOfEveryStepOfTheTables) {
  struct Row {
    const char* name;
    double knot;
    Abcd k, l;
    const char* kl;  // [1][2] as "L R X Y"
    const char* lk;  // [2][1]
  };
  const Row cases[] = {
      // k's closing strand runs into l's opening strand: P = max(13, 12),
      // Q = min(17, 14).
      {"X of overlapping strands", 0.0, {1, 5, 10, 14}, {12, 20, 30, 38}, "- - (12,14,13,15) -", "- - - -"},
      // Step 3 on diagonals 30 >= 28; step 5 fails (c2 + 4 = d1), so
      // [2][1].L keeps (a2+2, 28-max(25,23), 30-min(29,24), b1-2).
      {"step 3, k on the higher diagonal", 1.0, {1, 10, 20, 29}, {1, 3, 25, 27}, "- (22,24,25,25) - -",
       "(3,3,6,8) - - -"},
      // Step 4 on diagonals 30 >= 28; step 5 fails (a2 + 4 = b1), so
      // [2][1].R keeps (c2+2, 28-max(6,4), 30-min(10,5), d1-2).
      {"step 4, k on the higher diagonal", 1.0, {1, 10, 20, 29}, {6, 8, 20, 22}, "(3,5,6,6) - - -",
       "- (22,22,25,27) - -"},
      // Step 1: l's closing strand lies before k's b.
      {"step 1", 1.0, {20, 30, 40, 50}, {1, 5, 10, 14}, "- - - -", "- - (12,14,20,28) -"},
  };
  for (const Row& c : cases) {
    test::HelixSim s;
    s.params.knot = c.knot;
    sethelices(s, {c.k, c.l});
    helixrelation(s.p, s.helices, s.rel);
    EXPECT_EQ(cell(s, 1, 2), c.kl) << c.name;
    EXPECT_EQ(cell(s, 2, 1), c.lk) << c.name;
  }
}

}  // namespace
}  // namespace tolvane

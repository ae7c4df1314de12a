// Pairing rules and the energy tables.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "helix/tables.h"
#include "support/helixfixture.h"

namespace tolvane {
namespace {

const char* const kCombination[16] = {"CG", "GC", "GT", "TG", "AT", "TA", "AA", "AC",
                                      "AG", "CA", "CC", "CT", "TC", "TT", "GA", "GG"};

TEST(PairMatrix, NamesEveryOrderedCombinationOnce) {
  const char letters[] = "ACTG";  // code order
  std::set<int> ids;
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 4; ++y) {
      const int v = PairMatrix[x][y];
      const int id = v < 0 ? -v : v;
      ASSERT_LT(id, 16);
      ids.insert(id);
      const std::string name{letters[x], letters[y]};
      EXPECT_EQ(kCombination[id], name) << "codes " << x << "," << y;
      // Exactly the Watson-Crick and wobble pairs are non-negative.
      const bool pairs = name == "CG" || name == "GC" || name == "GT" || name == "TG" ||
                         name == "AT" || name == "TA";
      EXPECT_EQ(pairs, v >= 0) << name;
    }
  EXPECT_EQ(ids.size(), 16u);
  EXPECT_EQ(PairMatrix[0][0], -6);  // AA is a non-pair even though its id is 6
  EXPECT_EQ(PairMatrix[1][3], 0);   // CG
}

TEST(PairMatrix, PositionLookups) {
  test::HelixSim s;
  test::setsequence(s, "gtagUc");  // U is read as t
  const Sequence& q = s.seq;
  EXPECT_EQ(pairtype(q, 1, 2), 2);   // g t: GT
  EXPECT_EQ(pairtype(q, 2, 1), 3);   // t g: TG
  EXPECT_EQ(pairtype(q, 3, 4), -8);  // a g
  EXPECT_EQ(pairtype(q, 4, 3), -14);  // g a
  EXPECT_EQ(pairtype(q, 3, 5), 4);   // a u: AT
  EXPECT_EQ(pairtype(q, 5, 3), 5);   // u a: TA
  EXPECT_EQ(combination(q, 4, 3), 14);
  EXPECT_EQ(combination(q, 1, 6), 1);  // g c: GC
}

double sumof(const double* t, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += t[i];
  return s;
}
double weightedsum(const double* t, int n) {
  double s = 0;
  for (int i = 0; i < n; ++i) s += (i + 1) * t[i];
  return s;
}

// Checksums of the printed tables (plain and position-weighted sums).
TEST(EnergyTables, PrintedTablesChecksums) {
  struct Case {
    const char* name;
    const double* table;
    int n;
    double sum, weighted;
  };
  const Case cases[] = {
      {"StackTable", &StackTable[0][0], 36, -57.2, -896.6},
      {"HairpinMismatch", &HairpinMismatch[0][0], 96, -71.1, -2561.4},
      {"ExteriorMismatch", &ExteriorMismatch[0][0], 96, -87.6, -3776.9},
      {"InteriorMismatch11", &InteriorMismatch11[0][0], 96, -93.1, -3830.4},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(sumof(c.table, c.n), c.sum, 1e-9) << c.name;
    EXPECT_NEAR(weightedsum(c.table, c.n), c.weighted, 1e-9) << c.name;
  }
  EXPECT_DOUBLE_EQ(StackTable[3][2], 1.30);          // TG inside GT
  EXPECT_DOUBLE_EQ(StackTable[2][3], 0.30);          // GT inside TG
  EXPECT_DOUBLE_EQ(HairpinMismatch[5][14], -1.50);   // TA, GA
  EXPECT_DOUBLE_EQ(ExteriorMismatch[1][13], -0.70);  // GC, TT
  EXPECT_DOUBLE_EQ(InteriorMismatch11[2][3], 1.80);  // GT, TG
}

// The three regular interior tables: a base value per row and a few columns
// that differ from it.
TEST(EnergyTables, RegularInteriorTables) {
  enum { AG = 8, TT = 13, GA = 14, GG = 15 };
  for (int r = 0; r < 6; ++r) {
    const bool strong = r <= 1;  // CG, GC
    const double base = strong ? 0.0 : 0.7;
    for (int c = 0; c < 16; ++c) {
      EXPECT_DOUBLE_EQ(InteriorMismatch1n[r][c], base) << r << "," << c;

      double v = base;
      if (strong) {
        if (c == AG) v = -0.8;
        if (c == TT) v = -0.7;
        if (c == GA) v = -1.0;
        if (c == GG) v = -1.2;
      } else {
        if (c == AG) v = -0.1;
        if (c == TT) v = 0.0;
        if (c == GA) v = -0.3;
        if (c == GG) v = -0.4;
      }
      EXPECT_DOUBLE_EQ(InteriorMismatch[r][c], v) << r << "," << c;

      v = base;
      if (r == 0) {
        if (c == AG) v = -0.5;
        if (c == TT) v = -0.4;
        if (c == GA) v = -1.1;
        if (c == GG) v = -0.8;
      } else if (r == 1) {
        if (c == TT) v = -0.4;
        if (c == GA) v = -1.2;
        if (c == GG) v = -0.8;
      } else if (r == 2 || r == 4) {  // GT, AT
        if (c == TT) v = 0.4;
        if (c == GA) v = -0.5;
        if (c == GG) v = 0.0;
      } else {  // TG, TA
        if (c == AG) v = 0.2;
        if (c == TT) v = 0.4;
        if (c == GA) v = -0.4;
        if (c == GG) v = 0.0;
      }
      EXPECT_DOUBLE_EQ(InteriorMismatch23[r][c], v) << r << "," << c;
    }
  }
}

TEST(EnergyTables, StackMismatchAndTandemLookups) {
  test::HelixSim s;
  //                  1234567890123
  test::setsequence(s, "cggtcaaaggtca");
  const Sequence& q = s.seq;
  // Outer pair (2,12) g c = GC, inner (3,11) g t = GT: StackTable[GT][GC].
  EXPECT_DOUBLE_EQ(stack(q, 2, 12), -1.50);
  // Closing pair (5,9) c g = CG, neighbours (6,8) a a: HairpinMismatch[CG][AA].
  EXPECT_DOUBLE_EQ(mismatch(HairpinMismatch, q, 5, 9), -1.50);
  // The outer end read from outside: (12,2) c g = CG, neighbours (13,1) a c.
  EXPECT_DOUBLE_EQ(mismatch(ExteriorMismatch, q, 12, 2), -1.50);
  EXPECT_TRUE(tandem(q, 2, 12));   // text 2..5 and 9..12 read ggtc
  EXPECT_FALSE(tandem(q, 1, 13));  // cggt / ggtca
  EXPECT_FALSE(tandem(q, 2, 13));
}

}  // namespace
}  // namespace tolvane

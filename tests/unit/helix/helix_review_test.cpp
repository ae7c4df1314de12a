// Second look at the helix model: cases the other helix tests leave open,
// every expected value worked out by hand from the tables and formulas.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "support/macrofixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::Abcd;
using test::cell;
using test::sethelices;

std::string show(const Sim& s) {
  std::string t;
  for (int k = 1; k <= s.helices.count(); ++k) {
    const Helix& h = s.helices[k];
    t += "(" + std::to_string(h.a) + "," + std::to_string(h.b) + "," + std::to_string(h.c) + "," +
         std::to_string(h.d) + ")";
  }
  return t;
}

// A stem of three pairs whose strands still read ggtc (the fourth pair would
// leave a loop of two, below minloop): b - p is 2, so no tandem bonus.
TEST(HelixReview, TandemLettersWithoutFourPairs) {
  test::TestSim ts;
  Sim& s = *ts;
  //                    123456789012
  test::setsequence(s, "aggtcaaggtca");
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  ASSERT_EQ(show(s), "(2,4,9,11)");
  const double RT = 310.0 * 0.001986;
  // GT inside GC -1.50, TG inside GT +1.30; hairpin TG with c g (CG) -0.20;
  // outside (11,2) c g = CG with a a (AA) -1.50.
  const double sum = ((-1.50 + 1.30) + -0.20) + -1.50;
  const int n = 4;
  EXPECT_EQ(s.helices[1].gstack, sum / RT - 0.0 * n / (n / 10.0 + 1));
  EXPECT_NEAR(s.helices[1].gstack * RT, -1.90, 1e-12);
}

// An excluded position on the 3' strand next to a pair makes that pair the
// innermost one, just as one on the 5' strand does: A = (2,9,14,21) loses
// its pair (5,18) and splits into an outer and an inner part.
TEST(HelixReview, ExcludedPositionOnTheClosingStrand) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setsequence(s, "catttatgcccacgcataaatccctactcaccagtagaatcgcccacaggcgaac");
  s.p.maxloop = 22;
  s.p.nex = 1;
  s.p.exstart[0] = 18;
  s.p.exend[0] = 18;
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::honoured).ok());
  EXPECT_EQ(show(s), "(2,4,19,21)(6,9,14,17)(24,28,33,37)(40,44,49,53)");
}

// Rows of the relation tables whose results no other fixture shows (h = 3).
TEST(HelixReview, RelationRowsLeftOpenElsewhere) {
  struct Case {
    const char* name;
    double knot;
    Abcd k, l;
    const char* kl;  // [1][2] as "L R X Y"
    const char* lk;  // [2][1]
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    test::TestSim ts;
    Sim& s = *ts;
    s.p.knot = c.knot;
    sethelices(s, {c.k, c.l});
    helixrelation(s.p, s.helices, s.rel);
    EXPECT_EQ(cell(s, 1, 2), c.kl) << c.name;
    EXPECT_EQ(cell(s, 2, 1), c.lk) << c.name;
  }
}

}  // namespace
}  // namespace tolvane

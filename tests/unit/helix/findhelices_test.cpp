// Helix search, helix energies and the helix orders.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>
#include <utility>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "support/helixfixture.h"

namespace tolvane {
namespace {

struct Abcd {
  int a, b, c, d;
  bool operator==(const Abcd&) const = default;
};

std::vector<Abcd> table(const test::HelixSim& s) {
  std::vector<Abcd> v;
  for (int k = 1; k <= s.helices.count(); ++k) {
    const Helix& h = s.helices[k];
    v.push_back({h.a, h.b, h.c, h.d});
  }
  return v;
}

std::string show(const std::vector<Abcd>& v) {
  std::string t;
  for (const Abcd& h : v)
    t += "(" + std::to_string(h.a) + "," + std::to_string(h.b) + "," + std::to_string(h.c) + "," +
         std::to_string(h.d) + ")";
  return t;
}

Helix helix(int a, int b, int c, int d) {
  Helix h;
  h.a = a;
  h.b = b;
  h.c = c;
  h.d = d;
  return h;
}

const double kRT = 310.0 * 0.001986;

// Energies worked out from the tables: s is the kcal/mol sum in the order
// stacks (outside in), hairpin mismatch, exterior mismatch.
TEST(HelixEnergy, HandWorkedHelices) {
  struct Case {
    const char* seq;
    Helix h;
    double s;  // kcal/mol
    int n;     // hairpin loop length
  };
  const Case cases[] = {
      // GC/GC twice; hairpin GC with a a; outside (11,2) CG with c c.
      {"cgggaaaacccc", helix(2, 4, 9, 11), (((-3.30 + -3.30) + -1.10) + -1.10), 4},
      // ggtc on both strands: the tandem for the three outer stacks, then
      // GC inside CG; hairpin GC a a; outside CG c c.
      {"cggtcgaaaacggtcc", helix(2, 6, 11, 15), (((-4.12 + -2.40) + -1.10) + -1.10), 4},
      // The tandem starts at the second pair: GC inside AT first; hairpin CG
      // a a; outside (15,2) TA with c c.
      {"caggtcaaaaggtctc", helix(2, 6, 11, 15), (((-2.10 + -4.12) + -1.50) + -0.60), 4},
      // Four pairs are just enough for the tandem; hairpin CG a a.
      {"cggtcaaaaggtcc", helix(2, 5, 10, 13), ((-4.12 + -1.50) + -1.10), 4},
      // Starting at position 1: no exterior term.
      {"gggaaaaccca", helix(1, 3, 8, 10), ((-3.30 + -3.30) + -1.10), 4},
      // Ending at position N: no exterior term; hairpin GC with a c (AC).
      {"agggacacccc", helix(2, 4, 9, 11), ((-3.30 + -3.30) + -1.50), 4},
  };
  for (const Case& c : cases) {
    test::HelixSim s;
    test::setsequence(s, c.seq);
    Helix h = c.h;
    helixenergy(s.p, s.seq, h);
    const double gstack = c.s / kRT - 0.0 * c.n / (c.n / 10.0 + 1);
    const double gloop = 1.77 * std::log(c.n + 1) + 6.5 + 5.0 / (c.n + 1);
    EXPECT_EQ(h.gstack, gstack) << c.seq;
    EXPECT_EQ(h.gloop, gloop) << c.seq;
    EXPECT_EQ(h.g, gloop + gstack) << c.seq;
  }
}

TEST(HelixEnergy, LoopAndLengthOptions) {
  test::HelixSim s;
  test::setsequence(s, "cgggaaaacccc");
  s.params.alpha = 0.5;
  s.params.maxlength = 8.0;
  s.params.loopb = 2.0;
  s.params.loopc = 1.5;
  s.params.kelvin = 350.0;
  s.params.RT = 350.0 * 0.001986;
  Helix h = helix(2, 4, 9, 11);
  helixenergy(s.p, s.seq, h);
  // -8.8 kcal/mol over RT = 0.6951, less 0.5 * 4 / 1.5.
  EXPECT_EQ(h.gstack, (((-3.30 + -3.30) + -1.10) + -1.10) / (350.0 * 0.001986) - 0.5 * 4 / (4 / 8.0 + 1));
  EXPECT_NEAR(h.gstack, -12.660049 - 1.333333, 1e-6);
  EXPECT_EQ(h.gloop, 1.77 * std::log(5) + 2.0 + 1.5 / 5);
  EXPECT_NEAR(h.gloop, 5.148705, 1e-6);
}

struct SearchCase {
  const char* name;
  const char* seq;
  int maxloop;
  std::vector<Abcd> want;
};

TEST(FindHelices, SearchBounds) {
  const SearchCase cases[] = {
      {"too short to search", "gggaaacc", 50, {}},
      {"2H + minloop letters: nothing in range", "gggaaaccc", 50, {}},
      // A stem of H pairs ending at N lies outside the range of c; one of
      // H + 1 pairs is found, and so is the stem on the neighbouring diagonal.
      {"stem of H ending at N", "cgggaaaaccc", 50, {}},
      {"stem of H + 1 ending at N", "cggggaaaacccc", 50, {{2, 4, 10, 12}, {2, 5, 10, 13}}},
      {"loop of maxloop - 1", "cgggaaaacccc", 5, {{2, 4, 9, 11}}},
      {"loop of maxloop", "cgggaaaacccc", 4, {}},
      // Pairs that would leave a loop below minloop stay outside the helix.
      {"innermost pair and minloop",
       "agggggaccccca",
       50,
       {{2, 4, 8, 10}, {2, 4, 9, 11}, {2, 5, 9, 12}, {3, 5, 10, 12}, {4, 6, 10, 12}}},
      // Two stems on one diagonal split by a mismatch: the outer one needs
      // c - b <= maxloop.
      {"split stem, outer loop fits", "caacacccaaaagggagttc", 13, {{2, 4, 17, 19}, {6, 8, 13, 15}}},
      {"split stem, outer loop too long", "caacacccaaaagggagttc", 12, {{6, 8, 13, 15}}},
  };
  for (const SearchCase& c : cases) {
    test::HelixSim s;
    test::setsequence(s, c.seq);
    s.params.maxloop = c.maxloop;
    EXPECT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok()) << c.name;
    EXPECT_EQ(show(table(s)), show(c.want)) << c.name;
  }
}

TEST(FindHelices, EnergiesFilledWhileSearching) {
  test::HelixSim s;
  test::setsequence(s, "cgggaaaacccc");
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  ASSERT_EQ(s.helices.count(), 1);
  EXPECT_EQ(s.helices[1].gstack, (((-3.30 + -3.30) + -1.10) + -1.10) / kRT);
  EXPECT_EQ(s.helices[1].g, s.helices[1].gloop + s.helices[1].gstack);
}

// Three hairpins: A = (2,9,14,21) of eight pairs, B = (24,28,33,37),
// C = (40,44,49,53).
const char* const kThree = "catttatgcccacgcataaatccctactcaccagtagaatcgcccacaggcgaac";

TEST(FindHelices, ExcludedSegments) {
  struct Case {
    const char* name;
    int flag;
    std::vector<std::pair<int, int>> segments;
    std::vector<Abcd> want;
  };
  const std::vector<Abcd> all = {{2, 9, 14, 21}, {24, 28, 33, 37}, {40, 44, 49, 53}};
  const Case cases[] = {
      {"no segments", 1, {}, all},
      {"segments ignored by the first search", 0, {{5, 5}}, all},
      // Position 5 (fourth pair of A) cuts A into an outer part of three
      // pairs, whose loop holds the inner part, and an inner part of four.
      {"segment cuts a stem", 1, {{5, 5}}, {{2, 4, 19, 21}, {6, 9, 14, 17}, all[1], all[2]}},
      // Position 3 leaves an outer part of one pair only.
      {"segment near the outer end", 1, {{3, 3}}, {{4, 9, 14, 19}, all[1], all[2]}},
      {"segment covers a strand", 1, {{2, 9}}, {all[1], all[2]}},
      {"two segments", 1, {{2, 9}, {41, 41}}, {all[1], {42, 44, 49, 51}}},
      {"everything excluded", 1, {{1, 55}}, {}},
  };
  for (const Case& c : cases) {
    test::HelixSim s;
    test::setsequence(s, kThree);
    s.params.maxloop = 22;
    s.params.nex = static_cast<int>(c.segments.size());
    for (size_t k = 0; k < c.segments.size(); ++k) {
      s.params.exstart[k] = c.segments[k].first;
      s.params.exend[k] = c.segments[k].second;
    }
    EXPECT_TRUE(findhelices(s.p, s.seq, s.helices, c.flag == 1 ? Excluded::honoured : Excluded::ignored).ok()) << c.name;
    EXPECT_EQ(show(table(s)), show(c.want)) << c.name;
  }
}

TEST(FindHelices, MoreThan500HelicesIsAnInternalError) {
  test::HelixSim s;
  std::string seq;
  unsigned x = 12345;
  for (int i = 0; i < 299; ++i) {
    x = (x * 1103515245u + 12345u) & 0x7fffffffu;
    seq += "acgt"[(x >> 16) % 4];
  }
  test::setsequence(s, seq);
  s.params.minhelix = 1;
  s.params.maxloop = 298;
  const Outcome o = findhelices(s.p, s.seq, s.helices, Excluded::ignored);
  EXPECT_EQ(o.status, Status::toomanyhelices);
  EXPECT_EQ(o.message, "Internal error - too many helices");
  EXPECT_EQ(s.helices.count(), 500);
}

TEST(CompareHelices, Orders) {
  struct Case {
    int sort;
    Helix x, y;
    int want;
  };
  auto hg = [](int a, int b, int c, int d, double g) {
    Helix h = helix(a, b, c, d);
    h.g = g;
    return h;
  };
  const Case cases[] = {
      // sort 0: ascending b, then c; equal c puts x after y.
      {0, hg(5, 9, 20, 24, 0), hg(1, 10, 15, 24, 0), -1},
      {0, hg(5, 9, 20, 24, 0), hg(1, 9, 21, 31, 0), -1},
      {0, hg(5, 9, 21, 25, 0), hg(1, 9, 20, 28, 0), 1},
      {0, hg(5, 9, 20, 24, 0), hg(5, 9, 20, 24, 0), 1},
      // sort 1: ascending a, b, c, then x after y when x.d >= y.d.
      {1, hg(1, 10, 15, 24, 0), hg(5, 9, 20, 24, 0), -1},
      {1, hg(1, 9, 15, 23, 0), hg(1, 10, 15, 24, 0), -1},
      {1, hg(1, 9, 16, 24, 0), hg(1, 9, 15, 23, 0), 1},
      {1, hg(1, 9, 15, 23, 0), hg(1, 9, 15, 24, 0), -1},
      {1, hg(1, 9, 15, 24, 0), hg(1, 9, 15, 24, 0), 1},
      // sort 2: the longer helix first; equal lengths fall to b, c.
      {2, hg(5, 9, 20, 24, 0), hg(1, 4, 10, 13, 0), -1},
      {2, hg(1, 4, 10, 13, 0), hg(5, 9, 20, 24, 0), 1},
      {2, hg(6, 9, 20, 23, 0), hg(1, 4, 10, 13, 0), 1},
      // sort 4: the larger g (least stable) first; equal g falls through.
      {4, hg(1, 4, 10, 13, -2.0), hg(5, 9, 20, 24, -3.0), -1},
      {4, hg(5, 9, 20, 24, -3.0), hg(1, 4, 10, 13, -2.0), 1},
      {4, hg(5, 9, 20, 24, -3.0), hg(1, 4, 10, 13, -3.0), 1},
      // sort 6: g, then length; sort 5: g, then a..d.
      {6, hg(5, 9, 20, 24, -3.0), hg(1, 4, 10, 13, -3.0), -1},
      {5, hg(5, 9, 20, 24, -3.0), hg(1, 4, 10, 13, -3.0), 1},
      {7, hg(1, 4, 10, 13, -3.0), hg(3, 6, 10, 13, -3.0), -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(comparehelices(c.sort, c.x, c.y), c.want)
        << "sort " << c.sort << " x.b " << c.x.b << " y.b " << c.y.b;
}

TEST(SortHelices, SortsSlotsOneToCount) {
  test::HelixSim s;
  test::setsequence(s, "agggggaccccca");
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  const std::vector<Abcd> search = table(s);
  s.params.sort = 0;
  sorthelices(s.helices, s.p.sort);
  EXPECT_EQ(show(table(s)), show(search));  // sort 0 is the search order

  // Five helices with two energies: the least stable first, ties by b, c.
  const double g[] = {0, -1.0, -2.0, -1.0, -2.0, -1.0};
  for (int k = 1; k <= 5; ++k) s.helices[k].g = g[k];
  s.params.sort = 4;
  sorthelices(s.helices, s.p.sort);
  EXPECT_EQ(show(table(s)), show({search[0], search[2], search[4], search[1], search[3]}));

  s.params.sort = 1;
  sorthelices(s.helices, s.p.sort);
  EXPECT_EQ(show(table(s)), show(search));  // a, b, c, d ascending here
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Cases worked out by hand from the tables and formulas.
namespace tolvane {
namespace {


std::string show(const test::HelixSim& s) {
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
TEST(HelixEnergy, TandemLettersWithoutFourPairsGiveNoBonus) {
  test::HelixSim s;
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
TEST(FindHelices, ExcludedPositionOnTheClosingStrandEndsTheHelix) {
  test::HelixSim s;
  test::setsequence(s, "catttatgcccacgcataaatccctactcaccagtagaatcgcccacaggcgaac");
  s.params.maxloop = 22;
  s.params.nex = 1;
  s.params.exstart[0] = 18;
  s.params.exend[0] = 18;
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::honoured).ok());
  EXPECT_EQ(show(s), "(2,4,19,21)(6,9,14,17)(24,28,33,37)(40,44,49,53)");
}

}  // namespace
}  // namespace tolvane

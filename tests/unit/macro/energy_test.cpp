// Free energy of hypohelices, microstates and pseudoknots, against values
// worked out by hand from the nearest-neighbour tables (kcal/mol). Each
// fixture is a sequence with hand-placed helices; the microstate is built
// directly, so only the energy rules are under test.
#include "macro/energy.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "support/macrofixture.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

constexpr double kRT = 310.0 * 0.001986;

// Gloop formula with the default constants: B + 1.77 ln n + 5 / n.
double loopterm(double B, int n) { return B + 1.77 * std::log(n) + 5.0 / n; }
double hairpin(int n) { return loopterm(6.5, n); }

struct Hypo {
  int helix, start, len;
};

// A microstate of these hypohelices (stacking energies from
// hypohelixenergy), with its energy computed.
void build(const Sim& s, Microstate& q, const std::vector<Hypo>& hs) {
  for (const Hypo& h : hs) {
    Hypohelix y;
    y.helix = h.helix;
    y.start = h.start;
    y.len = h.len;
    const Helix& hx = s.helices[h.helix];
    y.gstack = hypohelixenergy(s.energy(), h.start, hx.b + hx.c - h.start, h.len);
    q.hypos.push_back(y);
  }
}

void energy(const Sim& s, Microstate& q) {
  Macrostate m;
  m.hypohelices = static_cast<int>(q.hypos.size());
  microstateenergy(s.energy(), q, m);
}

TEST(HypohelixEnergy, SumsTheStacksOfItsPairs) {
  struct Case {
    const char* seq;
    int s, o, n;
    double kcal;  // the stacks (or tandem bonus)
  } const cases[] = {
      // GC/GC -3.30, GC/AT -2.40, AT/CG -2.20
      {"cggacgaaagtcca", 2, 13, 4, -3.30 - 2.40 - 2.20},
      // the inner three pairs only
      {"cggacgaaagtcca", 3, 12, 3, -2.40 - 2.20},
      // one pair has no stack
      {"cggacgaaagtcca", 5, 10, 1, 0.0},
      // GGUC paired with itself: the tandem bonus replaces its three stacks
      {"ggtcaaaaggtc", 1, 12, 4, -4.12},
      // one ordinary stack (AT outer, GC inner: -2.10), then the tandem
      {"aggtcaaaaggtct", 1, 14, 5, -2.10 - 4.12},
      // the tandem at the outer end, then the walk moves on by three pairs
      // to one more stack (CG/CG -3.30)
      {"ggtccaaaagggtc", 1, 14, 5, -4.12 - 3.30},
  };
  for (const Case& c : cases) {
    test::TestSim ts;
    test::setsequence(*ts, c.seq);
    EXPECT_NEAR(hypohelixenergy(ts->energy(), c.s, c.o, c.n) * kRT, c.kcal, 1e-12) << c.seq << " " << c.s;
  }
}

TEST(HypohelixEnergy, AlphaTermGrowsWithTheEnclosedBases) {
  test::TestSim ts;
  test::setsequence(*ts, "cggacgaaagtcca");
  ts->params.alpha = 0.5;
  // L = 13 - 2 + 1 - 8 = 4 enclosed bases: 0.5 * 4 / (4 / 10 + 1)
  EXPECT_NEAR(hypohelixenergy(ts->energy(), 2, 13, 4), (-3.30 - 2.40 - 2.20) / kRT - 2.0 / 1.4, 1e-12);
}

// One hairpin: the helix 2..5 / 10..13 of cggacgaaagtcca and its variants.
struct HairpinCase {
  const char* seq;
  int a, b, c, d;
  int manhelix, manhh;
  double tables;  // stacks and mismatches, kcal/mol
};

TEST(MicrostateEnergy, HairpinGetsExteriorMismatchOnlyInsideTheSequence) {
  const double stacks = -3.30 - 2.40 - 2.20;
  const HairpinCase cases[] = {
      // exterior CG/AC -1.50, hairpin CG/GA -2.30
      {"cggacgaaagtcca", 2, 5, 10, 13, 0, 5, stacks - 1.50 - 2.30},
      // starts at position 1: no exterior term
      {"ggacgaaagtcca", 1, 4, 9, 12, 0, 5, stacks - 2.30},
      // ends at position N: no exterior term
      {"cggacgaaagtcc", 2, 5, 10, 13, 0, 5, stacks - 2.30},
      // the controlled helix with at least manhh pairs: -manenergy
      {"cggacgaaagtcca", 2, 5, 10, 13, 1, 4, stacks - 1.50 - 2.30 - 2.0},
      // shorter than manhh: no correction
      {"cggacgaaagtcca", 2, 5, 10, 13, 1, 5, stacks - 1.50 - 2.30},
      // at the sequence end there is no correction either
      {"ggacgaaagtcca", 1, 4, 9, 12, 1, 4, stacks - 2.30},
  };
  for (const HairpinCase& c : cases) {
    test::TestSim ts;
    test::setsequence(*ts, c.seq);
    ts->params.manhelix = c.manhelix;
    ts->params.manhh = c.manhh;
    ts->params.manenergy = 2.0;
    test::addhelix(*ts, c.a, c.b, c.c, c.d);
    Microstate q;
    build(*ts, q, {{1, c.a, 4}});
    energy(*ts, q);
    SCOPED_TRACE(std::string(c.seq) + " man " + std::to_string(c.manhelix) + "/" +
                 std::to_string(c.manhh));
    EXPECT_NEAR(q.gstack * kRT, c.tables, 1e-9);
    EXPECT_NEAR(q.gloop, hairpin(4), 1e-12);
    EXPECT_DOUBLE_EQ(q.g, q.gstack + q.gloop);
  }
}

TEST(MicrostateEnergy, InteriorLoopOfOneBaseEachSide) {
  test::TestSim ts;
  test::setsequence(*ts, "cgcaaugcgaaagcacugca");
  ts->params.internalb = 0.3;
  test::addhelix(*ts, 2, 4, 17, 19);  // GC CG AT
  test::addhelix(*ts, 6, 8, 13, 15);  // TA GC CG
  Microstate q;
  build(*ts, q, {{1, 2, 3}, {2, 6, 3}});
  energy(*ts, q);
  // stacks CG/GC -3.40, AT/CG -2.10 | GC/TA -2.10, CG/GC -3.40;
  // exterior CG/AC -1.50; 1x1 table from both closing pairs: AT/AC -1.00,
  // AT/CA -0.60; hairpin CG/GA -2.30
  EXPECT_NEAR(q.gstack * kRT, -5.50 - 5.50 - 1.50 - 1.00 - 0.60 - 2.30, 1e-9);
  // the interior loop counts 2 + 2 for its two pairs: Bi with n = 4
  EXPECT_NEAR(q.gloop, loopterm(0.3, 4) + hairpin(4), 1e-12);
}

TEST(MicrostateEnergy, BulgeOfOneBase) {
  test::TestSim ts;
  test::setsequence(*ts, "cgcaaugcgaaagcaugca");
  ts->params.internalb = 0.3;
  test::addhelix(*ts, 2, 4, 16, 18);
  test::addhelix(*ts, 6, 8, 13, 15);
  Microstate q;
  build(*ts, q, {{1, 2, 3}, {2, 6, 3}});
  energy(*ts, q);
  // one-sided gap: InteriorMismatch from both closing pairs, AT/AA 0.70 and
  // AT/TA 0.70
  EXPECT_NEAR(q.gstack * kRT, -5.50 - 5.50 - 1.50 + 0.70 + 0.70 - 2.30, 1e-9);
  EXPECT_NEAR(q.gloop, loopterm(4.0, 3) + hairpin(4), 1e-12);
}

// A helix closing two hairpins side by side.
struct MultiCase {
  const char* seq;
  int c1, d1;     // the closing helix's 3' strand (its 5' strand is 2..4)
  double tables;  // stacks and mismatches, kcal/mol
  double loop;    // the multiloop's own term
};

TEST(MicrostateEnergy, MultiloopTakesBiOnlyWithUnpairedBasesOnBothSides) {
  const double stacks = -5.50 - 3.50 - 4.20;
  const MultiCase cases[] = {
      // 1 unpaired base before the first branch, 3 after the last: the
      // closing pair reads InteriorMismatch1n AT/AG 0.70; the branches read
      // 1n AT/AA 0.70 (gaps 1 and 2) and 23 GC/GA -1.20 (gaps 2 and 3);
      // n = 1 + 2 + 3 unpaired + 2 * 2
      {"cgcaauacgaaaguaaacuggaaacaggagugca", 31, 33,
       stacks - 1.50 + 0.70 + 0.70 - 2.30 - 1.20 - 2.50, loopterm(0.3, 10)},
      // nothing unpaired after the last branch: Bp; InteriorMismatch AT/AG
      // -0.10 for the closing pair and GC/TA 0.00 for the last branch
      {"cgcaauacgaaaguaaacuggaaacagugca", 28, 30, stacks - 1.50 - 0.10 + 0.70 - 2.30 + 0.00 - 2.50,
       loopterm(4.0, 7)},
  };
  for (const MultiCase& c : cases) {
    test::TestSim ts;
    test::setsequence(*ts, c.seq);
    ts->params.internalb = 0.3;
    test::addhelix(*ts, 2, 4, c.c1, c.d1);  // GC CG AT
    test::addhelix(*ts, 6, 8, 13, 15);      // TA AT CG
    test::addhelix(*ts, 18, 20, 25, 27);    // CG TA GC
    Microstate q;
    build(*ts, q, {{1, 2, 3}, {2, 6, 3}, {3, 18, 3}});
    energy(*ts, q);
    SCOPED_TRACE(c.seq);
    EXPECT_NEAR(q.gstack * kRT, c.tables, 1e-9);
    EXPECT_NEAR(q.gloop, c.loop + 2 * hairpin(4), 1e-12);
  }
}

TEST(MicrostateEnergy, ManenergyOnlyForTheControlledHelixInTheExteriorLoop) {
  const double base = -5.50 - 3.50 - 4.20 - 1.50 + 0.70 + 0.70 - 2.30 - 1.20 - 2.50;
  const struct {
    int manhelix;
    double tables;
  } cases[] = {{1, base - 2.0}, {2, base}, {3, base}};
  for (const auto& c : cases) {
    test::TestSim ts;
    test::setsequence(*ts, "cgcaauacgaaaguaaacuggaaacaggagugca");
    ts->params.manhelix = c.manhelix;
    ts->params.manhh = 3;
    ts->params.manenergy = 2.0;
    test::addhelix(*ts, 2, 4, 31, 33);
    test::addhelix(*ts, 6, 8, 13, 15);
    test::addhelix(*ts, 18, 20, 25, 27);
    Microstate q;
    build(*ts, q, {{1, 2, 3}, {2, 6, 3}, {3, 18, 3}});
    energy(*ts, q);
    EXPECT_NEAR(q.gstack * kRT, c.tables, 1e-9) << "manhelix " << c.manhelix;
  }
}

TEST(MicrostateEnergy, StackedHypohelicesOfOneHelixMakeALoopOfTwo) {
  test::TestSim ts;
  test::setsequence(*ts, "ccgcauggaaacaugcgacugaaaagucgcc");
  test::addhelix(*ts, 2, 7, 12, 17);  // CG GC CG AT TA GC
  Microstate q;
  build(*ts, q, {{1, 2, 3}, {1, 5, 3}});
  energy(*ts, q);
  // outer GC/CG -2.40, CG/GC -3.40; inner TA/AT -1.10, GC/TA -2.10;
  // exterior GC/AC -1.50; no mismatch between the two; hairpin GC/GA -2.50
  EXPECT_NEAR(q.gstack * kRT, -2.40 - 3.40 - 1.10 - 2.10 - 1.50 - 2.50, 1e-9);
  EXPECT_NEAR(q.gloop, loopterm(4.0, 2) + hairpin(4), 1e-12);
}

TEST(KnotEntropy, FollowsTheStemDistanceFormula) {
  test::TestSim ts;
  ts->params.knot = 1.5;
  Hypohelix a, b;
  a.len = 5;
  b.len = 4;
  KnotLink k;
  k.first = &a;
  k.second = &b;
  k.l1 = 3;
  k.l2 = 4;
  k.l3 = 5;
  // D = 48, R(5) = 4.56522, R(4) = 4.06751, p = 5.27334e-9
  EXPECT_NEAR(knotentropy(ts->p.knot, k), 28.59090280725747, 1e-11);
}

TEST(MicrostateEnergy, PseudoknotStemsAndAHairpinInLoopTwo) {
  test::TestSim ts;
  test::setsequence(*ts, "cgcaaacugagacgaaagucaugcacaga");
  ts->params.knot = 1.0;
  test::addhelix(*ts, 2, 4, 22, 24);    // first stem: GC CG AT
  test::addhelix(*ts, 7, 9, 26, 28);    // second stem: CG TA GC
  test::addhelix(*ts, 11, 13, 18, 20);  // hairpin in loop 2: GC AT CG
  Microstate q;
  build(*ts, q, {{1, 2, 3}, {2, 7, 3}, {3, 11, 3}});
  q.links.resize(1);
  KnotLink& k = q.links[0];
  k.first = &q.hypos[0];
  k.second = &q.hypos[1];
  k.u1 = 2;
  k.l1 = 2;
  k.u2 = 2;
  k.l2 = 4;
  k.u3 = 1;
  k.l3 = 1;
  q.hypos[0].link = &k;
  q.hypos[1].link = &k;
  energy(*ts, q);
  // stacks -5.50, -4.20, -4.60; first stem: exterior CG/AC -1.50 and
  // 1n AT/AA 0.70 inside (gaps 2 and 1); second stem: exterior GC/AA -1.10
  // and 1x1 GC/AA -1.10 inside; hairpin: 1x1 CG/AA -1.50 outside, hairpin
  // CG/GA -2.30
  EXPECT_NEAR(q.gstack * kRT, -5.50 - 4.20 - 4.60 - 1.50 + 0.70 - 1.10 - 1.10 - 1.50 - 2.30, 1e-9);
  // the first stem carries the pseudoknot term (nA = nB = 3, l = 2, 4, 1),
  // the second none
  EXPECT_NEAR(q.gloop, 17.315809408812573 + hairpin(4), 1e-11);
}

TEST(MicrostateEnergy, PseudoknotInsideAHelixCountsAsOneBranch) {
  test::TestSim ts;
  // The pseudoknot above, moved by 4 and closed by a helix 2..4 / 34..36.
  test::setsequence(*ts,
                    "cgac"
                    "cgcaaacugagacgaaagucaugcacaga"
                    "guca");
  ts->params.knot = 1.0;
  ts->params.internalb = 0.3;
  test::addhelix(*ts, 2, 4, 34, 36);    // GC AT CG
  test::addhelix(*ts, 6, 8, 26, 28);    // first stem
  test::addhelix(*ts, 11, 13, 30, 32);  // second stem
  test::addhelix(*ts, 15, 17, 22, 24);  // hairpin in loop 2
  Microstate q;
  build(*ts, q, {{1, 2, 3}, {2, 6, 3}, {3, 11, 3}, {4, 15, 3}});
  q.links.resize(1);
  KnotLink& k = q.links[0];
  k.first = &q.hypos[1];
  k.second = &q.hypos[2];
  k.l1 = 2;
  k.l2 = 4;
  k.l3 = 1;
  q.hypos[1].link = &k;
  q.hypos[2].link = &k;
  energy(*ts, q);
  // closing helix: stacks -4.60, exterior CG/AC -1.50, 1x1 CG/CA -1.00 inside;
  // first stem: 1x1 CG/AC -1.50 outside, 1n AT/AA 0.70 inside; second stem:
  // 1n GC/AA 0.00 outside (gaps 2 and 1), 1x1 GC/AA -1.10 inside; hairpin
  // as before
  EXPECT_NEAR(q.gstack * kRT,
              -4.60 - 1.50 - 1.00 - 5.50 - 1.50 + 0.70 - 4.20 + 0.00 - 1.10 - 4.60 - 1.50 - 2.30,
              1e-9);
  // the whole pseudoknot is one branch of the closing helix's loop:
  // n = 1 + 2 + 1, unpaired bases on both sides
  EXPECT_NEAR(q.gloop, loopterm(0.3, 4) + 17.315809408812573 + hairpin(4), 1e-11);
}

}  // namespace
}  // namespace tolvane

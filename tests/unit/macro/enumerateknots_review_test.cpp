// Loop sizes of a pseudoknot whose loop 2 holds two hairpins side by side:
// each branch adds its own gap and 2, and the gap between the branches runs
// from the first one's 3' arm to the second one's 5' arm.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "helix/helixrelation.h"
#include "macro/resolve.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

TEST(KnotResolveReview, TwoBranchesInLoopTwo) {
  test::TestSim ts;
  Sim& s = *ts;
  // Stems 1 (3..6 / 39..42) and 2 (9..12 / 44..47); hairpins 3 (14..16 /
  // 21..23) and 4 (26..28 / 33..35) in loop 2.
  test::setsequence(s, std::string("aa" "cgag" "aa" "gucc" "a" "gcg" "aaaa" "cgc" "aa" "gag" "aaaa" "cuc"
                                   "aaa" "cucg" "a" "ggac" "a"));
  ASSERT_EQ(s.seq.N, 48);
  s.p.knot = 1.0;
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

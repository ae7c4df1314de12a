// Window selection and the rebuild of the helix set with excluded segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helix/findhelices.h"
#include "kinetics/runstep.h"
#include "helix/helixrelation.h"
#include "helix/window.h"
#include "macro/macrostate.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

TEST(SelectWindow, InnermostPairsMustLieInside) {
  struct Case {
    int hh, xwin, ywin;
    std::vector<int> want;
  };
  // Helix 1 = (2,6,12,16) of five pairs, helix 2 = (20,22,27,29) of three.
  const Case cases[] = {
      {3, 4, 14, {1}},     // b - 2 and c + 2 on the window edges
      {3, 5, 14, {}},      // innermost pairs straddle xwin
      {3, 4, 13, {}},      // ... or ywin
      {3, 1, 29, {1, 2}},  // outer pairs may lie outside
      {3, 21, 29, {}},
      {5, 18, 31, {2}},    // HH beyond a helix's length still counts from b and c
      {5, 19, 31, {}},
      {5, 18, 30, {}},
      {5, 1, 30, {1}},
      {7, 1, 40, {2}},     // helix 1 would need xwin <= 0
  };
  for (const Case& c : cases) {
    test::TestSim ts;
    Sim& s = *ts;
    s.p.minhypo = c.hh;
    Helix h1, h2;
    h1.a = 2, h1.b = 6, h1.c = 12, h1.d = 16;
    h2.a = 20, h2.b = 22, h2.c = 27, h2.d = 29;
    s.helices.slot.push_back(h1);
    s.helices.slot.push_back(h2);
    s.win.tlist = {7, 8, 9};  // refilled, not appended to
    s.win.xwin = c.xwin;
    s.win.ywin = c.ywin;
    EXPECT_EQ(selectwindow(s.win, s.helices, s.p.minhypo), static_cast<int>(c.want.size()))
        << c.hh << " " << c.xwin << " " << c.ywin;
    EXPECT_EQ(s.win.tlist, c.want) << c.hh << " " << c.xwin << " " << c.ywin;
    // The index gives the same list.
    WindowIndex index;
    buildwindowindex(s.helices, s.p.minhypo, index);
    s.win.tlist = {7};
    EXPECT_EQ(selectwindow(s.win, s.helices, s.p.minhypo, &index), static_cast<int>(c.want.size()));
    EXPECT_EQ(s.win.tlist, c.want) << c.hh << " " << c.xwin << " " << c.ywin;
  }
}

// Over every window edge of a real leader's helices (and edges beyond the
// sequence, where the index is not used), with and without the index.
TEST(SelectWindow, IndexGivesTheListOfTheScan) {
  test::TestSim ts;
  Sim& s = *ts;
  test::setsequence(s, test::trpl());
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  ASSERT_GT(s.helices.count(), 64);  // more than one word of bits
  for (int hh : {1, 3, 6}) {
    WindowIndex index;
    buildwindowindex(s.helices, hh, index);
    for (int x = -2; x <= s.seq.N + 3; x += 1) {
      for (int y = x - 5; y <= kMaxSeq + 3; y += 7) {
        Window a, b;
        a.xwin = b.xwin = x;
        a.ywin = b.ywin = y;
        selectwindow(a, s.helices, hh);
        selectwindow(b, s.helices, hh, &index);
        ASSERT_EQ(a.tlist, b.tlist) << hh << " " << x << " " << y;
      }
    }
  }
}

// Three hairpins, A = (2,9,14,21), B = (24,28,33,37), C = (40,44,49,53),
// searched with maxloop 22.
const char* const kThree = "catttatgcccacgcataaatccctactcaccagtagaatcgcccacaggcgaac";

void start(Sim& s, const std::vector<std::pair<int, int>>& segments) {
  test::setsequence(s, kThree);
  s.p.maxloop = 22;
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  ASSERT_EQ(s.helices.count(), 3);
  involvement(s.seq, s.helices, s.inv);
  helixrelation(s.p, s.helices, s.rel);
  s.p.nex = static_cast<int>(segments.size());
  for (size_t k = 0; k < segments.size(); ++k) {
    s.p.exstart[k] = segments[k].first;
    s.p.exend[k] = segments[k].second;
  }
}

void setbrackets(Macrostate& m, const std::vector<int>& list) {
  m.brackets.fill(0);
  for (size_t k = 0; k < list.size(); ++k) m.brackets[k] = static_cast<int16_t>(list[k]);
  m.nbrackets = static_cast<int>(list.size());
  m.hypohelices = m.nbrackets / 2;
}

std::vector<int> brackets(const Macrostate& m) { return std::vector<int>(m.brackets.begin(), m.brackets.end()); }

std::vector<int> padded(std::vector<int> v) {
  v.resize(kMaxBrackets, 0);
  return v;
}

// The run loop's re-establishment with m as the run's macrostate.
EngineError reestablishwith(Sim& s, Macrostate* m) {
  s.run.current = m;
  const EngineError r = reestablish(s);
  s.run.current = nullptr;
  return r;
}

TEST(Reestablish, RenumbersAndDropsBracketEntries) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> segments;
    std::vector<int> before, after;
    int helices;
  };
  const Case cases[] = {
      // A is gone; B and C become helices 1 and 2. Helix 2 is split in two
      // hypohelices, and every entry is renumbered once by its old number.
      {"strand of A excluded", {{2, 9}}, {-1, 1, -2, -2, 2, 2, -3, 3}, {-1, -1, 1, 1, -2, 2}, 2},
      // A is cut in two (neither part contains it); B and C move to 3 and 4.
      {"A cut", {{5, 5}}, {-1, 1, -2, 2, -3, 3}, {-3, 3, -4, 4}, 4},
      {"only helix dropped", {{2, 9}}, {-1, 1}, {}, 2},
      {"untouched helices keep their numbers", {{30, 30}}, {-1, 1, -3, 3}, {-1, 1, -3, 3}, 3},
  };
  for (const Case& c : cases) {
    test::TestSim ts;
    Sim& s = *ts;
    start(s, c.segments);
    Macrostate m;
    setbrackets(m, c.before);
    ASSERT_EQ(reestablishwith(s, &m), EngineError::none) << c.name;
    EXPECT_EQ(s.helices.count(), c.helices) << c.name;
    EXPECT_EQ(brackets(m), padded(c.after)) << c.name;
    EXPECT_EQ(m.nbrackets, static_cast<int>(c.after.size())) << c.name;
    EXPECT_EQ(m.hypohelices, static_cast<int>(c.after.size()) / 2) << c.name;
    EXPECT_EQ(ts.console.text(), "") << c.name;
  }
}

TEST(Reestablish, RebuildsIndexAndRelations) {
  test::TestSim ts;
  Sim& s = *ts;
  start(s, {{2, 9}});
  ASSERT_EQ(reestablishwith(s, nullptr), EngineError::none);  // nothing to renumber
  ASSERT_EQ(s.helices.count(), 2);
  EXPECT_EQ(s.helices[1].a, 24);
  EXPECT_EQ(s.rel.n, 2);
  EXPECT_EQ(s.rel.cells.size(), 9u);
  // B before C: [1][2].X = (c1+h-1, d1, a2, b2-h+1).
  const Quad& x = s.rel.at(1, 2).X;
  EXPECT_EQ(x.e1, 35);
  EXPECT_EQ(x.e2, 37);
  EXPECT_EQ(x.s1, 40);
  EXPECT_EQ(x.s2, 42);
  EXPECT_TRUE(s.inv.pos[2].list5.empty());
  EXPECT_EQ(s.inv.pos[24].list5, std::vector<int>{1});
  EXPECT_EQ(s.inv.pos[53].list3, std::vector<int>{2});
}

TEST(Reestablish, SameResultEveryTime) {
  test::TestSim ts;
  Sim& s = *ts;
  start(s, {{5, 5}});
  Macrostate m;
  setbrackets(m, {-1, 1, -2, 2, -3, 3});
  ASSERT_EQ(reestablishwith(s, &m), EngineError::none);
  ASSERT_EQ(m.nbrackets, 4);
  const std::vector<int> first = brackets(m);
  ASSERT_EQ(reestablishwith(s, &m), EngineError::none);  // each helix finds its identical copy
  EXPECT_EQ(brackets(m), first);
  EXPECT_EQ(s.helices.count(), 4);
  EXPECT_EQ(m.hypohelices, 2);
}

TEST(Reestablish, NoHelicesLeft) {
  test::TestSim ts;
  Sim& s = *ts;
  start(s, {{1, 55}});
  Macrostate m;
  setbrackets(m, {-1, 1});
  EXPECT_EQ(reestablishwith(s, &m), EngineError::rebuildfailed);
  EXPECT_EQ(ts.console.text(), "No helices found\n");
}

}  // namespace
}  // namespace tolvane

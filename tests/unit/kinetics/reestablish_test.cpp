// The run loop's re-establishment of the helices once the window covers
// every excluded segment: the new table, its index and relations, and the
// current macrostate renumbered.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "helix/findhelices.h"
#include "helix/helixrelation.h"
#include "kinetics/runstep.h"
#include "macro/macrostate.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

// Three hairpins, A = (2,9,14,21), B = (24,28,33,37), C = (40,44,49,53),
// searched with maxloop 22.
const char* const kThree = "catttatgcccacgcataaatccctactcaccagtagaatcgcccacaggcgaac";

void start(Sim& s, const std::vector<std::pair<int, int>>& segments) {
  test::setsequence(s, kThree);
  s.params.maxloop = 22;
  ASSERT_TRUE(findhelices(s.p, s.seq, s.helices, Excluded::ignored).ok());
  ASSERT_EQ(s.helices.count(), 3);
  involvement(s.seq, s.helices, s.inv);
  helixrelation(s.p, s.helices, s.rel);
  s.params.nex = static_cast<int>(segments.size());
  for (size_t k = 0; k < segments.size(); ++k) {
    s.params.exstart[k] = segments[k].first;
    s.params.exend[k] = segments[k].second;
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

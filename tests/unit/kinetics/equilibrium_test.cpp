// Equilibrium ranking: which macrostates are taken (newest first, only
// visited ones, at most ji), and their order by energy or by frequency
// with the tie-breaks; equal keys keep the store's order.
#include <gtest/gtest.h>

#include "report/results.h"

#include <memory>

#include "kinetics/equilibrium.h"
#include "kinetics/runloop.h"
#include "macro/store.h"
#include "common/outputbits.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

using test::TestSim;

struct Entry {
  int id;  // helix number of its one hypohelix, to recognise it
  double G;
  int eqvisits;
};

// Pushes the macrostates in the order given, so the last one is the head.
void fill(Sim& s, std::initializer_list<Entry> entries) {
  startmacro(s.store, s.win, nullptr)->eqvisits = 0;
  for (const Entry& sp : entries) {
    auto m = std::make_unique<Macrostate>();
    m->brackets[0] = static_cast<int16_t>(-sp.id);
    m->brackets[1] = static_cast<int16_t>(sp.id);
    m->nbrackets = 2;
    m->hypohelices = 1;
    m->G = sp.G;
    m->eqvisits = sp.eqvisits;
    m->status = kResolved;
    pushmacro(s.store, std::move(m));
  }
}

std::vector<int> ids(const std::vector<Macrostate*>& v) {
  std::vector<int> out;
  for (const Macrostate* m : v) out.push_back(m->brackets[1]);
  return out;
}

TEST(EqRanking, ByEnergyThenByFrequencyWithStableTies) {
  struct Case {
    int jf;
    std::vector<int> want;
  };
  // Store order (newest first): 7 6 5 4 3 2 1; 4 is unvisited.
  const Case cases[] = {
      // energy: -5 (7 and 6 with 9 visits, equal: newest first; then 2 with
      // 5), -3 (1), -1 (5 and 3, equal in both keys: newest first).
      {0, {7, 6, 2, 1, 5, 3}},
      // frequency: 9 visits (7, 6: equal G, newest first), 5 visits (2 at -5
      // before 1 at -3), 2 visits (5 and 3 at -1: newest first).
      {1, {7, 6, 2, 1, 5, 3}},
  };
  for (const Case& c : cases) {
    TestSim ts;
    Sim& s = *ts;
    s.params.eqbyfreq = c.jf;
    s.params.eqlast = 100;
    fill(s, {{1, -3.0, 5}, {2, -5.0, 5}, {3, -1.0, 2}, {4, -9.0, 0}, {5, -1.0, 2}, {6, -5.0, 9},
             {7, -5.0, 9}});
    EXPECT_EQ(ids(eqranking(s.p, s.store)), c.want) << "jf=" << c.jf;
  }
}

TEST(EqRanking, KeysDisagree) {
  // 1 is most stable but rarely seen; 2 is the most frequent.
  for (int jf : {0, 1}) {
    TestSim ts;
    Sim& s = *ts;
    s.params.eqbyfreq = jf;
    s.params.eqlast = 100;
    fill(s, {{1, -8.0, 1}, {2, -2.0, 30}, {3, -4.0, 10}});
    const std::vector<int> want = jf == 0 ? std::vector<int>{1, 3, 2} : std::vector<int>{2, 3, 1};
    EXPECT_EQ(ids(eqranking(s.p, s.store)), want);
  }
}

TEST(EqRanking, TakesAtMostJiVisitedMacrostatesFromTheNewest) {
  TestSim ts;
  Sim& s = *ts;
  s.params.eqlast = 2;
  fill(s, {{1, -9.0, 1}, {2, -1.0, 1}, {3, -2.0, 0}, {4, -3.0, 1}});
  // Newest first: 4, 3 (skipped, unvisited), 2; then the room of 2 is full.
  EXPECT_EQ(ids(eqranking(s.p, s.store)), (std::vector<int>{4, 2}));
}

TEST(EqListing, ListsTheBestJInTheHtmlFile) {
  TestSim ts;
  Sim& s = *ts;
  test::setsequence(s, "gggaaaccc");
  s.params.eqstates = 2;
  s.params.eqlast = 10;
  s.params.html = htmlbit::labels | htmlbit::diagram;
  s.helices.slot.resize(4);  // helices 1..3 (their colours are assigned)
  s.win.xwin = 1;
  s.win.ywin = 9;
  fill(s, {{1, -2.0, 4}, {2, -1.0, 6}, {3, -3.0, 1}});
  rankequilibrium(s);
  eqlisting(test::writer(s));
  const std::string html = ts.html.text();
  // Ranked by energy: 3 (k = 1), then 1 (k = 2); 2 is not listed.
  const size_t one = html.find("  1:");
  const size_t two = html.find("  2:");
  ASSERT_NE(one, std::string::npos) << html;
  ASSERT_NE(two, std::string::npos) << html;
  EXPECT_LT(one, two);
  EXPECT_EQ(html.find("  3:"), std::string::npos);
  EXPECT_NE(html.find(" -3 3", one), std::string::npos);
  EXPECT_LT(html.find(" -3 3", one), two);
  EXPECT_NE(html.find(" -1 1", two), std::string::npos);
  EXPECT_EQ(html.find(" -2 2"), std::string::npos);
}

}  // namespace
}  // namespace tolvane

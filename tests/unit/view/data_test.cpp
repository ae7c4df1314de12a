// The data of the views: the frames a page shows of a long run, the
// occupancy counts of a small set of runs worked out by hand, and the
// escaping of text that ends up inside the page's script.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "view/frames.h"
#include "view/json.h"
#include "view/occupancy.h"

namespace tolvane::view {
namespace {

// A run of rows with the given structures (one helix set per structure letter).
Trajectory rows(const std::vector<std::string>& structures) {
  Trajectory t;
  t.sequence = std::string(structures.empty() ? 0 : structures[0].size(), 'a');
  int n = 0;
  for (const std::string& s : structures) {
    TrajectoryEvent e;
    e.number = ++n;
    e.structure = s;
    t.events.push_back(e);
  }
  return t;
}

TEST(ShownFrames, KeepEveryChangeOfStructureThenSpaceEvenly) {
  const Trajectory t = rows({"..", "..", "()", "()", "()", "..", "()"});
  struct Case {
    size_t most;
    std::vector<size_t> frames;
  };
  const Case cases[] = {
      {7, {0, 1, 2, 3, 4, 5, 6}},  // short enough: every row
      {6, {0, 1, 4, 5, 6}},        // the last row of each stretch, and the first row
      {5, {0, 1, 4, 5, 6}},
      {3, {0, 4, 6}},              // then evenly spaced, first and last kept
      {2, {0, 6}},
  };
  for (const Case& c : cases) EXPECT_EQ(shownframes(t, c.most), c.frames) << c.most;
}

TEST(Occupancy, CountsRunsAtEachPolymerasePositionAsWorkedOutByHand) {
  // Two helices on a 10-letter sequence; the polymerase moves 3 -> 4 -> 5.
  auto run = [](bool terminated, std::vector<std::vector<int>> sets, std::vector<int> ribosome) {
    Trajectory t;
    t.sequence = std::string(10, 'a');
    t.helices = {{1, 2, 5, 6, -1}, {7, 8, 9, 10, -2}};
    const int pols[] = {3, 4, 4, 5};
    const StepKind kinds[] = {StepKind::window, StepKind::polymerase, StepKind::fold,
                              StepKind::polymerase};
    for (size_t k = 0; k < 4; ++k) {
      TrajectoryEvent e;
      e.number = static_cast<int>(k) + 1;
      e.kind = kinds[k];
      e.polymerase = pols[k];
      e.ribosome = ribosome[k];
      e.helices = sets[k];
      e.structure = sets[k].empty() ? ".........." : "((..))....";
      t.events.push_back(e);
    }
    t.end.terminated = terminated;
    t.end.ywin = terminated ? 5 : 6;  // a run-off leaves the window one beyond
    t.end.xwin = ribosome[3];
    t.end.structure = t.events.back().structure;
    return t;
  };
  Occupancy occ;
  // Run A: no helix when leaving 3, helix 0 when leaving 4, ends terminated at 5 with it.
  occ.add(run(true, {{}, {}, {0}, {0}}, {1, 1, 1, 4}));
  // Run B: helix 1 throughout; runs off the end from 5.
  occ.add(run(false, {{1}, {1}, {1}, {1}}, {1, 1, 1, 1}));
  EXPECT_EQ(occ.runs(), 2);
  EXPECT_EQ(occ.terminated(), 1);
  ASSERT_EQ(occ.helices().size(), 2u);
  // Helix (1,2,5,6) first met in run A; (7,8,9,10) in run B.
  EXPECT_EQ(occ.helices()[0], (std::array<int, 4>{1, 2, 5, 6}));
  const int reached[] = {0, 0, 0, 2, 2, 2, 0};
  const int first[] = {0, 0, 0, 0, 1, 1, 0};
  const int second[] = {0, 0, 0, 1, 1, 1, 0};
  for (int y = 1; y <= 6; ++y) {
    EXPECT_EQ(occ.reached(y), reached[y]) << y;
    EXPECT_EQ(occ.present(0, y), first[y]) << y;
    EXPECT_EQ(occ.present(1, y), second[y]) << y;
  }
  EXPECT_EQ(occ.ribosome(3, 1), 2);
  EXPECT_EQ(occ.ribosome(5, 4), 1);
  EXPECT_EQ(occ.ribosome(5, 1), 1);
  EXPECT_DOUBLE_EQ(occ.peak(0), 0.5);
  EXPECT_EQ(occ.leading(0.6, 5), (std::vector<size_t>{}));
  EXPECT_EQ(occ.leading(0.5, 5), (std::vector<size_t>{0, 1}));  // equal peaks: first met first
  const auto finals = occ.finals();
  ASSERT_EQ(finals.size(), 1u);
  EXPECT_EQ(finals[0].second, 2);
  // The same counts whatever order the runs come in.
  Occupancy reversed;
  reversed.add(run(false, {{1}, {1}, {1}, {1}}, {1, 1, 1, 1}));
  reversed.add(run(true, {{}, {}, {0}, {0}}, {1, 1, 1, 4}));
  for (int y = 1; y <= 6; ++y) EXPECT_EQ(reversed.present(1, y), occ.present(0, y));
}

TEST(Json, NoTextOfTheInputCanCloseTheScript) {
  EXPECT_EQ(jsonstring("trpL"), "\"trpL\"");
  EXPECT_EQ(jsonstring("a\"b\\c"), "\"a\\\"b\\\\c\"");
  EXPECT_EQ(jsonstring("</script><b>&"), "\"\\u003c/script\\u003e\\u003cb\\u003e\\u0026\"");
  EXPECT_EQ(jsonstring(std::string("\n\x01", 2)), "\"\\u000a\\u0001\"");
}

}  // namespace
}  // namespace tolvane::view

// Pseudoknot reduction: the order in which crossings are numbered when
// hairpin and crossing passes alternate, and closings that come first.
#include <gtest/gtest.h>

#include <vector>

#include "helix/knot.h"
#include "support/simfixture.h"

namespace tolvane {
namespace {

int count(test::TestSim& ts, const std::vector<int>& e, double knot, KnotMarks* marks) {
  ts->p.knot = knot;
  Brackets b{};
  for (size_t i = 0; i < e.size(); ++i) b[i] = static_cast<int16_t>(e[i]);
  return knotcount(ts->p.knot, b, marks);
}

TEST(KnotCountReview, CrossingPassesRepeatBeforeTheHairpinsAreLookedAtAgain) {
  // Crossing 5/6 holds hairpin 8 in its first loop, and hairpin 8 holds
  // crossing 11/12; crossing 1/2 to the right holds crossing 3/4.
  // First crossing pass: 11/12 (1), then, scanning on from the same index,
  // 3/4 (2). Second crossing pass: 1/2 (3). Only then the hairpin pass takes
  // hairpin 8, and crossing 5/6 becomes the fourth.
  test::TestSim ts;
  const std::vector<int> e = {-5, -8, -11, -12, 11, 12, 8, -6, 5, 6,
                              -1, -2, -3, -4, 3, 4, 1, 2};
  KnotMarks marks;
  marks.fill(99);
  EXPECT_EQ(count(ts, e, 1.0, &marks), 4);
  const int want[18] = {-4, 0, -1, -1, 1, 1, 0, -4, 4, 4,
                        -3, -3, -2, -2, 2, 2, 3, 3};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(marks[i], want[i]) << "entry " << i;
  for (int i = 18; i < 30; ++i) EXPECT_EQ(marks[i], 0) << "entry " << i;
  EXPECT_EQ(count(ts, e, 0.0, nullptr), 1);
}

TEST(KnotCountReview, ClosingBeforeAnyOpening) {
  test::TestSim ts;
  EXPECT_EQ(count(ts, {1, -1}, 0.0, nullptr), 1);
  EXPECT_EQ(count(ts, {1, -1}, 1.0, nullptr), -1);
  // A list of one closing or one opening entry.
  EXPECT_EQ(count(ts, {3}, 0.0, nullptr), 1);
  EXPECT_EQ(count(ts, {-3}, 1.0, nullptr), -1);
}

}  // namespace
}  // namespace tolvane

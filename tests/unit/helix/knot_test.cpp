// Pseudoknot detection: nesting without pseudoknots, reduction and crossing
// marks with them.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "helix/knot.h"
#include "support/helixfixture.h"

namespace tolvane {
namespace {

using test::brackets;

struct Case {
  const char* what;
  std::vector<int> entries;
  int nested;                // result without pseudoknots
  int knotted;               // result with them
  std::vector<int> marks;    // marks of the used entries (with pseudoknots)
};

class KnotCount : public ::testing::Test {
 protected:
  test::HelixSim s;
  int count(const std::vector<int>& e, double knot, KnotMarks* marks) {
    s.params.knot = knot;
    Brackets b{};
    for (size_t i = 0; i < e.size(); ++i) b[i] = static_cast<int16_t>(e[i]);
    const Brackets before = b;
    const int r = knotcount(s.p.knot, b, marks);
    EXPECT_EQ(b, before) << "the list itself is never changed";
    return r;
  }
};

TEST_F(KnotCount, ExamplesInBothModes) {
  const Case cases[] = {
      {"empty", {}, 0, 0, {}},
      {"one hairpin", {-1, 1}, 0, 0, {0, 0}},
      {"simple crossing", {-1, -2, 1, 2}, 1, 1, {-1, -1, 1, 1}},
      {"hairpin inside a crossing's loop", {-1, -2, -3, 3, 1, 2}, 1, 1, {-1, -1, 0, 0, 1, 1}},
      {"three helices in a chain", {-1, -2, 1, -3, 2, 3}, 1, -1, {}},
      {"closing without its opening", {-1, 2}, 1, -1, {}},
      {"unclosed opening", {-1, -2, 2}, 1, -1, {}},
      {"split helix is no pseudoknot", {-7, -7, 7, 7}, 0, 0, {0, 0, 0, 0}},
      {"two crossings side by side", {-1, -2, 1, 2, -3, -4, 3, 4}, 1, 2,
       {-1, -1, 1, 1, -2, -2, 2, 2}},
      // After a removal the scan looks again at the same index, so three
      // crossings in a row are all taken in one pass, left to right.
      {"three crossings side by side", {-1, -2, 1, 2, -3, -4, 3, 4, -5, -6, 5, 6}, 1, 3,
       {-1, -1, 1, 1, -2, -2, 2, 2, -3, -3, 3, 3}},
      {"crossing in a hairpin's loop", {-5, -1, -2, 1, 2, 5}, 1, 1, {0, -1, -1, 1, 1, 0}},
      // The inner crossing is removed first; the outer one then becomes
      // four consecutive entries.
      {"crossing in a crossing's loop", {-1, -2, -3, -4, 3, 4, 1, 2}, 1, 2,
       {-2, -2, -1, -1, 1, 1, 2, 2}},
      // The crossing only appears after the hairpin between -2 and +1 is gone,
      // and a further hairpin only after the crossing is gone.
      {"hairpin, crossing, hairpin again", {-9, -1, -2, -3, 3, 1, 2, 9}, 1, 1,
       {0, -1, -1, 0, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(count(c.entries, 0.0, nullptr), c.nested);
    EXPECT_EQ(count(c.entries, 1e-8, nullptr), c.knotted);
    KnotMarks marks;
    marks.fill(99);
    EXPECT_EQ(count(c.entries, 0.5, &marks), c.knotted);
    if (c.knotted >= 0) {
      for (size_t i = 0; i < c.marks.size(); ++i) EXPECT_EQ(marks[i], c.marks[i]) << "entry " << i;
      for (size_t i = c.marks.size(); i < marks.size(); ++i) EXPECT_EQ(marks[i], 0) << "entry " << i;
    }
  }
}

TEST_F(KnotCount, MarksAreLeftAloneWithoutPseudoknots) {
  KnotMarks marks;
  marks.fill(7);
  EXPECT_EQ(count({-1, -2, 1, 2}, 0.0, &marks), 1);
  for (int v : marks) EXPECT_EQ(v, 7);
  EXPECT_EQ(count({-1, -2, 1, 2}, 9.9e-9, &marks), 1);
  for (int v : marks) EXPECT_EQ(v, 7);
}

TEST_F(KnotCount, ListEndsAtTheFirstZero) {
  s.params.knot = 1.0;
  Brackets b = brackets({-1, 1});
  b[3] = -5;  // behind the terminating zero: not part of the list
  EXPECT_EQ(knotcount(s.p.knot, b, nullptr), 0);
  s.params.knot = 0.0;
  EXPECT_EQ(knotcount(s.p.knot, b, nullptr), 0);
}

TEST_F(KnotCount, FullListOfThirtyEntries) {
  // Seven crossings side by side (28 entries) and one hairpin: 30 entries, no zero.
  std::vector<int> e;
  for (int k = 0; k < 7; ++k) {
    const int p = 2 * k + 1, q = 2 * k + 2;
    e.insert(e.end(), {-p, -q, p, q});
  }
  e.insert(e.end(), {-20, 20});
  ASSERT_EQ(e.size(), 30u);
  KnotMarks marks{};
  EXPECT_EQ(count(e, 1.0, &marks), 7);
  EXPECT_EQ(marks[24], -7);
  EXPECT_EQ(marks[27], 7);
  EXPECT_EQ(marks[29], 0);
  EXPECT_EQ(count(e, 0.0, nullptr), 1);
}

}  // namespace
}  // namespace tolvane

// -------------------------------------------------------------------------
// Pseudoknot reduction: the order in which crossings are numbered when
// hairpin and crossing passes alternate, and closings that come first.
namespace tolvane {
namespace {

int count(test::HelixSim& s, const std::vector<int>& e, double knot, KnotMarks* marks) {
  s.params.knot = knot;
  Brackets b{};
  for (size_t i = 0; i < e.size(); ++i) b[i] = static_cast<int16_t>(e[i]);
  return knotcount(s.p.knot, b, marks);
}

TEST(KnotReduction, CrossingPassesRepeatBeforeTheHairpinsAreLookedAtAgain) {
  // Crossing 5/6 holds hairpin 8 in its first loop, and hairpin 8 holds
  // crossing 11/12; crossing 1/2 to the right holds crossing 3/4.
  // First crossing pass: 11/12 (1), then, scanning on from the same index,
  // 3/4 (2). Second crossing pass: 1/2 (3). Only then the hairpin pass takes
  // hairpin 8, and crossing 5/6 becomes the fourth.
  test::HelixSim s;
  const std::vector<int> e = {-5, -8, -11, -12, 11, 12, 8, -6, 5, 6,
                              -1, -2, -3, -4, 3, 4, 1, 2};
  KnotMarks marks;
  marks.fill(99);
  EXPECT_EQ(count(s, e, 1.0, &marks), 4);
  const int want[18] = {-4, 0, -1, -1, 1, 1, 0, -4, 4, 4,
                        -3, -3, -2, -2, 2, 2, 3, 3};
  for (int i = 0; i < 18; ++i) EXPECT_EQ(marks[i], want[i]) << "entry " << i;
  for (int i = 18; i < 30; ++i) EXPECT_EQ(marks[i], 0) << "entry " << i;
  EXPECT_EQ(count(s, e, 0.0, nullptr), 1);
}

TEST(KnotReduction, ClosingBeforeAnyOpeningNeverReduces) {
  test::HelixSim s;
  EXPECT_EQ(count(s, {1, -1}, 0.0, nullptr), 1);
  EXPECT_EQ(count(s, {1, -1}, 1.0, nullptr), -1);
  // A list of one closing or one opening entry.
  EXPECT_EQ(count(s, {3}, 0.0, nullptr), 1);
  EXPECT_EQ(count(s, {-3}, 1.0, nullptr), -1);
}

}  // namespace
}  // namespace tolvane

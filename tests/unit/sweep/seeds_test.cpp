// Run seeds: the documented mixing function, worked out independently of
// this code for a few identities.
#include "sweep/seeds.h"

#include <gtest/gtest.h>

#include <set>

namespace tolvane::sweep {
namespace {

TEST(SweepSeeds, TheMixingFunctionAsDocumented) {
  EXPECT_EQ(splitmix64(0), 0xE220A8397B1DCDAFull);  // the published first output
  EXPECT_EQ(fnv1a64(""), 0xCBF29CE484222325ull);
  EXPECT_EQ(fnv1a64("a"), 0xAF63DC4C8601EC8Cull);
  // base, leader, conc index, run index -> seed
  EXPECT_EQ(runseed(2024, "trpL", 0, 0, false), 2033235920);
  EXPECT_EQ(runseed(2024, "trpL", 1, 0, false), 1745239680);
  EXPECT_EQ(runseed(2024, "trpL", 3, 0, false), 1887322611);
  EXPECT_EQ(runseed(2024, "hisL", 0, 0, false), 113592151);
  EXPECT_EQ(runseed(2024, "trpL", 0, 2, false), 222231564);
  EXPECT_EQ(runseed(7, "x", 0, 0, false), 787213809);
  EXPECT_EQ(runseed(UINT64_MAX, "thrL", 9, 1, false), 2146473907);
}

TEST(SweepSeeds, CommonSeedsLeaveOutTheConcentration) {
  EXPECT_EQ(runseed(2024, "trpL", 5, 2, true), 663094592);
  EXPECT_EQ(runseed(2024, "trpL", 0, 2, true), 663094592);
  EXPECT_NE(runseed(2024, "trpL", 0, 1, true), 663094592);
  EXPECT_NE(runseed(2024, "hisL", 0, 2, true), 663094592);
}

TEST(SweepSeeds, PositiveDistinctAndNeverTheClockValue) {
  std::set<int32_t> seen;
  for (int c = 0; c < 50; ++c)
    for (int b = 0; b < 40; ++b) {
      const int32_t s = runseed(1, "leader", c, b, false);
      EXPECT_GT(s, 0);
      EXPECT_NE(s, 20061954);
      seen.insert(s);
    }
  EXPECT_EQ(seen.size(), 2000u);
}

}  // namespace
}  // namespace tolvane::sweep

// Wilson intervals (checked against published values) and curve shapes.
#include "sweep/stats.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace tolvane::sweep {
namespace {

TEST(Wilson, KnownIntervals) {
  struct Case {
    long long k, n;
    double low, high;
  };
  // Four decimals as in the tables of Newcombe (1998), Stat Med 17:857.
  for (const Case& c : std::vector<Case>{{0, 10, 0, 0.2775},
                                         {5, 10, 0.2366, 0.7634},
                                         {10, 10, 0.7225, 1},
                                         {81, 263, 0.2553, 0.3662},
                                         {15, 148, 0.0624, 0.1605},
                                         {1, 29, 0.0061, 0.1718}}) {
    const Interval ci = wilson(c.k, c.n);
    EXPECT_NEAR(ci.low, c.low, 5e-5) << c.k << "/" << c.n;
    EXPECT_NEAR(ci.high, c.high, 5e-5) << c.k << "/" << c.n;
  }
  EXPECT_EQ(wilson(0, 10).low, 0.0);
  EXPECT_EQ(wilson(10, 10).high, 1.0);
  EXPECT_EQ(wilson(0, 0).low, 0.0);
  EXPECT_EQ(wilson(0, 0).high, 1.0);
}

std::vector<CurvePoint> pts(const std::vector<std::pair<double, double>>& cp) {
  std::vector<CurvePoint> out;
  for (auto [c, p] : cp) out.push_back({c, p, wilson(static_cast<long long>(p * 1000), 1000)});
  return out;
}

TEST(CurveShape, SwitchInterpolatedOnTheLogAxis) {
  // lowest 0.2 at 0, end 0.8: halfway 0.5, reached between 0.1 (0.4) and 1 (0.7): a third of
  // the decade, 10^(-1 + 1/3).
  const CurveShape s = curveshape(pts({{0, 0.2}, {0.01, 0.25}, {0.1, 0.4}, {1, 0.7}, {10, 0.8}}));
  EXPECT_EQ(s.lowest, 0u);
  EXPECT_EQ(s.highest, 4u);
  EXPECT_DOUBLE_EQ(s.response, 0.8 - 0.2);
  EXPECT_TRUE(s.disjoint);
  ASSERT_TRUE(s.switchconc);
  EXPECT_NEAR(*s.switchconc, std::pow(10, -1 + 1.0 / 3), 1e-12);
}

TEST(CurveShape, WhenThereIsNoSwitch) {
  // falling to the end: the end is the lowest
  EXPECT_FALSE(curveshape(pts({{0.1, 0.8}, {1, 0.5}, {10, 0.2}})).switchconc);
  // flat
  const CurveShape flat = curveshape(pts({{0.1, 0.5}, {1, 0.5}}));
  EXPECT_FALSE(flat.switchconc);
  EXPECT_FALSE(flat.disjoint);
  EXPECT_EQ(flat.lowest, 0u);  // the first of equal values
  // halfway is passed between 0 and the first positive concentration
  EXPECT_FALSE(curveshape(pts({{0, 0.1}, {0.1, 0.8}, {1, 0.9}})).switchconc);
  // a dip: followed from the lowest point (at 1), not from the start
  const CurveShape dip =
      curveshape(pts({{0.01, 0.6}, {0.1, 0.5}, {1, 0.2}, {10, 0.6}, {100, 0.6}}));
  EXPECT_EQ(dip.lowest, 2u);
  ASSERT_TRUE(dip.switchconc);
  EXPECT_NEAR(*dip.switchconc, std::pow(10, 0.5), 1e-12);
  // reaching halfway exactly at a point
  const CurveShape exact = curveshape(pts({{0.1, 0.25}, {1, 0.5}, {10, 0.75}}));
  ASSERT_TRUE(exact.switchconc);
  EXPECT_EQ(*exact.switchconc, 1.0);
}

}  // namespace
}  // namespace tolvane::sweep

// Wilson intervals (checked against published values), the response test,
// Holm's adjustment, curve shapes and the switch interval.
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
  for (auto [c, p] : cp) {
    const auto k = static_cast<long long>(std::lround(p * 1000));
    out.push_back({c, p, wilson(k, 1000), k, 1000});
  }
  return out;
}

// Counts k of n at concentrations 0.01, 0.1, 1, ...
std::vector<CurvePoint> counts(const std::vector<long long>& k, long long n) {
  std::vector<CurvePoint> out;
  double c = 0.01;
  for (long long x : k) {
    out.push_back({c, static_cast<double>(x) / static_cast<double>(n), wilson(x, n), x, n});
    c *= 10;
  }
  return out;
}

TEST(ChiSquare, TailAgainstClosedFormsAndTables) {
  // df 2: exp(-x/2); df 4: exp(-x/2) (1 + x/2); both sides of the series/fraction split
  for (double x : {0.5, 3.0, 10.0, 60.0}) {
    EXPECT_NEAR(chisquaretail(x, 2) / std::exp(-x / 2), 1, 1e-12) << x;
    EXPECT_NEAR(chisquaretail(x, 4) / (std::exp(-x / 2) * (1 + x / 2)), 1, 1e-12) << x;
  }
  // the 0.95 and 0.999 quantiles of the usual tables
  EXPECT_NEAR(chisquaretail(3.841459, 1), 0.05, 1e-7);
  EXPECT_NEAR(chisquaretail(21.02607, 12), 0.05, 1e-7);
  EXPECT_NEAR(chisquaretail(32.90949, 12), 0.001, 1e-8);
  EXPECT_EQ(chisquaretail(0, 5), 1.0);
  EXPECT_GT(chisquaretail(600, 12), 0.0);
  EXPECT_LT(chisquaretail(600, 12), 1e-100);
}

TEST(Homogeneity, PearsonExactAndDegenerateTables) {
  // 10, 20, 30 of 100: q = 0.2, X^2 = (100 + 0 + 100) / 16, p = exp(-6.25)
  const Homogeneity h = homogeneity(counts({10, 20, 30}, 100));
  EXPECT_EQ(h.test, Method::chisquare);
  EXPECT_DOUBLE_EQ(h.statistic, 12.5);
  EXPECT_EQ(h.df, 2);
  EXPECT_NEAR(h.p, std::exp(-6.25), 1e-12);
  // 2 of 5 against 5 of 5: expected counts 1.5 not terminated, so the exact
  // test: only the tables 2|5 and 5|2 are as extreme, p = 20/120 (Fisher)
  const Homogeneity e = homogeneity(counts({2, 5}, 5));
  EXPECT_EQ(e.test, Method::exact);
  EXPECT_NEAR(e.p, 20.0 / 120, 0.005);
  EXPECT_EQ(homogeneity(counts({2, 5}, 5)).p, e.p);  // a fixed seed
  // the same few events dealt as the rarer outcome of either kind
  EXPECT_EQ(homogeneity(counts({3, 0}, 5)).p, homogeneity(counts({2, 5}, 5)).p);
  // 20 of 1000 at the last of ten points, none before: far below anything
  // Monte Carlo resolves
  const Homogeneity rare = homogeneity(counts({0, 0, 0, 0, 0, 0, 0, 0, 0, 20}, 1000));
  EXPECT_EQ(rare.test, Method::exact);
  EXPECT_EQ(rare.p, 1.0 / (kExactTables + 1));
  // nothing can vary: every run terminated, or none did
  EXPECT_EQ(homogeneity(counts({7, 7, 7}, 7)).p, 1.0);
  EXPECT_EQ(homogeneity(counts({0, 0}, 7)).test, Method::exact);
  // one point (or points without runs) is no test
  EXPECT_EQ(homogeneity(counts({3}, 7)).test, Method::none);
  EXPECT_EQ(homogeneity(counts({0, 3}, 0)).test, Method::none);
}

TEST(Holm, StepDownInTheGivenOrder) {
  const std::vector<double> adj = holm({0.01, 0.04, 0.03, 0.005});
  const std::vector<double> want = {0.03, 0.06, 0.06, 0.02};
  ASSERT_EQ(adj.size(), want.size());
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(adj[k], want[k], 1e-15) << k;
  EXPECT_EQ(holm({0.6, 0.9}), (std::vector<double>{1.0, 1.0}));
  EXPECT_TRUE(holm({}).empty());
}

TEST(SwitchInterval, BootstrapAroundTheEstimate) {
  // a clear rise from 0.1 to 0.9 over 0.01 .. 100, 2000 runs a point
  const std::vector<CurvePoint> rise = counts({200, 210, 500, 1700, 1800}, 2000);
  const CurveShape s = curveshape(rise);
  ASSERT_TRUE(s.switchconc);
  const SwitchInterval si = switchinterval(rise);
  ASSERT_TRUE(si.ci);
  EXPECT_GE(si.defined, kBootstrapReplicates * 95 / 100);
  EXPECT_LT(si.ci->low, *s.switchconc);
  EXPECT_GT(si.ci->high, *s.switchconc);
  EXPECT_GT(si.ci->low, 1.0);  // between the points around halfway (0.25 at 1, 0.85 at 10)
  EXPECT_LT(si.ci->high, 10.0);
  const SwitchInterval again = switchinterval(rise);
  EXPECT_EQ(again.ci->low, si.ci->low);
  EXPECT_EQ(again.ci->high, si.ci->high);
  // halfway passed between 0 and the first positive concentration in most
  // replicates: no interval
  std::vector<CurvePoint> early = counts({100, 1800, 1900}, 2000);
  early[0].conc = 0;
  EXPECT_FALSE(switchinterval(early).ci);
}

TEST(CurveShape, SwitchInterpolatedOnTheLogAxis) {
  // lowest 0.2 at 0, end 0.8: halfway 0.5, reached between 0.1 (0.4) and 1 (0.7): a third of
  // the decade, 10^(-1 + 1/3).
  const CurveShape s = curveshape(pts({{0, 0.2}, {0.01, 0.25}, {0.1, 0.4}, {1, 0.7}, {10, 0.8}}));
  EXPECT_EQ(s.lowest, 0u);
  EXPECT_EQ(s.highest, 4u);
  EXPECT_DOUBLE_EQ(s.response, 0.8 - 0.2);
  ASSERT_TRUE(s.switchconc);
  EXPECT_NEAR(*s.switchconc, std::pow(10, -1 + 1.0 / 3), 1e-12);
}

TEST(CurveShape, WhenThereIsNoSwitch) {
  // falling to the end: the end is the lowest
  EXPECT_FALSE(curveshape(pts({{0.1, 0.8}, {1, 0.5}, {10, 0.2}})).switchconc);
  // flat
  const CurveShape flat = curveshape(pts({{0.1, 0.5}, {1, 0.5}}));
  EXPECT_FALSE(flat.switchconc);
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

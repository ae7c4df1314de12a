// Interval estimates, the response test and the shape of a response curve.
//
//   std::vector<CurvePoint> pts = ...;                  // one per concentration
//   Homogeneity h = homogeneity(pts);                   // does p_term vary at all?
//   std::vector<double> adj = holm({h.p, ...});         // over the leaders of a sweep
//   CurveShape s = curveshape(pts);                     // lowest, highest, switch
//   SwitchInterval si = switchinterval(pts);            // its bootstrap interval
//
// Everything here is deterministic: the Monte Carlo parts draw from
// std::mt19937_64 (whose output the C++ standard fixes) with fixed seeds,
// restarted for every leader, so a leader's statistics do not depend on the
// other leaders of the sweep or on the order they are computed in.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace tolvane::sweep {

struct Interval {
  double low = 0, high = 1;
};

// The 95 % Wilson score interval of k successes in n trials (0 <= k <= n);
// [0, 1] when n is 0.
Interval wilson(long long k, long long n);

// One point of a curve.
struct CurvePoint {
  double conc = 0;  // concentration (0 allowed, first)
  double p = 0;     // estimate: k / n
  Interval ci;
  long long k = 0, n = 0;  // terminated runs, runs
};

// ------------------------------------------------------------ response test

// The upper tail P(X >= x) of the chi-square law with df degrees of freedom
// (df >= 1): the regularised upper incomplete gamma function Q(df/2, x/2).
double chisquaretail(double x, int df);

// Pearson's X^2 test of homogeneity of the 2 x m table (terminated, not
// terminated) x (points): H0 says every point has the same probability.
//   N = sum n_i, K = sum k_i, q = K / N, expected E_i = n_i q and n_i (1 - q),
//   X^2 = sum_i (k_i - n_i q)^2 / (n_i q (1 - q)),  df = m - 1,
//   p = chisquaretail(X^2, df)
// when every expected count is at least kMinExpected; otherwise the exact
// conditional test, estimated by Monte Carlo: kExactTables tables with the
// same margins (the K terminations dealt at random over the N runs), drawn
// from std::mt19937_64 seeded with kExactSeed, and
//   p = (1 + #{tables with X^2 >= X^2_obs (1 - 1e-7)}) / (kExactTables + 1).
// With K = 0 or K = N only the observed table has those margins: p = 1.
enum class Method { none, chisquare, exact };
inline constexpr double kMinExpected = 5;
inline constexpr int kExactTables = 99999;
inline constexpr uint64_t kExactSeed = 20180807;

struct Homogeneity {
  Method test = Method::none;  // none: fewer than two points with runs
  double statistic = 0;    // X^2
  int df = 0;
  double p = 1;
};
Homogeneity homogeneity(const std::vector<CurvePoint>& pts);

// Holm's step-down adjustment of p-values (any order; the result is in the
// same order): with p sorted increasingly p_(1) <= ... <= p_(m),
//   adj_(j) = max over i <= j of min(1, (m - i + 1) p_(i)).
std::vector<double> holm(const std::vector<double>& p);

// --------------------------------------------------------------- the shape

struct CurveShape {
  size_t lowest = 0, highest = 0;    // indices of the lowest and highest p (first of ties)
  double response = 0;               // p[highest] - p[lowest]
  std::optional<double> switchconc;  // see curveshape
};

// Lowest and highest point, response, and the switch concentration: where
// the curve, followed from its lowest point towards higher concentrations,
// first reaches halfway between its lowest value and its value at the
// highest concentration, interpolated linearly in log(concentration). None
// when the value at the highest concentration is not above the lowest,
// when the curve does not reach halfway, or when it reaches it between 0
// and the first positive concentration (no place on a log axis).
// The points are in increasing concentration; there is at least one.
CurveShape curveshape(const std::vector<CurvePoint>& pts);

// The 95 % interval of the switch concentration by a parametric bootstrap:
// kBootstrapReplicates replicate curves, each point's count drawn from
// Binomial(n_i, k_i / n_i) (by inversion of its distribution function, one
// uniform number (x >> 11) 2^-53 per draw from std::mt19937_64 seeded with
// kBootstrapSeed, points in order, replicate after replicate); the switch of
// each replicate by curveshape. When at least 95 % of the replicates have a
// switch, low and high are the 2.5 % and 97.5 % quantiles of those D
// switches by nearest rank (the ceil(0.025 D)-th and ceil(0.975 D)-th of
// them sorted); otherwise there is no interval.
inline constexpr int kBootstrapReplicates = 2000;
inline constexpr uint64_t kBootstrapSeed = 20180501;

struct SwitchInterval {
  int defined = 0;  // replicates with a switch
  std::optional<Interval> ci;
};
SwitchInterval switchinterval(const std::vector<CurvePoint>& pts);

}  // namespace tolvane::sweep

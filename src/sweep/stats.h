// Interval estimates and the shape of a response curve.
#pragma once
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
  double p = 0;     // estimate
  Interval ci;
};

struct CurveShape {
  size_t lowest = 0, highest = 0;    // indices of the lowest and highest p (first of ties)
  double response = 0;               // p[highest] - p[lowest]
  bool disjoint = false;             // their intervals do not overlap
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

}  // namespace tolvane::sweep

// Wilson intervals and curve shapes.
#include "sweep/stats.h"

#include <cmath>

namespace tolvane::sweep {

Interval wilson(long long k, long long n) {
  if (n <= 0) return {0, 1};
  constexpr double z = 1.959963984540054;  // the 0.975 quantile of the normal law
  const double nn = static_cast<double>(n);
  const double p = static_cast<double>(k) / nn;
  const double z2 = z * z;
  const double denom = 1 + z2 / nn;
  const double centre = (p + z2 / (2 * nn)) / denom;
  const double half = z * std::sqrt(p * (1 - p) / nn + z2 / (4 * nn * nn)) / denom;
  Interval ci{centre - half, centre + half};
  if (k == 0 || ci.low < 0) ci.low = 0;
  if (k == n || ci.high > 1) ci.high = 1;
  return ci;
}

CurveShape curveshape(const std::vector<CurvePoint>& pts) {
  CurveShape s;
  for (size_t k = 1; k < pts.size(); ++k) {
    if (pts[k].p < pts[s.lowest].p) s.lowest = k;
    if (pts[k].p > pts[s.highest].p) s.highest = k;
  }
  s.response = pts[s.highest].p - pts[s.lowest].p;
  const Interval& lo = pts[s.lowest].ci;
  const Interval& hi = pts[s.highest].ci;
  s.disjoint = lo.high < hi.low || hi.high < lo.low;

  const double low = pts[s.lowest].p, end = pts.back().p;
  if (!(end > low)) return s;
  const double half = (low + end) / 2;
  for (size_t k = s.lowest; k + 1 < pts.size(); ++k) {
    const CurvePoint& a = pts[k];
    const CurvePoint& b = pts[k + 1];
    if (b.p < half) continue;
    // a is below halfway (the lowest point is), b reaches it.
    if (b.p == half) {
      s.switchconc = b.conc;
    } else if (a.conc > 0) {
      const double t = (half - a.p) / (b.p - a.p);
      s.switchconc = std::exp(std::log(a.conc) + t * (std::log(b.conc) - std::log(a.conc)));
    }
    break;
  }
  return s;
}

}  // namespace tolvane::sweep

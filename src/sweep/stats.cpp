// Wilson intervals, the response test, curve shapes and the switch interval.
//
// Sections: intervals; the chi-square law; the response test; Holm; the
// shape; the bootstrap.
#include "sweep/stats.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <random>

namespace tolvane::sweep {

// ---------------------------------------------------------------- intervals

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

// ------------------------------------------------------- the chi-square law

namespace {

// Q(a, x) = Gamma(a, x) / Gamma(a): its power series below a + 1, a
// continued fraction (evaluated by the modified Lentz method) above.
double gammaq(double a, double x) {
  if (!(x > 0)) return 1;
  const double prefix = std::exp(-x + a * std::log(x) - std::lgamma(a));
  if (x < a + 1) {
    double term = 1 / a, sum = term;
    for (int n = 1; n < 100000; ++n) {
      term *= x / (a + n);
      sum += term;
      if (term < sum * 1e-17) break;
    }
    return std::max(0.0, 1 - sum * prefix);
  }
  constexpr double tiny = 1e-300;
  double b = x + 1 - a, c = 1 / tiny, d = 1 / b, h = d;
  for (int i = 1; i < 100000; ++i) {
    const double an = -i * (i - a);
    b += 2;
    d = an * d + b;
    if (std::fabs(d) < tiny) d = tiny;
    c = b + an / c;
    if (std::fabs(c) < tiny) c = tiny;
    d = 1 / d;
    const double step = d * c;
    h *= step;
    if (std::fabs(step - 1) < 1e-16) break;
  }
  return std::min(1.0, prefix * h);
}

}  // namespace

double chisquaretail(double x, int df) { return gammaq(df / 2.0, x / 2); }

// ---------------------------------------------------------- the response test

namespace {

// A uniform integer in [0, range) from the generator, without modulo bias.
uint64_t below(std::mt19937_64& gen, uint64_t range) {
  const uint64_t limit = UINT64_MAX - UINT64_MAX % range;
  uint64_t x;
  do x = gen();
  while (x >= limit);
  return x % range;
}

// X^2 of counts k over n with the pooled proportion q (0 < q < 1).
double pearson(const std::vector<long long>& k, const std::vector<long long>& n, double q) {
  double x2 = 0;
  for (size_t i = 0; i < k.size(); ++i) {
    const double ni = static_cast<double>(n[i]);
    const double dev = static_cast<double>(k[i]) - ni * q;
    x2 += dev * dev / (ni * q * (1 - q));
  }
  return x2;
}

}  // namespace

Homogeneity homogeneity(const std::vector<CurvePoint>& pts) {
  std::vector<long long> k, n;
  for (const CurvePoint& c : pts) {
    if (c.n <= 0) continue;
    k.push_back(c.k);
    n.push_back(c.n);
  }
  Homogeneity h;
  if (k.size() < 2) return h;
  h.df = static_cast<int>(k.size()) - 1;
  const long long total = std::accumulate(n.begin(), n.end(), 0LL);
  const long long hits = std::accumulate(k.begin(), k.end(), 0LL);
  if (hits == 0 || hits == total) {
    h.test = Method::exact;  // the observed table is the only one with these margins
    return h;
  }
  const double q = static_cast<double>(hits) / static_cast<double>(total);
  h.statistic = pearson(k, n, q);
  const double smallest = static_cast<double>(*std::min_element(n.begin(), n.end())) *
                          std::min(q, 1 - q);
  if (smallest >= kMinExpected) {
    h.test = Method::chisquare;
    h.p = chisquaretail(h.statistic, h.df);
    return h;
  }

  // Deal the rarer outcome's m runs over the points at random, without
  // replacement, as often as the table count allows.
  h.test = Method::exact;
  const long long m = std::min(hits, total - hits);
  const bool rare = hits == m;  // the dealt outcome is termination
  const double work = static_cast<double>(m) * static_cast<double>(k.size());
  const int tables =
      static_cast<int>(std::min<double>(kExactTables, std::max(999.0, std::floor(2e8 / work))));
  std::mt19937_64 gen(kExactSeed);
  std::vector<long long> left(n.size()), dealt(n.size()), sim(n.size());
  const double bar = h.statistic * (1 - 1e-7);
  long long above = 0;
  for (int t = 0; t < tables; ++t) {
    left = n;
    std::fill(dealt.begin(), dealt.end(), 0);
    long long remaining = total;
    for (long long j = 0; j < m; ++j) {
      long long r = static_cast<long long>(below(gen, static_cast<uint64_t>(remaining)));
      size_t i = 0;
      while (r >= left[i]) r -= left[i++];
      --left[i];
      ++dealt[i];
      --remaining;
    }
    for (size_t i = 0; i < n.size(); ++i) sim[i] = rare ? dealt[i] : n[i] - dealt[i];
    if (pearson(sim, n, q) >= bar) ++above;
  }
  h.p = static_cast<double>(1 + above) / static_cast<double>(tables + 1);
  return h;
}

// --------------------------------------------------------------------- Holm

std::vector<double> holm(const std::vector<double>& p) {
  std::vector<size_t> order(p.size());
  std::iota(order.begin(), order.end(), size_t{0});
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return p[a] < p[b]; });
  std::vector<double> adj(p.size());
  double running = 0;
  const double m = static_cast<double>(p.size());
  for (size_t j = 0; j < order.size(); ++j) {
    running = std::max(running, std::min(1.0, (m - static_cast<double>(j)) * p[order[j]]));
    adj[order[j]] = running;
  }
  return adj;
}

// ---------------------------------------------------------------- the shape

CurveShape curveshape(const std::vector<CurvePoint>& pts) {
  CurveShape s;
  for (size_t k = 1; k < pts.size(); ++k) {
    if (pts[k].p < pts[s.lowest].p) s.lowest = k;
    if (pts[k].p > pts[s.highest].p) s.highest = k;
  }
  s.response = pts[s.highest].p - pts[s.lowest].p;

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

// ------------------------------------------------------------ the bootstrap

namespace {

// Draws from Binomial(n, k/n) by inversion of its distribution function,
// kept over mean +- 12 standard deviations (the mass outside is below 1e-30).
struct Binomial {
  long long first = 0;
  std::vector<double> cdf;  // P(X <= first + j) / (the mass kept)

  Binomial(long long k, long long n) {
    if (n <= 0 || k <= 0 || k >= n) {
      first = n > 0 && k >= n ? n : 0;
      return;
    }
    const double nn = static_cast<double>(n), p = static_cast<double>(k) / nn;
    const double mean = nn * p, sd = std::sqrt(nn * p * (1 - p));
    first = std::max(0LL, static_cast<long long>(std::floor(mean - 12 * sd - 1)));
    const long long last = std::min(n, static_cast<long long>(std::ceil(mean + 12 * sd + 1)));
    const double lp = std::log(p), lq = std::log1p(-p), lnn = std::lgamma(nn + 1);
    double sum = 0;
    for (long long j = first; j <= last; ++j) {
      const double jj = static_cast<double>(j);
      sum += std::exp(lnn - std::lgamma(jj + 1) - std::lgamma(nn - jj + 1) + jj * lp +
                      (nn - jj) * lq);
      cdf.push_back(sum);
    }
    for (double& c : cdf) c /= sum;
  }

  long long draw(std::mt19937_64& gen) const {
    if (cdf.empty()) return first;
    const double u = static_cast<double>(gen() >> 11) * 0x1p-53;
    const auto it = std::upper_bound(cdf.begin(), cdf.end(), u);
    const size_t j = std::min(static_cast<size_t>(it - cdf.begin()), cdf.size() - 1);
    return first + static_cast<long long>(j);
  }
};

}  // namespace

SwitchInterval switchinterval(const std::vector<CurvePoint>& pts) {
  std::vector<Binomial> laws;
  for (const CurvePoint& c : pts) laws.emplace_back(c.k, c.n);
  std::mt19937_64 gen(kBootstrapSeed);
  std::vector<CurvePoint> rep = pts;
  std::vector<double> switches;
  for (int b = 0; b < kBootstrapReplicates; ++b) {
    for (size_t i = 0; i < pts.size(); ++i) {
      rep[i].k = laws[i].draw(gen);
      rep[i].p = rep[i].n ? static_cast<double>(rep[i].k) / static_cast<double>(rep[i].n) : 0;
    }
    const CurveShape s = curveshape(rep);
    if (s.switchconc) switches.push_back(*s.switchconc);
  }
  SwitchInterval out;
  out.defined = static_cast<int>(switches.size());
  if (20 * switches.size() < 19 * static_cast<size_t>(kBootstrapReplicates)) return out;
  std::sort(switches.begin(), switches.end());
  // nearest rank in whole numbers: ceil(per / 1000 * D)
  auto rank = [&](size_t per) {
    const size_t r = (per * switches.size() + 999) / 1000;
    return switches[std::clamp<size_t>(r, 1, switches.size()) - 1];
  };
  out.ci = Interval{rank(25), rank(975)};
  return out;
}

}  // namespace tolvane::sweep

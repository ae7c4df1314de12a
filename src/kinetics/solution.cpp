// The table of roots of the transcendent equation, and the attenuation F of
// a macrostate built from the hairpin stems of its microstates.
//
// Sections: the solution table; stem geometry; fvalue.
#include "kinetics/solution.h"

#include <algorithm>
#include <cstdint>
#include <cmath>
#include <limits>
#include <new>
#include <numbers>

#include "common/format.h"
#include "common/guard.h"
#include "macro/macrostate.h"

namespace tolvane {
namespace {

constexpr int kMaxStem = 64;
constexpr int kMaxLoop = 256;

// Allocates every cell of the table, each unknown (NaN) until it is first
// asked for.
void buildtable(FModel& s) {
  SolutionTable& t = s.froots;
  t.nlo = s.p.minhypo;
  t.llo = s.p.minloop;
  t.beta = s.p.beta;
  const size_t nrows = static_cast<size_t>(kMaxStem + 1 - t.nlo);
  const size_t ncols = static_cast<size_t>(kMaxLoop + 1 - t.llo);
  guarded("SOLUTION #1", [&] { t.rows.resize(nrows); });
  for (auto& row : t.rows) {
    guarded("SOLUTION #2", [&] { row.assign(ncols, std::numeric_limits<double>::quiet_NaN()); });
  }
  t.built = true;
}

// The root of tan(n x) * beta * x * l = 2 in (0, pi/(2n)), bisected to a
// width of 1e-8. Every cell is worked out on its own, so working out only
// the cells that are asked for gives each the value a full table holds.
double root(double beta, int n, int l) {
  double lo = 0;
  double hi = std::numbers::pi / 2 / n;
  while (hi - lo > 1e-8) {
    double mid = (lo + hi) / 2;
    if (std::tan(n * mid) * beta * mid * l > 2) {
      hi = mid;
    } else {
      lo = mid;
    }
  }
  return (lo + hi) / 2;
}

double badcell(FModel& s, int n, int l) {
  s.observer->consoleline(strf("Internal error %u: bad cell (%d,%d) of solution table\n",
                               static_cast<unsigned>(s.p.seed), n, l));
  return 0;
}

// The three bases of a hypohelix that shape a stem.
struct Segment {
  int inner5 = 0;  // innermost 5' base
  int inner3 = 0;  // innermost 3' base
  int outer3 = 0;  // partner of the outermost 5' base
};

int outer3(const FModel& s, const Hypohelix& h) {
  const Helix& hx = s.helices[h.helix];
  return hx.b + hx.c - h.start;
}

Segment segment(const FModel& s, const Hypohelix& h) {
  Segment g;
  g.outer3 = outer3(s, h);
  g.inner5 = h.start + h.len - 1;
  g.inner3 = g.outer3 - h.len + 1;
  return g;
}

// Where a hypohelix ends seen from outside: a pseudoknot stem reaches to
// the outer 3' base of its knot's second stem.
int reach(const FModel& s, const Hypohelix& h) {
  if (h.link && h.link->second) return outer3(s, *h.link->second);
  return outer3(s, h);
}

}  // namespace

double solution(FModel& s, int n, int l) {
  if (n < s.p.minhypo || n > kMaxStem || l < s.p.minloop || l > kMaxLoop) {
    return badcell(s, n, l);
  }
  if (std::fabs(s.p.beta) < 1e-8) return std::numbers::pi / 2 / n;
  if (!s.froots.built) buildtable(s);
  const SolutionTable& t = s.froots;
  // The table keeps the bounds it was built with.
  if (n < t.nlo || l < t.llo) return badcell(s, n, l);
  double& cell = s.froots.rows[static_cast<size_t>(n - t.nlo)][static_cast<size_t>(l - t.llo)];
  if (std::isnan(cell)) cell = root(t.beta, n, l);
  return cell;
}

namespace {

// The kept values of F's terms (see SolutionTable) made ready for the
// parameters as they stand.
void startterms(FModel& s);

inline void keptterms(FModel& s) {
  const SolutionTable& t = s.froots;
  const Params& p = s.p;
  if (t.decayset && t.singleset && t.decaydelta == p.delta && t.decayr0 == p.r0 &&
      t.singlep0 == p.p0 && t.singleL1 == p.L1 && t.singlefsimple == p.fsimple) [[likely]]
    return;
  startterms(s);
}

[[gnu::noinline]] void startterms(FModel& s) {
  SolutionTable& t = s.froots;
  const Params& p = s.p;
  if (t.decayset && (t.decaydelta != p.delta || t.decayr0 != p.r0)) t.decayset = false;
  if (!t.decayset) {
    t.decay.assign(2 * SolutionTable::kDecayOffset, std::numeric_limits<double>::quiet_NaN());
    t.decaydelta = p.delta;
    t.decayr0 = p.r0;
    t.decayset = true;
  }
  if (t.singleset && (t.singlep0 != p.p0 || t.singleL1 != p.L1 || t.singlefsimple != p.fsimple))
    t.singleset = false;
  if (!t.singleset && t.built) {
    t.single.resize(t.rows.size());
    for (size_t k = 0; k < t.rows.size(); ++k)
      t.single[k].assign(t.rows[k].size(), std::numeric_limits<double>::quiet_NaN());
    t.singlep0 = p.p0;
    t.singleL1 = p.L1;
    t.singlefsimple = p.fsimple;
    t.singleset = true;
  }
}

// delta * exp(-r / r0), the same double as written out.
double decayof(FModel& s, int r) {
  const Params& p = s.p;
  SolutionTable& t = s.froots;
  const int k = r + SolutionTable::kDecayOffset;
  if (k < 0 || k >= 2 * SolutionTable::kDecayOffset) return p.delta * std::exp(-r / p.r0);
  double& cell = t.decay[static_cast<size_t>(k)];
  if (std::isnan(cell)) cell = p.delta * std::exp(-r / p.r0);
  return cell;
}

// The term's denominator 1 + d^2 for a stem of a single segment (n pairs,
// loop l), as the full form works it out with no bulge; null where the
// cell is not a plain table cell (out of bounds, no table, tiny beta):
// the full form handles those with their messages.
const double* singleterm(FModel& s, int n, int l) {
  const Params& p = s.p;
  if (n < p.minhypo || n > kMaxStem || l < p.minloop || l > kMaxLoop) return nullptr;
  if (std::fabs(p.beta) < 1e-8) return nullptr;
  if (!s.froots.built) {
    buildtable(s);
    keptterms(s);
  }
  SolutionTable& t = s.froots;
  if (n < t.nlo || l < t.llo || !t.singleset) return nullptr;
  const size_t row = static_cast<size_t>(n - t.nlo), col = static_cast<size_t>(l - t.llo);
  double& kept = t.single[row][col];
  if (std::isnan(kept)) {
    const double pb = solution(s, n, l);
    double pv = pb;
    if (p.fsimple != 1) {
      const double S = 0;
      const double sn = std::sin(n * pb);
      pv = pb * (1 - S / (l * (sn * sn) + 2 * n));
    }
    const double d = (pv - p.p0) * p.L1;
    kept = 1 + d * d;
  }
  return &kept;
}

}  // namespace

double fvalue(FModel& s, const Macrostate& m, FTrace* trace) {
  const Params& p = s.p;
  const int ywin = s.win.ywin;
  double F = 0;
  keptterms(s);
  if (trace) trace->begin();
  for (const Microstate& ms : m.microstates) {
    if (trace) trace->microstate();
    const int nh = std::min(
        {m.hypohelices, static_cast<int>(ms.hypos.size()), kMaxHypo});
    const auto& hy = ms.hypos;
    double Fs = 0;
    int i = 0;
    while (i < nh) {
      const Hypohelix& h = hy[static_cast<size_t>(i)];
      // The hypohelix that gives the group's outer end, its loop and the
      // start of its stacking: h itself, or for a pseudoknot stem the first
      // later hypohelix that reaches beyond the knot's second stem.
      int head = i;
      if (h.link) {
        const int knotend = reach(s, h);
        head = -1;
        for (int k = i + 1; k < nh; ++k) {
          if (outer3(s, hy[static_cast<size_t>(k)]) > knotend) {
            head = k;
            break;
          }
        }
        if (head < 0) break;  // nothing beyond the knot: the rest adds nothing
      }
      Segment cur = segment(s, hy[static_cast<size_t>(head)]);
      const int e = cur.outer3;

      int r = ywin - e;
      if (p.fmode == 0) {
        // Only the bases outside the top-level hypohelices further 3' count.
        int E = e;
        for (int k = head + 1; k < nh; ++k) {
          const Hypohelix& hk = hy[static_cast<size_t>(k)];
          if (hk.start > E) {
            const int ek = reach(s, hk);
            r = r + 1 - (ek - hk.start);
            E = ek;
          }
        }
      }
      if (r < 0) {
        s.observer->warningline(
            strf("Internal error %u: negative distance %d\n", static_cast<unsigned>(p.seed), r));
      }

      // Stack the following hypohelices onto the stem while they continue it.
      // (lens[0, mseg) and gaps[1, mseg) are written before they are read.)
      int lens[kMaxHypo + 1];
      int gaps[kMaxHypo + 1];
      int n = h.len;
      lens[0] = h.len;
      int mseg = 1;
      i = head + 1;
      while (i < nh) {
        const Hypohelix& hk = hy[static_cast<size_t>(i)];
        if (hk.start > cur.outer3) break;  // the next group starts here
        const int ek = outer3(s, hk);
        const int gap5 = hk.start - cur.inner5 - 1;
        const int gap3 = cur.inner3 - ek - 1;
        if (hk.link || gap5 > p.maxbulge || gap3 > p.maxbulge ||
            gap5 + gap3 > p.maxinternal) {
          // Inside this stem without continuing it: pass over all of them.
          while (i < nh && hy[static_cast<size_t>(i)].start <= cur.outer3) ++i;
          break;
        }
        gaps[mseg] = gap5 + gap3;
        lens[mseg] = hk.len;
        ++mseg;
        n += hk.len;
        cur = segment(s, hk);
        ++i;
      }
      const int l = cur.inner3 - cur.inner5 - 1;

      if (mseg == 1 && trace == nullptr) {
        if (const double* q = singleterm(s, n, l)) {
          const double fk = decayof(s, r) / *q;
          if (p.fmode == 0) {
            if (fk > Fs) Fs = fk;
          } else {
            Fs = Fs + fk;
          }
          continue;
        }
      }
      const double pb = solution(s, n, l);
      double pv = pb;
      if (p.fsimple != 1) {
        double S = 0;
        int L = 0;
        for (int u = 1; u < mseg; ++u) {
          L += lens[u - 1];
          const double t = std::sin(L * pb);
          S += gaps[u] * (t * t);
        }
        const double sn = std::sin(n * pb);
        pv = pb * (1 - S / (l * (sn * sn) + 2 * n));
      }
      const double d = (pv - p.p0) * p.L1;
      const double fk = decayof(s, r) / (1 + d * d);
      if (trace) trace->term(fk, pv, pb, r);
      if (p.fmode == 0) {
        if (fk > Fs) Fs = fk;
      } else {
        Fs = Fs + fk;
      }
    }
    if (trace) trace->microend(Fs, ms.weight);
    F = F + ms.weight * Fs;
  }
  if (trace) trace->end(F);
  return F;
}

// ---- FCache ---------------------------------------------------------------

namespace {

constexpr size_t kFCacheSlots = 1 << 14;          // half of them used at most
constexpr size_t kFCacheBytes = size_t{1} << 20;  // of held blocks (a bound on the memory they keep)

std::vector<double> fparams(const Params& p) {
  return {p.p0, p.L1, p.delta, p.r0, p.beta, static_cast<double>(p.fmode),
          static_cast<double>(p.fsimple), static_cast<double>(p.minhypo),
          static_cast<double>(p.minloop), static_cast<double>(p.maxbulge),
          static_cast<double>(p.maxinternal)};
}

}  // namespace

size_t FCache::slot(const void* block, int ywin, int hypohelices) const {
  uint64_t h = reinterpret_cast<uintptr_t>(block);
  h ^= static_cast<uint64_t>(static_cast<uint32_t>(ywin)) << 32 ^
       static_cast<uint64_t>(static_cast<uint32_t>(hypohelices)) << 48;
  h *= 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h >> 40) & (slots_.size() - 1);
}

const double* FCache::find(const MicroList& list, int ywin, int hypohelices) const {
  const void* block = list.block();
  if (block == nullptr || used_ == 0) return nullptr;
  for (size_t i = slot(block, ywin, hypohelices);; i = (i + 1) & (slots_.size() - 1)) {
    const Entry& e = slots_[i];
    if (e.block == nullptr) return nullptr;
    if (e.block == block && e.ywin == ywin && e.hypohelices == hypohelices) return &e.F;
  }
}

void FCache::put(const MicroList& list, int ywin, int hypohelices, double F) {
  const void* block = list.block();
  if (block == nullptr) return;
  const size_t bytes = list.bytes();
  if (bytes > kFCacheBytes / 16) return;  // a large list: worked out again
  if (used_ + 1 > kFCacheSlots / 2 || bytes_ + bytes > kFCacheBytes) clear();
  if (slots_.empty()) slots_.resize(kFCacheSlots);
  size_t i = slot(block, ywin, hypohelices);
  while (slots_[i].block != nullptr) {
    if (slots_[i].block == block && slots_[i].ywin == ywin && slots_[i].hypohelices == hypohelices)
      return;
    i = (i + 1) & (slots_.size() - 1);
  }
  Entry& e = slots_[i];
  e.block = block;
  e.ywin = ywin;
  e.hypohelices = hypohelices;
  e.F = F;
  held_.push_back(list);
  filled_.push_back(i);
  used_ += 1;
  bytes_ += bytes;
}

void FCache::clear() {
  for (const size_t i : filled_) slots_[i].block = nullptr;
  filled_.clear();
  held_.clear();
  used_ = 0;
  bytes_ = 0;
}

void FCache::use(const Params& p) {
  std::vector<double> now = fparams(p);
  if (now != params_) {
    clear();
    params_ = std::move(now);
  }
}

}  // namespace tolvane

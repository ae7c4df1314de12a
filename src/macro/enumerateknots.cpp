// Microstate enumeration of a macrostate with pseudoknots: every hypohelix's
// two ends are stepped through their allowed ranges, and a configuration is
// kept only when the hypohelices outside the pseudoknots are maximal and
// every pseudoknot fits together and cannot grow.
#include <algorithm>
#include <array>

#include "macro/resolve.h"

namespace tolvane {

namespace {

// The checks of one configuration, over the work area's arms.
class Checker {
 public:
  Checker(ResolveWork& w, const Macrostate& m) : w_(w), m_(m), last_(m.nbrackets - 1) {}

  // 0 when candidate x and everything nested in it is maximal; 1 when x
  // could gain a pair at its outer end, -2 at its inner end; otherwise the
  // first non-zero result of a nested check (a pseudoknot's r as -r).
  int maxcheck(int x) {
    const Candidate& X = w_.cands[x];
    const int o = X.open, c = X.close;
    if (c <= o || c > last_) return -1;  // a malformed nesting is never accepted
    const auto& lo = w_.armlo;
    const auto& hi = w_.armhi;
    if (hi[o] < w_.himax[o] && w_.lomin[c] < lo[c] && hi[o] < lo[o + 1] - 1 && hi[c - 1] + 1 < lo[c]) {
      return -2;
    }
    int d = o + 1;
    while (d < c && opening(d)) {
      if (w_.cands[w_.cand[d]].open != d) return -1;
      int next;
      if (w_.knotmark[d] == 0) {
        const int r = maxcheck(w_.cand[d]);
        if (r != 0) return r;
        next = w_.cands[w_.cand[d]].close;
      } else {
        const int r = knotcheck(w_.cand[d]);
        if (r != 0) return -r;
        next = knotend(d);
      }
      if (next <= d) return -1;
      d = next + 1;
    }
    if (w_.lomin[o] < lo[o] && hi[c] < w_.himax[c] && (o == 0 || hi[o - 1] + 1 < lo[o]) &&
        (c == last_ || hi[c] < lo[c + 1] - 1)) {
      return 1;
    }
    return 0;
  }

  // For the first stem f of a pseudoknot: 0 when the pseudoknot is
  // acceptable, 1 when it is impossible, 2 when something in it could still
  // grow. Leaves its three loop sizes in the pseudoknot's slot.
  int knotcheck(int f) {
    const Candidate& F = w_.cands[f];
    const int k = -F.stem;
    if (k < 1 || k > kMaxKnots) return 1;
    KnotSlot& slot = w_.knottable[k];
    slot.u1 = slot.l1 = slot.u2 = slot.l2 = slot.u3 = slot.l3 = 0;
    if (slot.second < 0 || slot.second >= w_.ncands) return 1;
    const Candidate& S = w_.cands[slot.second];
    const int o1 = F.open, c1 = F.close, o2 = S.open, c2 = S.close;
    if (!(o1 < o2 && o2 < c1 && c1 < c2)) return 1;
    const auto& lo = w_.armlo;
    const auto& hi = w_.armhi;

    // The three loops: 5' arm of F to 5' arm of S, on to the 3' arm of F,
    // on to the 3' arm of S.
    const int from[3] = {o1, o2, c1};
    const int to[3] = {o2, c1, c2};
    int un[3] = {0, 0, 0}, ln[3] = {0, 0, 0}, bits[3] = {0, 0, 0};
    for (int n = 0; n < 3; ++n) {
      const int e = to[n];
      int d = from[n] + 1;
      while (d < e) {
        if (!opening(d)) return 1;  // a crossing other than this pseudoknot
        if (w_.cands[w_.cand[d]].open != d) return 1;
        const int gap = lo[d] - hi[d - 1] - 1;
        int next;
        if (w_.knotmark[d] == 0) {
          un[n] += gap;
          ln[n] += gap + 2;
          const int r = maxcheck(w_.cand[d]);
          if (r < 0) return -r;
          bits[n] |= r;
          next = w_.cands[w_.cand[d]].close;
        } else {
          if (knotcheck(w_.cand[d]) != 0) return 1;
          un[n] += gap;
          ln[n] += gap + 2;
          next = knotend(d);
        }
        if (next <= d) return 1;
        d = next + 1;
      }
      const int gap = lo[e] - hi[e - 1] - 1;
      un[n] += gap;
      ln[n] += gap;
    }
    slot.u1 = un[0];
    slot.l1 = ln[0];
    slot.u2 = un[1];
    slot.l2 = ln[1];
    slot.u3 = un[2];
    slot.l3 = ln[2];
    const int l1 = ln[0], l2 = ln[1], l3 = ln[2];

    const int nA = F.len, nB = S.len;
    if (nA > l2 + l3 + 2) return 1;
    if (nA < l2 + l3 + 2) {
      if (bits[2] != 0) return 2;
      if (w_.lomin[o1] < lo[o1] && (o1 == 0 || hi[o1 - 1] + 1 < lo[o1]) && hi[c1] < w_.himax[c1] &&
          hi[c1] < lo[c1 + 1] - 1) {
        return 2;  // F could grow outward
      }
    }
    if (nB > l1 + l2 + 2) return 1;
    if (nB < l1 + l2 + 2) {
      if (bits[0] != 0) return 2;
      if (hi[c2] < w_.himax[c2] && (c2 == last_ || hi[c2] < lo[c2 + 1] - 1) && w_.lomin[o2] < lo[o2] &&
          hi[o2 - 1] + 1 < lo[o2]) {
        return 2;  // S could grow outward
      }
    }
    if (nA < l2 + l3 + 2 && nB < l1 + l2 + 2) {
      if (bits[1] != 0) return 2;
      if (hi[o1] < w_.himax[o1] && hi[o1] < lo[o1 + 1] - 1 && w_.lomin[c1] < lo[c1] &&
          hi[c1 - 1] + 1 < lo[c1]) {
        return 2;  // F could grow inward
      }
      if (w_.lomin[c2] < lo[c2] && hi[c2 - 1] + 1 < lo[c2] && hi[o2] < w_.himax[o2] &&
          hi[o2] < lo[o2 + 1] - 1) {
        return 2;  // S could grow inward
      }
    }
    return 0;
  }

 private:
  bool opening(int d) const { return m_.brackets[d] < 0; }

  // The closing entry of the second stem of the pseudoknot that opens at d.
  int knotend(int d) const {
    const int k = -w_.knotmark[d];
    if (k < 1 || k > kMaxKnots) return -1;
    const int second = w_.knottable[k].second;
    if (second < 0 || second >= w_.ncands) return -1;
    return w_.cands[second].close;
  }

  ResolveWork& w_;
  const Macrostate& m_;
  int last_;  // the last bracket index
};

// Tests the configuration in armlo/armhi; on success the candidates hold
// its arms and knottable its loop sizes. `touched` is set once the
// candidates have been written (the two cheap tests passed).
//
// The arms of a hypohelix change only with its own place in the stepping
// order (its candidate index: the first hypohelix turns fastest). When the
// length or order test fails, `keep` is set to the largest k such that some
// failing test involves only hypohelices k and later: every configuration
// that differs from this one in the faster hypohelices 0..k-1 alone fails
// the same way, so the stepping may pass over them.
bool accept(MacroContext& s, const Macrostate& m, bool& touched, int& keep) {
  ResolveWork& w = s.work;
  const int n = m.nbrackets;
  bool fails = false;
  for (int e = 0; e < n; ++e) {
    if (w.armhi[e] - w.armlo[e] + 1 < s.p.minhypo) {
      fails = true;
      keep = std::max(keep, w.cand[e]);
    }
  }
  for (int e = 1; e < n; ++e) {
    if (w.armhi[e - 1] >= w.armlo[e]) {
      fails = true;
      keep = std::max(keep, std::min(w.cand[e - 1], w.cand[e]));
    }
  }
  if (fails) return false;
  touched = true;
  for (int e = 0; e < n; ++e) {
    Candidate& x = w.cands[w.cand[e]];
    if (m.brackets[e] < 0) {
      x.i1 = w.armlo[e];
      x.i2 = w.armhi[e];
      x.len = x.i2 - x.i1 + 1;
    } else {
      x.j2 = w.armlo[e];
      x.j1 = w.armhi[e];
    }
  }
  Checker check(w, m);
  for (int k = 0; k < w.ncands; ++k) {
    const int stem = w.cands[k].stem;
    if (stem < 0) {
      if (check.knotcheck(k) != 0) return false;
    } else if (stem == 0) {
      if (check.maxcheck(k) != 0) return false;
    }
  }
  return true;
}

// The configurations in the stepping order, trying each one that the cheap
// tests pass (the reference for the pruned search below, and its fallback).
int stepall(MacroContext& s, Macrostate& m) {
  ResolveWork& w = s.work;
  const int n = m.nbrackets;

  // The candidates and pseudoknot slots as resolve left them, restored
  // before every configuration.
  const std::array<Candidate, kMaxHypo> savedcands = w.cands;
  const std::array<KnotSlot, kMaxKnots + 1> savedknots = w.knottable;
  const int knots = m.pseudoknots < kMaxKnots ? m.pseudoknots : kMaxKnots;
  auto restore = [&] {
    w.cands = savedcands;
    for (int k = 1; k <= knots; ++k) w.knottable[k] = savedknots[k];
  };

  // Every hypohelix starts at its largest extent.
  for (int e = 0; e < n; ++e) {
    w.armhi[e] = w.himax[e];
    w.armlo[e] = w.lomin[e];
  }

  while (true) {
    // Most configurations fail the length or order test before anything is
    // written; only the others need the saved state back.
    bool touched = false;
    int keep = 0;
    if (accept(s, m, touched, keep)) {
      const int r = addmicro(s, m);
      if (r < 0) return r;
    }

    // Next configuration: the first hypohelix turns fastest; for each outer
    // end its inner end runs from himax down, one step past HH pairs. The
    // hypohelices before `keep` cannot rescue this configuration: they go
    // back to their largest extent, as if they had run through all their
    // steps, and the stepping carries on at hypohelix `keep`.
    bool advanced = false;
    for (int o = 0; o < n && !advanced; ++o) {
      if (m.brackets[o] >= 0) continue;
      const int c = w.cands[w.cand[o]].close;
      if (w.cand[o] < keep) {
        w.armlo[o] = w.lomin[o];
        w.armhi[o] = w.himax[o];
        w.armlo[c] = w.lomin[c];
        w.armhi[c] = w.himax[c];
        continue;
      }
      if (w.armhi[o] > w.himin[o] && w.armhi[o] - w.armlo[o] + 1 >= s.p.minhypo) {
        --w.armhi[o];
        ++w.armlo[c];
        advanced = true;
      } else if (w.armlo[o] < w.lomax[o]) {
        ++w.armlo[o];
        --w.armhi[c];
        w.armhi[o] = w.himax[o];
        w.armlo[c] = w.lomin[c];
        advanced = true;
      } else {
        w.armlo[o] = w.lomin[o];
        w.armhi[o] = w.himax[o];
        w.armlo[c] = w.lomin[c];
        w.armhi[c] = w.himax[c];
      }
    }
    if (!advanced) break;
    if (touched) restore();
  }
  return 0;
}

// The same configurations in the same order, as a depth-first search over
// the hypohelices from the slowest (the last) to the fastest (the first),
// each through its own steps: the order of the stepping, which is that of
// numbers whose last hypohelix is the most significant digit. A branch is
// passed over when every configuration below it is certain to fail
// accept(); these tests decide on the hypohelices fixed so far alone:
// - an arm shorter than HH, or an arm that does not lie after the one
//   before it (accept's cheap tests);
// - a hypohelix outside the pseudoknots that has room to gain a pair at its
//   inner or its outer end: accept asks maxcheck of every such hypohelix,
//   and maxcheck fails it on that room before anything else.
// The configurations that are left go through accept() and addmicro as the
// stepping takes them.
class KnotSearch {
 public:
  KnotSearch(MacroContext& s, Macrostate& m)
      : s_(s),
        w_(s.work),
        m_(m),
        n_(m.nbrackets),
        HH_(s.p.minhypo),
        savedcands_(s.work.cands),
        savedknots_(s.work.knottable),
        knots_(m.pseudoknots < kMaxKnots ? m.pseudoknots : kMaxKnots) {}

  int run() {
    const int K = w_.ncands;
    for (int k = 0; k <= K; ++k) {
      nroom_[k] = 0;
      norder_[k] = 0;
    }
    // The level of a test: the smallest candidate it reads, the last of its
    // candidates the search fixes.
    for (int e = 1; e < n_; ++e) {
      const int a = w_.cand[e - 1], b = w_.cand[e];
      const int level = a < b ? a : b;
      order_[level][norder_[level]++] = e;
    }
    for (int k = 0; k < K; ++k) {
      const Candidate& x = w_.cands[k];
      if (x.stem != 0 || x.close <= x.open || x.close >= n_) continue;
      int level = k;
      for (int e : {x.open - 1, x.open + 1, x.close - 1, x.close + 1})
        if (e >= 0 && e < n_ && w_.cand[e] < level) level = w_.cand[e];
      room_[level][nroom_[level]++] = k;
    }
    // Every hypohelix starts at its largest extent.
    for (int e = 0; e < n_; ++e) {
      w_.armhi[e] = w_.himax[e];
      w_.armlo[e] = w_.lomin[e];
    }
    return search(K - 1);
  }

 private:
  int search(int k) {
    const Candidate& x = w_.cands[k];
    const int o = x.open, c = x.close;
    // The steps of hypohelix k, as the stepping takes them.
    for (int lo = w_.lomin[o];; ++lo) {
      for (int hi = w_.himax[o];; --hi) {
        w_.armlo[o] = lo;
        w_.armhi[o] = hi;
        w_.armlo[c] = w_.lomin[c] + (w_.himax[o] - hi);
        w_.armhi[c] = w_.himax[c] - (lo - w_.lomin[o]);
        if (admissible(k)) {
          const int r = k > 0 ? search(k - 1) : leaf();
          if (r < 0) return r;
        }
        if (!(hi > w_.himin[o] && hi - lo + 1 >= HH_)) break;
      }
      if (!(lo < w_.lomax[o])) break;
    }
    // Back to the largest extent, as the stepping leaves a carried digit.
    w_.armlo[o] = w_.lomin[o];
    w_.armhi[o] = w_.himax[o];
    w_.armlo[c] = w_.lomin[c];
    w_.armhi[c] = w_.himax[c];
    return 0;
  }

  // The configuration in armlo / armhi through accept() and addmicro, with
  // the saved state back first if the last one wrote it.
  int leaf() {
    if (touched_) {
      w_.cands = savedcands_;
      for (int k = 1; k <= knots_; ++k) w_.knottable[k] = savedknots_[k];
    }
    touched_ = false;
    int keep = 0;
    if (!accept(s_, m_, touched_, keep)) return 0;
    return addmicro(s_, m_);
  }

  // The tests that hypohelix k settles, with k .. the last fixed.
  bool admissible(int k) const {
    const auto& lo = w_.armlo;
    const auto& hi = w_.armhi;
    const Candidate& x = w_.cands[k];
    if (hi[x.open] - lo[x.open] + 1 < HH_ || hi[x.close] - lo[x.close] + 1 < HH_) return false;
    for (int i = 0; i < norder_[k]; ++i) {
      const int e = order_[k][i];
      if (hi[e - 1] >= lo[e]) return false;
    }
    for (int i = 0; i < nroom_[k]; ++i) {
      const Candidate& y = w_.cands[room_[k][i]];
      const int o = y.open, c = y.close;
      if (hi[o] < w_.himax[o] && w_.lomin[c] < lo[c] && hi[o] < lo[o + 1] - 1 &&
          hi[c - 1] + 1 < lo[c])
        return false;  // room inside
      if (w_.lomin[o] < lo[o] && hi[c] < w_.himax[c] && (o == 0 || hi[o - 1] + 1 < lo[o]) &&
          (c == n_ - 1 || hi[c] < lo[c + 1] - 1))
        return false;  // room outside
    }
    return true;
  }

  MacroContext& s_;
  ResolveWork& w_;
  Macrostate& m_;
  const int n_, HH_;
  const std::array<Candidate, kMaxHypo> savedcands_;
  const std::array<KnotSlot, kMaxKnots + 1> savedknots_;
  const int knots_;
  bool touched_ = false;
  // Per level (candidate index): the order tests (by entry) and the room
  // tests (by candidate) it settles.
  int order_[kMaxHypo + 1][kMaxBrackets];
  int norder_[kMaxHypo + 1];
  int room_[kMaxHypo + 1][kMaxHypo];
  int nroom_[kMaxHypo + 1];
};

}  // namespace

int enumerateknots(MacroContext& s, Macrostate& m) {
  ResolveWork& w = s.work;
  const int n = m.nbrackets;
  if (n < 2 || n > kMaxBrackets || w.ncands < 1 || w.ncands > kMaxHypo) return 0;
  KnotSearch search(s, m);
  const int r = search.run();
  gathermicro(s, m);
  return r;
}

int enumerateknotsfull(MacroContext& s, Macrostate& m) {
  ResolveWork& w = s.work;
  const int n = m.nbrackets;
  if (n < 2 || n > kMaxBrackets || w.ncands < 1 || w.ncands > kMaxHypo) return 0;
  const int r = stepall(s, m);
  gathermicro(s, m);
  return r;
}

}  // namespace tolvane

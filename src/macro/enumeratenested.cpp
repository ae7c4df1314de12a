// Microstate enumeration of a macrostate without pseudoknots: every way of
// splitting each contested stretch between two neighbouring arms, the other
// arm ends completed from the bounds, every hypohelix grown while it has
// room, and each surviving configuration recorded through addmicro.
//
// Sections: arms of an entry; feasibility; applying the splits; completing
// the arm ends; growing; the odometer over the splits.
#include <array>

#include "macro/resolve.h"

namespace tolvane {

namespace {

// One enumeration over the work area of a macrostate.
class Nested {
 public:
  Nested(MacroContext& s, Macrostate& m)
      : s_(s),
        w_(s.work),
        m_(m),
        nb_(m.nbrackets),
        HH_(s.p.HH),
        xwin_(s.win.xwin),
        ywin_(s.win.ywin) {}

  // 0 normally, kEnumMiss when a gap is infeasible, or a negative error.
  int run() {
    // Feasibility and contested gaps.
    int gaps[kMaxBrackets];  // the contested gaps, ascending
    int ng = 0;
    for (int P = 0; P + 1 < nb_; ++P) {
      const auto p = static_cast<size_t>(P);
      if (w_.himin[p] >= w_.lomax[p + 1]) return kEnumMiss;
      if (w_.himax[p] >= w_.lomin[p + 1]) {
        w_.range[p] = w_.himax[p] - w_.lomin[p + 1] + 2;
        gaps[ng++] = P;
      }
    }
    for (int k = 0; k < w_.ncands; ++k) {
      const Candidate& x = w_.cands[static_cast<size_t>(k)];
      saved_[k] = Ends{x.i1, x.i2, x.j2, x.j1, x.len};
    }

    // The odometer: the lowest contested gap turns fastest; the combination
    // with every split 0 is never visited (with no contested gap there is
    // exactly one combination, without splits).
    for (int g = 0; g < ng; ++g) w_.split[static_cast<size_t>(gaps[g])] = 0;
    for (;;) {
      if (ng > 0) {
        int g = 0;
        for (; g < ng; ++g) {
          auto& sp = w_.split[static_cast<size_t>(gaps[g])];
          if (++sp <= w_.range[static_cast<size_t>(gaps[g])]) break;
          sp = 0;
        }
        if (g == ng) break;
      }
      const int r = combination();
      if (r < 0) return r;
      if (ng == 0) break;
    }
    return 0;
  }

 private:
  Candidate& cand(int e) { return w_.cands[static_cast<size_t>(w_.cand[static_cast<size_t>(e)])]; }
  bool opening(int e) const { return m_.brackets[static_cast<size_t>(e)] < 0; }
  static int partner(const Candidate& x, int p) { return x.b + x.c - p; }

  // The arm at entry e ends at most z / starts at least z; false for an
  // entry outside the list.
  bool endsatmost(int e, int z) {
    if (e < 0 || e >= nb_) return false;
    const Candidate& x = cand(e);
    return (opening(e) ? x.i2 : x.j1) <= z;
  }
  bool startsatleast(int e, int z) {
    if (e < 0 || e >= nb_) return false;
    const Candidate& x = cand(e);
    return (opening(e) ? x.i1 : x.j2) >= z;
  }

  static void growout(Candidate& x) {
    x.i1 -= 1;
    x.j1 += 1;
    x.len += 1;
  }
  static void growin(Candidate& x) {
    x.i2 += 1;
    x.j2 -= 1;
    x.len += 1;
  }

  // One combination of splits: returns 0 (recorded or rejected) or a
  // negative error.
  int combination() {
    for (int k = 0; k < w_.ncands; ++k) {
      Candidate& x = w_.cands[static_cast<size_t>(k)];
      const Ends& e = saved_[k];
      x.i1 = e.i1;
      x.i2 = e.i2;
      x.j2 = e.j2;
      x.j1 = e.j1;
      x.len = e.len;
    }
    const int r = applysplits();
    if (r != 0) return r < 0 ? r : 0;
    if (!complete()) return 0;
    if (!grow()) return 0;
    return addmicro(s_, m_);
  }

  // Fixes the boundary of every split gap. Returns 0, 1 (rejected) or -3.
  int applysplits() {
    for (int P = 0; P + 1 < nb_; ++P) {
      const int sp = w_.split[static_cast<size_t>(P)];
      if (sp <= 0) continue;
      const int x = w_.himax[static_cast<size_t>(P)] - sp + 1;
      Candidate& X = cand(P);
      Candidate& Y = cand(P + 1);
      const bool uo = opening(P), vo = opening(P + 1);
      if (uo && vo) {
        X.i2 = x;
        X.j2 = partner(X, x);
        Y.i1 = x + 1;
        Y.j1 = partner(Y, x + 1);
      } else if (uo) {
        return kBadNesting;
      } else {
        if (X.j1 != 0 && X.j1 != x) return 1;
        if (X.j1 == 0) {
          X.j1 = x;
          X.i1 = partner(X, x);
        }
        if (!vo) {
          if (Y.j2 != 0 && Y.j2 != x + 1) return 1;
          if (Y.j2 == 0) {
            Y.j2 = x + 1;
            Y.i2 = partner(Y, x + 1);
          }
        } else {
          Y.i1 = x + 1;
          Y.j1 = partner(Y, x + 1);
        }
      }
    }
    return 0;
  }

  // Completes every arm end that the splits left open; false when a
  // hypohelix comes out too short or outside its limits.
  bool complete() {
    for (int k = 0; k < w_.ncands; ++k) {
      Candidate& x = w_.cands[static_cast<size_t>(k)];
      if (x.i1 == 0 && x.j1 != 0) x.i1 = partner(x, x.j1);
      if (x.i2 == 0 && x.j2 != 0) x.i2 = partner(x, x.j2);
      if (x.j2 == 0 && x.i2 != 0) x.j2 = partner(x, x.i2);
      if (x.j1 == 0 && x.i1 != 0) x.j1 = partner(x, x.i1);
      const auto o = static_cast<size_t>(x.open), c = static_cast<size_t>(x.close);
      if (x.i1 == 0 && x.j1 == 0) {
        const int a = x.b - w_.lomin[o], d = w_.himax[c] - x.c;
        const int e = a < d ? a : d;
        x.i1 = x.b - e;
        x.j1 = x.c + e;
      }
      if (x.i2 == 0 && x.j2 == 0) {
        const int a = x.b - w_.himax[o], d = w_.lomin[c] - x.c;
        const int e = a > d ? a : d;
        x.i2 = x.b - e;
        x.j2 = x.c + e;
      }
      x.len = x.i2 - x.i1 + 1;
      if (!(x.len >= HH_ && x.i1 >= x.lo && x.i2 <= x.b && x.j2 >= x.c && x.j1 <= x.hi))
        return false;
    }
    return true;
  }

  // Growth passes until one changes nothing; false when the configuration
  // leaves the window or two arms overlap.
  bool grow() {
    const int last = nb_ - 1;
    for (;;) {
      bool changed = false;
      Candidate& R0 = cand(0);
      Candidate& RL = cand(last);
      if (R0.i1 < R0.lo || R0.i1 < xwin_ || RL.j1 > RL.hi || RL.j1 > ywin_) return false;
      if (R0.i1 > R0.lo && R0.i1 > xwin_ && R0.j1 < R0.hi &&
          ((R0.close == last && R0.j1 < ywin_) || startsatleast(R0.close + 1, R0.j1 + 2))) {
        growout(R0);
        changed = true;
      }
      if (RL.j1 < RL.hi && RL.j1 < ywin_ && RL.i1 > RL.lo &&
          ((RL.open == 0 && RL.i1 > xwin_) || endsatmost(RL.open - 1, RL.i1 - 2))) {
        growout(RL);
        changed = true;
      }
      for (int P = 0; P < last; ++P) {
        Candidate& X = cand(P);
        Candidate& Y = cand(P + 1);
        const bool uo = opening(P), vo = opening(P + 1);
        if (uo && vo) {  // Y inside X
          if (X.i2 >= Y.i1) return false;
          if (X.i2 < Y.i1 - 1) {
            if (X.i2 < X.b && X.j2 > X.c && endsatmost(X.close - 1, X.j2 - 2)) {
              growin(X);
              changed = true;
            } else if (Y.i1 > Y.lo && Y.j1 < Y.hi && startsatleast(Y.close + 1, Y.j1 + 2)) {
              growout(Y);
              changed = true;
            }
          }
        } else if (!uo && !vo) {  // X inside Y
          if (X.j1 >= Y.j2) return false;
          if (X.j1 < Y.j2 - 1) {
            if (Y.j2 > Y.c && Y.i2 < Y.b && startsatleast(Y.open + 1, Y.i2 + 2)) {
              growin(Y);
              changed = true;
            } else if (X.j1 < X.hi && X.i1 > X.lo && endsatmost(X.open - 1, X.i1 - 2)) {
              growout(X);
              changed = true;
            }
          }
        } else if (!uo) {  // X before Y
          if (X.j1 >= Y.i1) return false;
          if (X.j1 < Y.i1 - 1) {
            if (X.j1 < X.hi && X.i1 > X.lo) {
              if (endsatmost(X.open - 1, X.i1 - 2)) {
                growout(X);
                changed = true;
              }
            } else if (Y.i1 > Y.lo && Y.j1 < Y.hi && startsatleast(Y.close + 1, Y.j1 + 2)) {
              growout(Y);
              changed = true;
            }
          }
        } else {  // the hairpin of X
          if (X.i2 >= Y.j2) return false;
          if (X.i2 < X.b && X.j2 > X.c) {
            growin(X);
            changed = true;
          }
          if (X.i1 > X.lo && X.j1 < X.hi && 0 < P && P + 1 < last && endsatmost(P - 1, X.i1 - 2) &&
              startsatleast(P + 2, X.j1 + 2)) {
            growout(X);
            changed = true;
          }
        }
      }
      if (!changed) return true;
    }
  }

  MacroContext& s_;
  ResolveWork& w_;
  Macrostate& m_;
  const int nb_, HH_, xwin_, ywin_;
  // The saved copy of the candidates: only their arm ends and lengths
  // change during a combination.
  struct Ends {
    int i1, i2, j2, j1, len;
  };
  Ends saved_[kMaxHypo];
};

}  // namespace

int enumeratenested(MacroContext& s, Macrostate& m) {
  Nested e(s, m);
  return e.run();
}

}  // namespace tolvane

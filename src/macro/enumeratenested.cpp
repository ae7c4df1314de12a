// Microstate enumeration of a macrostate without pseudoknots: every way of
// splitting each contested stretch between two neighbouring arms, the other
// arm ends completed from the bounds, every hypohelix grown while it has
// room, and each surviving configuration recorded through addmicro.
//
// Sections: feasibility and the order of the combinations (the odometer,
// and the branch and bound that passes over the combinations certain to be
// rejected); arms of an entry; applying the splits; completing the arm
// ends; growing.
#include <array>

#include "macro/resolve.h"

namespace tolvane {

namespace {

// The saved copy of the candidates: only their arm ends and lengths change
// during a combination.
struct Ends {
  int i1, i2, j2, j1, len;
};

// One enumeration over the work area of a macrostate.
class Nested {
 public:
  Nested(MacroContext& s, Macrostate& m)
      : s_(s),
        w_(s.work),
        m_(m),
        nb_(m.nbrackets),
        HH_(s.p.minhypo),
        xwin_(s.win.xwin),
        ywin_(s.win.ywin) {}

  // 0 normally, kEnumMiss when a gap is infeasible, or a negative error.
  // `prune`: pass over the combinations that are certain to be rejected
  // (false: try every one, the reference for the pruned search).
  int run(bool prune) {
    // Feasibility and contested gaps.
    int ng = 0;
    for (int P = 0; P + 1 < nb_; ++P) {
      const auto p = static_cast<size_t>(P);
      if (w_.himin[p] >= w_.lomax[p + 1]) return kEnumMiss;
      if (w_.himax[p] >= w_.lomin[p + 1]) {
        w_.range[p] = w_.himax[p] - w_.lomin[p + 1] + 2;
        gaps_[ng++] = P;
      }
    }
    ng_ = ng;
    for (int k = 0; k < w_.ncands; ++k) {
      const Candidate& x = w_.cands[static_cast<size_t>(k)];
      saved_[k] = Ends{x.i1, x.i2, x.j2, x.j1, x.len};
    }
    for (int g = 0; g < ng; ++g) w_.split[static_cast<size_t>(gaps_[g])] = 0;
    if (ng == 0) return combination();  // exactly one combination, without splits

    if (!prune) return odometer();
    // A split at a hairpin gap is an error when the odometer reaches it;
    // such a list keeps the plain odometer, which meets it where it always
    // has.
    for (int g = 0; g < ng; ++g)
      if (opening(gaps_[g]) && !opening(gaps_[g] + 1)) return odometer();

    // Branch and bound in the odometer's own order. Every combination is a
    // number whose highest contested gap is the most significant digit and
    // whose lowest turns fastest, so the odometer visits them in ascending
    // order; a depth-first search that fixes the gaps from the highest down,
    // each through 0 .. range, visits them in the same order. A hypohelix's
    // arm ends after the splits and their completion depend only on the
    // splits of the (at most four) gaps next to its two entries: once the
    // lowest of those is fixed, its ends are known. A branch is passed over
    // when every combination below it is certain to be rejected:
    // - applying the splits to one hypohelix, or completing its ends,
    //   rejects it;
    // - two neighbouring arms overlap once both are settled, or the first
    //   arm starts before the window or the last ends after it: growing
    //   only lengthens arms, so the growth passes reject such a start.
    // The combinations that are left are tried in full, as the odometer
    // tries them, so the same configurations reach addmicro in the same
    // order.
    for (int level = 0; level <= ng; ++level) {
      nsettle_[level] = 0;
      npairs_[level] = 0;
    }
    for (int k = 0; k < w_.ncands; ++k) trial_[k] = w_.cands[static_cast<size_t>(k)];
    for (int k = 0; k < w_.ncands; ++k) {
      const Candidate& x = w_.cands[static_cast<size_t>(k)];
      int lowest = ng;  // the digit at which candidate k is settled (ng: before any)
      for (int P : {x.open - 1, x.open, x.close - 1, x.close}) {
        if (P < 0 || P + 1 >= nb_ || w_.range[static_cast<size_t>(P)] == 0) continue;
        for (int g = 0; g < ng; ++g)
          if (gaps_[g] == P && g < lowest) lowest = g;
      }
      settled_[k] = lowest;
      settle_[lowest][nsettle_[lowest]++] = k;
    }
    for (int P = 0; P + 1 < nb_; ++P) {
      const int a = settled_[w_.cand[static_cast<size_t>(P)]];
      const int b = settled_[w_.cand[static_cast<size_t>(P + 1)]];
      const int level = a < b ? a : b;
      pairs_[level][npairs_[level]++] = P;
    }
    if (!admissible(ng)) return finish(0);  // every combination is rejected
    return finish(search(ng - 1));
  }

 private:
  // The plain odometer over every combination but the one with all splits 0.
  int odometer() {
    for (;;) {
      int g = 0;
      for (; g < ng_; ++g) {
        auto& sp = w_.split[static_cast<size_t>(gaps_[g])];
        if (++sp <= w_.range[static_cast<size_t>(gaps_[g])]) break;
        sp = 0;
      }
      if (g == ng_) break;
      const int r = combination();
      if (r < 0) return r;
    }
    return 0;
  }

  // The digits below `level` run through every value; returns 0 or the
  // error of a combination.
  int search(int level) {
    const int P = gaps_[level];
    auto& sp = w_.split[static_cast<size_t>(P)];
    const int range = w_.range[static_cast<size_t>(P)];
    int only[3];
    const int nonly = onlyvalues(level, only);
    const int count = nonly < 0 ? range + 1 : nonly;
    for (int i = 0; i < count; ++i) {
      const int v = nonly < 0 ? i : only[i];
      sp = v;
      if (!admissible(level)) continue;
      int r = 0;
      if (level > 0) {
        r = search(level - 1);
      } else if (anysplit()) {  // the odometer never visits all splits 0
        r = settledcombination();
      }
      if (r < 0) return r;
    }
    sp = 0;
    return 0;
  }

  // The only values the digit at `level` can take without a rejection,
  // ascending, or -1 when it can take any. An arm end set by the split of
  // this gap and checked by the split of a higher gap (the outer end of the
  // arm after it, checked at its closing entry; or, for two opening
  // entries, the inner end of the first, checked before its closing entry)
  // must agree with the higher split: the split at this gap moves that end
  // by one per step, so besides 0 (leaving the end to the higher gap) only
  // the split that lands on the checked value, and the one that lands on
  // 0 (which the check takes for unset), pass.
  int onlyvalues(int level, int* only) const {
    const int P = gaps_[level];
    const int range = w_.range[static_cast<size_t>(P)];
    const int x0 = w_.himax[static_cast<size_t>(P)] + 1;  // boundary x = x0 - v
    for (int role = 0; role < 2; ++role) {
      // role 0: the outer end of Y = cand(P+1), opened at P+1, checked at
      // its closing entry; role 1: the inner end of X = cand(P) with P and
      // P+1 opening, checked at the gap before its closing entry.
      const Candidate& x = w_.cands[static_cast<size_t>(w_.cand[static_cast<size_t>(P + (role == 0 ? 1 : 0))])];
      int check = -1, shift = 0;
      if (role == 0) {
        if (!opening(P + 1)) continue;
        check = x.close;  // the end is x.j1 = partner(x0 - v + 1), checked against that gap's x
        shift = 1;
      } else {
        if (!(opening(P) && opening(P + 1))) continue;
        check = x.close - 1;  // the end is x.j2 = partner(x0 - v), checked against x + 1
        shift = 0;
        if (check <= P || opening(check)) continue;
      }
      if (check < 0 || check + 1 >= nb_) continue;
      const int hs = w_.split[static_cast<size_t>(check)];
      if (hs <= 0) continue;  // the higher gap leaves the end alone
      const int want = w_.himax[static_cast<size_t>(check)] - hs + 1 + (role == 0 ? 0 : 1);
      // The end as the split at this gap sets it: b + c - (x0 - v + shift).
      const int base = x.b + x.c - x0 - shift;  // end = base + v
      int n = 0;
      only[n++] = 0;
      const int v1 = want - base, v2 = 0 - base;  // lands on the checked value / on 0
      const int lo = v1 < v2 ? v1 : v2, hi = v1 < v2 ? v2 : v1;
      if (lo >= 1 && lo <= range) only[n++] = lo;
      if (hi != lo && hi >= 1 && hi <= range) only[n++] = hi;
      return n;
    }
    return -1;
  }

  bool anysplit() const {
    for (int g = 0; g < ng_; ++g)
      if (w_.split[static_cast<size_t>(gaps_[g])] > 0) return true;
    return false;
  }

  // The odometer ends with every contested split back at 0.
  int finish(int r) {
    if (r >= 0)
      for (int g = 0; g < ng_; ++g) w_.split[static_cast<size_t>(gaps_[g])] = 0;
    return r;
  }

  // Whether the candidates that the digit at `level` settles survive the
  // splits of the gaps next to their entries and the completion of their
  // ends, and the arms settled with them do not overlap their neighbours
  // or leave the window. Worked out on copies (trial_): the splits touch a
  // candidate only through those gaps (in ascending order, as applysplits
  // goes), and completing one candidate reads nothing of the others.
  bool admissible(int level) {
    for (int n = 0; n < nsettle_[level]; ++n) {
      const int k = settle_[level][n];
      Candidate& x = trial_[k];  // its other fields copied once, in run()
      restore(x, saved_[k]);
      const int lo = x.open - 1 < 0 ? 0 : x.open - 1;
      const int hi = x.close < nb_ - 1 ? x.close : nb_ - 2;
      for (int P = lo; P <= hi; ++P) {
        const int sp = w_.split[static_cast<size_t>(P)];
        if (sp <= 0) continue;
        const int at = w_.himax[static_cast<size_t>(P)] - sp + 1;
        if (w_.cand[static_cast<size_t>(P)] == k && !splitfirst(P, at, x)) return false;
        if (w_.cand[static_cast<size_t>(P + 1)] == k && !splitsecond(P, at, x)) return false;
      }
      if (!completeone(x)) return false;
      if (x.open == 0 && x.i1 < xwin_) return false;
      if (x.close == nb_ - 1 && x.j1 > ywin_) return false;
    }
    for (int n = 0; n < npairs_[level]; ++n) {
      const int P = pairs_[level][n];
      const Candidate& X = trial_[w_.cand[static_cast<size_t>(P)]];
      const Candidate& Y = trial_[w_.cand[static_cast<size_t>(P + 1)]];
      const int last = opening(P) ? X.i2 : X.j1;
      const int first = opening(P + 1) ? Y.i1 : Y.j2;
      if (last >= first) return false;
    }
    return true;
  }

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

  static void restore(Candidate& x, const Ends& e) {
    x.i1 = e.i1;
    x.i2 = e.i2;
    x.j2 = e.j2;
    x.j1 = e.j1;
    x.len = e.len;
  }

  // One combination of splits: returns 0 (recorded or rejected) or a
  // negative error.
  int combination() {
    for (int k = 0; k < w_.ncands; ++k) restore(w_.cands[static_cast<size_t>(k)], saved_[k]);
    const int r = applysplits();
    if (r != 0) return r < 0 ? r : 0;
    if (!complete()) return 0;
    if (!grow()) return 0;
    return addmicro(s_, m_);
  }

  // The combination the search has just admitted: every candidate's ends
  // after the splits and their completion are in trial_ (each worked out
  // from the splits of the gaps next to its entries, in the order
  // applysplits takes them, which is all that changes a candidate there),
  // and none of them was rejected; what is left is to grow them.
  int settledcombination() {
    for (int k = 0; k < w_.ncands; ++k) {
      Candidate& x = w_.cands[static_cast<size_t>(k)];
      const Candidate& t = trial_[k];
      x.i1 = t.i1;
      x.i2 = t.i2;
      x.j2 = t.j2;
      x.j1 = t.j1;
      x.len = t.len;
    }
    if (!grow()) return 0;
    return addmicro(s_, m_);
  }

  // The effect of split boundary x at gap P on the arm at entry P (X) and
  // on the arm at entry P+1 (Y); false when it rejects the combination. Not
  // for a hairpin gap.
  bool splitfirst(int P, int x, Candidate& X) {
    if (opening(P)) {  // both opening: Y inside X
      X.i2 = x;
      X.j2 = partner(X, x);
      return true;
    }
    if (X.j1 != 0 && X.j1 != x) return false;
    if (X.j1 == 0) {
      X.j1 = x;
      X.i1 = partner(X, x);
    }
    return true;
  }
  bool splitsecond(int P, int x, Candidate& Y) {
    if (opening(P + 1)) {  // Y opens after X: its outer end
      Y.i1 = x + 1;
      Y.j1 = partner(Y, x + 1);
      return true;
    }
    if (Y.j2 != 0 && Y.j2 != x + 1) return false;  // both closing: X inside Y
    if (Y.j2 == 0) {
      Y.j2 = x + 1;
      Y.i2 = partner(Y, x + 1);
    }
    return true;
  }

  // Fixes the boundary of every split gap. Returns 0, 1 (rejected) or -3.
  int applysplits() {
    for (int P = 0; P + 1 < nb_; ++P) {
      const int sp = w_.split[static_cast<size_t>(P)];
      if (sp <= 0) continue;
      if (opening(P) && !opening(P + 1)) return kBadNesting;
      const int x = w_.himax[static_cast<size_t>(P)] - sp + 1;
      if (!splitfirst(P, x, cand(P))) return 1;
      if (!splitsecond(P, x, cand(P + 1))) return 1;
    }
    return 0;
  }

  // Completes every arm end that the splits left open; false when a
  // hypohelix comes out too short or outside its limits.
  bool complete() {
    for (int k = 0; k < w_.ncands; ++k)
      if (!completeone(w_.cands[static_cast<size_t>(k)])) return false;
    return true;
  }

  bool completeone(Candidate& x) const {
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
    return x.len >= HH_ && x.i1 >= x.lo && x.i2 <= x.b && x.j2 >= x.c && x.j1 <= x.hi;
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
  int gaps_[kMaxBrackets];  // the contested gaps, ascending
  int ng_ = 0;
  // Per candidate the digit that settles its ends (ng_: before any digit);
  // per digit the candidates it settles and the gaps whose two arms are
  // then both settled; the settled ends of every candidate.
  // (Filled before use: the enumeration of a small macrostate should not
  // pay for clearing them.)
  int settled_[kMaxHypo];
  int settle_[kMaxBrackets + 1][kMaxHypo];
  int nsettle_[kMaxBrackets + 1];
  int pairs_[kMaxBrackets + 1][kMaxBrackets];
  int npairs_[kMaxBrackets + 1];
  Candidate trial_[kMaxHypo];
  Ends saved_[kMaxHypo];
};

}  // namespace

int enumeratenested(MacroContext& s, Macrostate& m) {
  Nested e(s, m);
  const int r = e.run(true);
  gathermicro(s, m);
  return r;
}

int enumeratenestedfull(MacroContext& s, Macrostate& m) {
  Nested e(s, m);
  const int r = e.run(false);
  gathermicro(s, m);
  return r;
}

}  // namespace tolvane

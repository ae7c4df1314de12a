// The neighbourhood of a macrostate: the minus candidates (one hypohelix
// removed) and the plus candidates (one window helix placed as a hairpin
// between two entries or enclosing a run of entries), each handed to
// tryminus / tryplus in a fixed order. The order of the neighbour arrays
// follows from it, and the run loop's random draw maps onto that order.
//
// Sections: hypohelix numbering; the candidate builder; the nested
// generator (cases 1-12); the pseudoknot generator (cases 13-24);
// neighborhood().
#include "macro/neighborhood.h"

#include <algorithm>
#include <cstdlib>

#include "common/format.h"
#include "macro/neighborgen.h"

namespace tolvane {

// ---------------------------------------------------------------------------
// Hypohelix numbering

void numberhypohelices(const Brackets& br, int n, HypoNumbers& num) {
  num.fill(-1);
  n = std::clamp(n, 0, kMaxBrackets);
  int next = 0;
  for (int i = 0; i < n; ++i) {
    const int v = br[static_cast<size_t>(i)];
    if (v < 0) {
      num[static_cast<size_t>(i)] = next++;
      continue;
    }
    // The nearest earlier -v not already taken by a +v in between.
    int depth = 0;
    for (int t = i - 1; t >= 0; --t) {
      const int w = br[static_cast<size_t>(t)];
      if (w == v) {
        ++depth;
      } else if (w == -v) {
        if (depth == 0) {
          num[static_cast<size_t>(i)] = num[static_cast<size_t>(t)];
          break;
        }
        --depth;
      }
    }
  }
}

namespace {

// ---------------------------------------------------------------------------
// The candidate builder: m's brackets with -W, W inserted, into one buffer.

class Generator {
 public:
  Generator(const MacroContext& s, const Macrostate& m, const HypoNumbers& num, PlusSink sink)
      : rel_(s.rel), tlist_(s.win.tlist), br_(m.brackets), num_(num), sink_(sink),
        n_(std::clamp(m.nbrackets, 0, kMaxBrackets - 2)) {}

  int nested();
  int knotted();

 private:
  bool L(int a, int b) const { return rel_.at(a, b).L.present(); }
  bool R(int a, int b) const { return rel_.at(a, b).R.present(); }
  bool X(int a, int b) const { return rel_.at(a, b).X.present(); }
  bool Y(int a, int b) const { return rel_.at(a, b).Y.present(); }
  int at(int i) const { return br_[static_cast<size_t>(i)]; }

  // +W may stand directly before entry value e.
  bool after(int W, int e) const { return e < 0 ? X(W, -e) : R(W, e); }
  // The same, with the pseudoknot generator's exclusion of W itself.
  bool afterknot(int W, int e) const { return e < 0 ? (-e != W && X(W, -e)) : R(W, e); }

  // -W, W inserted before entry p.
  int hairpin(int p, int W, int casenum) {
    int k = 0;
    for (int i = 0; i < p; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    buf_[static_cast<size_t>(k++)] = static_cast<int16_t>(-W);
    buf_[static_cast<size_t>(k++)] = static_cast<int16_t>(W);
    for (int i = p; i < n_; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    return emit(k, casenum);
  }

  // -W inserted before entry first, W after entry last.
  int enclose(int first, int last, int W, int casenum) {
    int k = 0;
    for (int i = 0; i < first; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    buf_[static_cast<size_t>(k++)] = static_cast<int16_t>(-W);
    for (int i = first; i <= last; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    buf_[static_cast<size_t>(k++)] = static_cast<int16_t>(W);
    for (int i = last + 1; i < n_; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    return emit(k, casenum);
  }

  int emit(int k, int casenum) {
    std::fill(buf_.begin() + k, buf_.end(), int16_t{0});
    return sink_.fn(sink_.ctx, buf_, casenum);
  }

  const RelationMatrix& rel_;
  const std::vector<int>& tlist_;
  const Brackets& br_;
  const HypoNumbers& num_;
  PlusSink sink_;
  int n_;
  Brackets buf_{};
};

// Stops the generator at the first non-zero result.
#define TRY(call)            \
  do {                       \
    const int r_ = (call);   \
    if (r_ != 0) return r_;  \
  } while (0)

// ---------------------------------------------------------------------------
// The nested generator

int Generator::nested() {
  const int n = n_;
  if (n == 0) {
    for (int W : tlist_) TRY(hairpin(0, W, 1));
    return 0;
  }
  const int h0 = std::abs(at(0));
  const int hl = std::abs(at(n - 1));

  // Position of the closing entry of hypohelix 0, and of the opening entry
  // of the last entry's hypohelix.
  int c0 = n;
  for (int i = 1; i < n; ++i) {
    if (num_[static_cast<size_t>(i)] == 0 && at(i) > 0) {
      c0 = i;
      break;
    }
  }
  int o = 0;
  for (int i = n - 1; i >= 0; --i) {
    if (num_[static_cast<size_t>(i)] == num_[static_cast<size_t>(n - 1)] && at(i) < 0) {
      o = i;
      break;
    }
  }

  // Front pass: W before, or around a leading run of, the entries.
  for (int W : tlist_) {
    if (W == h0) continue;
    if (X(W, h0)) TRY(hairpin(0, W, 2));
    if (!L(W, h0)) continue;
    for (int N = c0 + 1; N <= n - 1; ++N) {
      const int x = at(N - 1), y = at(N);
      if (x > 0 && R(x, W) && y < 0 && X(W, -y)) TRY(enclose(0, N - 1, W, 3));
    }
    if (R(hl, W)) TRY(enclose(0, n - 1, W, 4));
  }

  // Back pass: W after, or around a trailing run of, the entries.
  for (int W : tlist_) {
    if (W == hl) continue;
    if (X(hl, W)) TRY(hairpin(n, W, 5));
    if (!R(hl, W)) continue;
    for (int t = o; t >= 1; --t) {
      const int w = at(t), c = at(t - 1);
      if (w < 0 && L(W, -w) && c > 0 && X(c, W)) TRY(enclose(t, n - 1, W, 6));
    }
  }

  // Inner pass: W between entries j and j+1, or opening there and enclosing
  // whole hypohelices from j+1 on.
  for (int j = 0; j <= n - 2; ++j) {
    const int x = at(j), y = at(j + 1);
    // Closing entry of the hypohelix opened at j+1; none when it is not
    // followed by at least one more entry.
    int k = -1;
    if (y < 0) {
      for (int t = j + 2; t < n; ++t) {
        if (num_[static_cast<size_t>(t)] == num_[static_cast<size_t>(j + 1)]) {
          k = t;
          break;
        }
      }
      if (k >= n - 1) k = -1;
    }
    for (int W : tlist_) {
      if (W == std::abs(x) || W == std::abs(y)) continue;
      int opencase;
      if (x < 0) {
        if (!L(-x, W)) continue;
        if (y > 0) {
          if (R(W, y)) TRY(hairpin(j + 1, W, 7));
          continue;
        }
        if (X(W, -y)) TRY(hairpin(j + 1, W, 8));
        opencase = 9;
      } else {
        if (!X(x, W)) continue;
        if (y > 0) {
          if (R(W, y)) TRY(hairpin(j + 1, W, 10));
          continue;
        }
        if (X(W, -y)) TRY(hairpin(j + 1, W, 11));
        opencase = 12;
      }
      if (k < 0 || !L(W, -y)) continue;
      for (int U = k; U <= n - 2; ++U) {
        const int u = at(U);
        if (u > 0 && R(u, W) && after(W, at(U + 1))) TRY(enclose(j + 1, U, W, opencase));
      }
    }
  }
  return 0;
}

// ---------------------------------------------------------------------------
// The pseudoknot generator: enclosures may also cross a hypohelix where the
// Y relation allows it.

int Generator::knotted() {
  const int n = n_;
  if (n == 0) {
    for (int W : tlist_) TRY(hairpin(0, W, 13));
    return 0;
  }
  const int h0 = std::abs(at(0));
  const int hl = std::abs(at(n - 1));

  // Front pass.
  for (int W : tlist_) {
    if (W != h0 && X(W, h0)) TRY(hairpin(0, W, 14));
    if (!L(W, h0)) continue;
    for (int P = 1; P <= n - 1; ++P) {
      const int x = at(P - 1), y = at(P);
      bool ok;
      if (x < 0) {
        ok = -x != W && Y(-x, W) && afterknot(W, y);
      } else {
        ok = R(x, W) && afterknot(W, y) && (W != h0 || (W != x && W != std::abs(y)));
      }
      if (ok) TRY(enclose(0, P - 1, W, 15));
    }
    if (R(hl, W) && !(W == h0 && W == hl)) TRY(enclose(0, n - 1, W, 16));
  }

  // Back pass.
  for (int W : tlist_) {
    if (W != hl && X(hl, W)) TRY(hairpin(n, W, 17));
    if (!R(hl, W)) continue;
    for (int U = n - 1; U >= 1; --U) {
      const int w = at(U), c = at(U - 1);
      bool ok;
      if (w > 0) {
        ok = w != W && Y(W, w) &&
             ((c < 0 && -c != W && L(-c, W)) || (c > 0 && c != W && X(c, W)));
      } else {
        ok = L(W, -w) && ((c < 0 && L(-c, W)) || (c > 0 && c != W && X(c, W))) &&
             (W != hl || (W != std::abs(c) && W != -w));
      }
      if (ok) TRY(enclose(U, n - 1, W, 18));
    }
  }

  // Inner pass.
  for (int j = 0; j <= n - 2; ++j) {
    const int x = at(j), y = at(j + 1);
    for (int W : tlist_) {
      if (x < 0) {
        const int xb = -x;
        if (!L(xb, W)) continue;
        if (y > 0) {
          if (R(W, y) && (W != xb || W != y)) TRY(hairpin(j + 1, W, 19));
          continue;
        }
        const int yb = -y;
        if (yb != W && X(W, yb)) TRY(hairpin(j + 1, W, 20));
        if (!L(W, yb)) continue;
        for (int U = j + 1; U <= n - 2; ++U) {
          const int u = at(U), z = at(U + 1);
          bool ok;
          if (u < 0) {
            ok = -u != W && Y(-u, W) && afterknot(W, z) && ((W != xb && W != yb) || z != W);
          } else {
            ok = R(u, W) && afterknot(W, z) && ((W != yb && W != xb) || (W != u && z != W));
          }
          if (ok) TRY(enclose(j + 1, U, W, 21));
        }
      } else {
        if (x == W || !X(x, W)) continue;
        if (y > 0) {
          if (R(W, y)) TRY(hairpin(j + 1, W, 22));
          continue;
        }
        const int yb = -y;
        if (yb != W && X(W, yb)) TRY(hairpin(j + 1, W, 23));
        if (!L(W, yb)) continue;
        for (int U = j + 1; U <= n - 2; ++U) {
          const int u = at(U), z = at(U + 1);
          bool ok;
          if (u < 0) {
            ok = -u != W && Y(-u, W) && afterknot(W, z) && (W != yb || z != W);
          } else {
            ok = R(u, W) && afterknot(W, z) && (W != yb || (W != u && z != W));
          }
          if (ok) TRY(enclose(j + 1, U, W, 24));
        }
      }
    }
  }
  return 0;
}

#undef TRY

// The sink of neighborhood(): every candidate goes to tryplus.
struct Expansion {
  MacroContext& s;
  Macrostate& m;
};

int plusone(void* ctx, Brackets& key, int casenum) {
  Expansion& e = *static_cast<Expansion*>(ctx);
  const int r = tryplus(e.s, key, e.m);
  if (r != 0) e.s.observer->consoleline(strf("Error %d in TRYPLUS#%d\n", r, casenum));
  return r;
}

}  // namespace

int pluscandidates(const MacroContext& s, const Macrostate& m, const HypoNumbers& num, PlusSink sink) {
  Generator g(s, m, num, sink);
  return s.p.knot < 1e-8 ? g.nested() : g.knotted();
}

// ---------------------------------------------------------------------------
// neighborhood()

int neighborhood(MacroContext& s, Macrostate& m) {
  if (m.status == kExpanded) return 0;
  if (m.status == kNew) return kUnresolved;

  const int n = std::clamp(m.nbrackets, 0, kMaxBrackets);
  HypoNumbers num;
  numberhypohelices(m.brackets, n, num);

  // Minus candidates: one hypohelix left out.
  Brackets key{};
  for (int k = 0; k < m.hypohelices; ++k) {
    int len = 0;
    for (int i = 0; i < n; ++i) {
      if (num[static_cast<size_t>(i)] != k) key[static_cast<size_t>(len++)] = m.brackets[static_cast<size_t>(i)];
    }
    std::fill(key.begin() + len, key.end(), int16_t{0});
    const int r = tryminus(s, m, key);
    if (r != 0) {
      s.observer->consoleline(strf("Error %d in TRYMINUS\n", r));
      return r;
    }
  }

  // Plus candidates, unless the macrostate is full.
  if (m.hypohelices < kMaxHypo && n <= kMaxBrackets - 2) {
    Expansion e{s, m};
    const int r = pluscandidates(s, m, num, PlusSink{plusone, &e});
    if (r != 0) return r;
  }

  m.status = kExpanded;
  return 0;
}

}  // namespace tolvane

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
#include <bit>
#include <cstdlib>
#include <memory>
#include <vector>

#include "common/format.h"
#include "common/guard.h"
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
  Generator(const MacroContext& s, const Macrostate& m, const HypoNumbers& num, PlusSink sink,
            const RelationBits* bits)
      : rel_(s.rel), tlist_(s.win.tlist), br_(m.brackets), num_(num), sink_(sink),
        n_(std::clamp(m.nbrackets, 0, kMaxBrackets - 2)), bits_(bits) {
    if (bits_) {
      window_.assign(bits_->words, 0);
      for (int W : tlist_)
        if (W >= 1 && W <= bits_->n)
          window_[static_cast<size_t>(W) / 64] |= uint64_t{1} << (static_cast<size_t>(W) % 64);
    }
  }

  int nested();
  int knotted();

 private:
  using Kind = RelationBits::Kind;

  // f(W) for every window helix W in list order, or (with the bits) only
  // for those whose bit is set in row/column a or b; the others are the
  // ones f passes over at once. Stops at f's first non-zero result.
  template <class F>
  int each(const uint64_t* a, const uint64_t* b, F f) {
    return eachword([a, b](size_t k) { return a[k] | b[k]; }, f);
  }
  // The same with the bits of word k given by mask(k).
  template <class M, class F>
  int eachword(M mask, F f) {
    if (!bits_) {
      for (int W : tlist_)
        if (const int r = f(W); r != 0) return r;
      return 0;
    }
    for (size_t k = 0; k < bits_->words; ++k) {
      uint64_t w = mask(k) & window_[k];
      while (w != 0) {
        const int W = static_cast<int>(k * 64 + static_cast<size_t>(std::countr_zero(w)));
        w &= w - 1;
        if (const int r = f(W); r != 0) return r;
      }
    }
    return 0;
  }
  const uint64_t* row(Kind k, int a) const { return bits_ ? bits_->row(k, a) : nullptr; }
  const uint64_t* col(Kind k, int b) const { return bits_ ? bits_->col(k, b) : nullptr; }

  bool has(Kind k, int a, int b) const {
    const uint64_t* r = bits_->row(k, a);
    return (r[static_cast<size_t>(b) / 64] >> (static_cast<size_t>(b) % 64)) & 1;
  }
  bool L(int a, int b) const { return bits_ ? has(Kind::L, a, b) : rel_.at(a, b).L.present(); }
  bool R(int a, int b) const { return bits_ ? has(Kind::R, a, b) : rel_.at(a, b).R.present(); }
  bool X(int a, int b) const { return bits_ ? has(Kind::X, a, b) : rel_.at(a, b).X.present(); }
  bool Y(int a, int b) const { return bits_ ? has(Kind::Y, a, b) : rel_.at(a, b).Y.present(); }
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
    return emit(k, casenum, p, p + 1);
  }

  // -W inserted before entry first, W after entry last.
  int enclose(int first, int last, int W, int casenum) {
    int k = 0;
    for (int i = 0; i < first; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    buf_[static_cast<size_t>(k++)] = static_cast<int16_t>(-W);
    for (int i = first; i <= last; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    buf_[static_cast<size_t>(k++)] = static_cast<int16_t>(W);
    for (int i = last + 1; i < n_; ++i) buf_[static_cast<size_t>(k++)] = br_[static_cast<size_t>(i)];
    return emit(k, casenum, first, last + 2);
  }

  int emit(int k, int casenum, int at0, int at1) {
    std::fill(buf_.begin() + k, buf_.end(), int16_t{0});
    if (sink_.places) {
      sink_.places[0] = at0;
      sink_.places[1] = at1;
    }
    return sink_.fn(sink_.ctx, buf_, casenum);
  }

  const RelationMatrix& rel_;
  const std::vector<int>& tlist_;
  const Brackets& br_;
  const HypoNumbers& num_;
  PlusSink sink_;
  int n_;
  const RelationBits* bits_;
  std::vector<uint64_t> window_;  // bit W set for every window helix W
  Brackets buf_{};
};

// Stops the generator at the first non-zero result.
#define TRY(call)            \
  do {                       \
    const int r_ = (call);   \
    if (r_ != 0) return r_;  \
  } while (0)
// The same around a whole pass (whose body uses TRY).
#define PASS(call)               \
  do {                           \
    const int pass_ = (call);    \
    if (pass_ != 0) return pass_; \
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
  PASS(each(col(Kind::X, h0), col(Kind::L, h0), [&](int W) {
    if (W == h0) return 0;
    if (X(W, h0)) TRY(hairpin(0, W, 2));
    if (!L(W, h0)) return 0;
    for (int N = c0 + 1; N <= n - 1; ++N) {
      const int x = at(N - 1), y = at(N);
      if (x > 0 && R(x, W) && y < 0 && X(W, -y)) TRY(enclose(0, N - 1, W, 3));
    }
    if (R(hl, W)) TRY(enclose(0, n - 1, W, 4));
    return 0;
  }));

  // Back pass: W after, or around a trailing run of, the entries.
  PASS(each(row(Kind::X, hl), row(Kind::R, hl), [&](int W) {
    if (W == hl) return 0;
    if (X(hl, W)) TRY(hairpin(n, W, 5));
    if (!R(hl, W)) return 0;
    for (int t = o; t >= 1; --t) {
      const int w = at(t), c = at(t - 1);
      if (w < 0 && L(W, -w) && c > 0 && X(c, W)) TRY(enclose(t, n - 1, W, 6));
    }
    return 0;
  }));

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
    // W must follow x and either close before y or stand before it.
    const uint64_t* a = x < 0 ? row(Kind::L, -x) : row(Kind::X, x);
    const uint64_t* b = y > 0 ? col(Kind::R, y) : col(Kind::X, -y);
    const uint64_t* c = y > 0 ? col(Kind::R, y) : col(Kind::L, -y);
    PASS(eachword([a, b, c](size_t w) { return a[w] & (b[w] | c[w]); }, [&](int W) {
      if (W == std::abs(x) || W == std::abs(y)) return 0;
      int opencase;
      if (x < 0) {
        if (!L(-x, W)) return 0;
        if (y > 0) {
          if (R(W, y)) TRY(hairpin(j + 1, W, 7));
          return 0;
        }
        if (X(W, -y)) TRY(hairpin(j + 1, W, 8));
        opencase = 9;
      } else {
        if (!X(x, W)) return 0;
        if (y > 0) {
          if (R(W, y)) TRY(hairpin(j + 1, W, 10));
          return 0;
        }
        if (X(W, -y)) TRY(hairpin(j + 1, W, 11));
        opencase = 12;
      }
      if (k < 0 || !L(W, -y)) return 0;
      for (int U = k; U <= n - 2; ++U) {
        const int u = at(U);
        if (u > 0 && R(u, W) && after(W, at(U + 1))) TRY(enclose(j + 1, U, W, opencase));
      }
      return 0;
    }));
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
  PASS(each(col(Kind::X, h0), col(Kind::L, h0), [&](int W) {
    if (W != h0 && X(W, h0)) TRY(hairpin(0, W, 14));
    if (!L(W, h0)) return 0;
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
    return 0;
  }));

  // Back pass.
  PASS(each(row(Kind::X, hl), row(Kind::R, hl), [&](int W) {
    if (W != hl && X(hl, W)) TRY(hairpin(n, W, 17));
    if (!R(hl, W)) return 0;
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
    return 0;
  }));

  // Inner pass.
  for (int j = 0; j <= n - 2; ++j) {
    const int x = at(j), y = at(j + 1);
    const uint64_t* a = x < 0 ? row(Kind::L, -x) : row(Kind::X, x);
    const uint64_t* b = y > 0 ? col(Kind::R, y) : col(Kind::X, -y);
    const uint64_t* c = y > 0 ? col(Kind::R, y) : col(Kind::L, -y);
    PASS(eachword([a, b, c](size_t w) { return a[w] & (b[w] | c[w]); }, [&](int W) {
      if (x < 0) {
        const int xb = -x;
        if (!L(xb, W)) return 0;
        if (y > 0) {
          if (R(W, y) && (W != xb || W != y)) TRY(hairpin(j + 1, W, 19));
          return 0;
        }
        const int yb = -y;
        if (yb != W && X(W, yb)) TRY(hairpin(j + 1, W, 20));
        if (!L(W, yb)) return 0;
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
        if (x == W || !X(x, W)) return 0;
        if (y > 0) {
          if (R(W, y)) TRY(hairpin(j + 1, W, 22));
          return 0;
        }
        const int yb = -y;
        if (yb != W && X(W, yb)) TRY(hairpin(j + 1, W, 23));
        if (!L(W, yb)) return 0;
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
      return 0;
    }));
  }
  return 0;
}

#undef TRY
#undef PASS

// The sink of neighborhood(): every candidate goes to tryplus.
struct Expansion {
  MacroContext& s;
  Macrostate& m;
  int places[2] = {-1, -1};
};

int plusone(void* ctx, Brackets& key, int casenum) {
  Expansion& e = *static_cast<Expansion*>(ctx);
  std::vector<NeighbourOp>* rec = e.s.cache.recording;
  const size_t before = rec ? rec->size() : 0;
  const int r = tryplus(e.s, key, e.m, e.places);
  if (rec && rec->size() > before) rec->back().casenum = static_cast<int8_t>(casenum);
  if (r != 0) e.s.observer->consoleline(strf("Error %d in TRYPLUS#%d\n", errornumber(r), casenum));
  return r;
}

}  // namespace

int pluscandidates(const MacroContext& s, const Macrostate& m, const HypoNumbers& num, PlusSink sink,
                   const RelationBits* bits) {
  if (bits && !(bits->built() && bits->n == s.rel.n)) bits = nullptr;
  Generator g(s, m, num, sink, bits);
  return s.p.knot < 1e-8 ? g.nested() : g.knotted();
}

void buildrelationbits(const RelationMatrix& rel, RelationBits& bits) {
  bits = RelationBits{};
  bits.n = rel.n;
  bits.words = static_cast<size_t>(rel.n) / 64 + 1;
  const size_t size = static_cast<size_t>(rel.n + 1) * bits.words;
  for (auto& v : bits.rows) v.assign(size, 0);
  for (auto& v : bits.cols) v.assign(size, 0);
  for (int a = 1; a <= rel.n; ++a) {
    for (int b = 1; b <= rel.n; ++b) {
      const RelationCell& c = rel.at(a, b);
      const bool present[4] = {c.L.present(), c.R.present(), c.X.present(), c.Y.present()};
      for (int k = 0; k < 4; ++k) {
        if (!present[k]) continue;
        bits.rows[k][static_cast<size_t>(a) * bits.words + static_cast<size_t>(b) / 64] |=
            uint64_t{1} << (static_cast<size_t>(b) % 64);
        bits.cols[k][static_cast<size_t>(b) * bits.words + static_cast<size_t>(a) / 64] |=
            uint64_t{1} << (static_cast<size_t>(a) % 64);
      }
    }
  }
}

// ---------------------------------------------------------------------------
// neighborhood()

namespace {

NeighbourKey neighbourkey(const MacroContext& s, const Macrostate& m) {
  NeighbourKey k;
  k.brackets = m.brackets;
  k.nbrackets = m.nbrackets;
  k.hypohelices = m.hypohelices;
  k.xwin = s.win.xwin;
  k.ywin = s.win.ywin;
  // The list's own hash as the store noted it (a record the store never
  // held has none: the key is then only found less often), with the
  // window.
  uint64_t h = 0x243F6A8885A308D3ull ^ (static_cast<uint64_t>(static_cast<uint32_t>(m.nbrackets)) << 40) ^
               (static_cast<uint64_t>(static_cast<uint32_t>(m.hypohelices)) << 20) ^
               (static_cast<uint64_t>(m.hash) << 8);
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(k.xwin)) << 32) | static_cast<uint32_t>(k.ywin);
  h *= 0xBF58476D1CE4E5B9ull;
  h ^= h >> 29;
  h *= 0x94D049BB133111EBull;
  h ^= h >> 31;
  k.hash = h;
  return k;
}

// The neighbourhood computed candidate by candidate.
int expand(MacroContext& s, Macrostate& m) {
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
      s.observer->consoleline(strf("Error %d in TRYMINUS\n", errornumber(r)));
      return r;
    }
  }

  // Plus candidates, unless the macrostate is full.
  if (m.hypohelices < kMaxHypo && n <= kMaxBrackets - 2) {
    Expansion e{s, m};
    const RelationBits* bits = nullptr;
    if (s.cache.on()) {
      if (!s.cache.relbits.built() || s.cache.relbits.n != s.rel.n)
        guarded("NEIGHBORHOOD #1", [&] { buildrelationbits(s.rel, s.cache.relbits); });
      bits = &s.cache.relbits;
    }
    const int r = pluscandidates(s, m, num, PlusSink{plusone, &e, e.places}, bits);
    if (r != 0) return r;
  }

  m.status = kExpanded;
  return 0;
}

}  // namespace

int expandneighbourhood(MacroContext& s, Macrostate& m) {
  if (m.status == kExpanded) return 0;
  if (m.status == kNew) return kUnresolved;
  // The empty macrostate of a window without helices has no neighbour.
  if (m.nbrackets == 0 && s.win.tlist.empty()) {
    m.status = kExpanded;
    return 0;
  }
  // With the q-factor the rates read visit counts: nothing to keep.
  if (!s.cache.on() || !s.cache.keepneighbourhoods || (s.p.rateformula & 2) != 0)
    return expand(s, m);

  const NeighbourKey key = neighbourkey(s, m);
  if (auto kept = s.cache.findneighbourhood(key)) return replayneighbours(s, m, *kept);

  auto made = guarded("NEIGHBORHOOD #1", [] { return std::make_shared<Neighbourhood>(); });
  s.cache.recording = &made->ops;
  int r = 0;
  try {
    r = expand(s, m);
  } catch (...) {
    s.cache.recording = nullptr;
    throw;
  }
  s.cache.recording = nullptr;
  if (r != 0) return r;
  made->key = key;
  made->nminus = m.nminus();
  made->nplus = m.nplus();
  guarded("NEIGHBORHOOD #1", [&] { made->ops.shrink_to_fit(); });
  guarded("NEIGHBORHOOD #1", [&] { s.cache.putneighbourhood(std::move(made)); });
  return 0;
}

}  // namespace tolvane

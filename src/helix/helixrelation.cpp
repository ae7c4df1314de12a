// The relation matrix (how the strands of two helices may follow each other
// and where the boundary between their pieces may lie) and the inverted
// index from positions to the helices that cover them.
#include "helix/helixrelation.h"

#include <algorithm>
#include <new>
#include <vector>

#include "common/guard.h"

namespace tolvane {

namespace {

// What the relations are built from and into.
struct Relating {
  const Params& p;
  const HelixTable& helices;
  RelationMatrix& rel;
};

// Bounds are computed in 64 bits so that any HH is free of overflow; with
// positions below 300 every value of a sensible HH fits the int fields.
using I = long long;

Quad quad(I e1, I e2, I s1, I s2) {
  return Quad{static_cast<int>(e1), static_cast<int>(e2), static_cast<int>(s1), static_cast<int>(s2)};
}

// Every ordered pair (diagonal included), nested and side-by-side
// arrangements only; Y stays absent.
void relatenested(Relating& s) {
  const int n = s.helices.count();
  const I h = s.p.minhypo;
  for (int k = 1; k <= n; ++k) {
    const Helix& hk = s.helices[k];
    const I a1 = hk.a, b1 = hk.b, c1 = hk.c, d1 = hk.d;
    for (int l = 1; l <= n; ++l) {
      const Helix& hl = s.helices[l];
      const I a2 = hl.a, b2 = hl.b, c2 = hl.c, d2 = hl.d;
      RelationCell& cell = s.rel.at(k, l);

      if (b1 < a2 && d2 < c1) {
        cell.L = quad(a1 + h - 1, b1, a2, b2 - h + 1);
      } else if (b2 - a1 + 2 > 2 * h && d1 - c2 + 2 > 2 * h) {
        if (b1 + c1 >= b2 + c2) {
          const I P = std::max(a1 + h, a2), Q = std::min(b1, b2 - h);
          cell.L = quad(P - 1, Q, P, Q + 1);
        } else {
          const I m1 = std::min(d1 - h, d2), m2 = std::max(c1, c2 + h);
          cell.L = quad(b1 + c1 - m1 - 1, b1 + c1 - m2, b2 + c2 - m1, b2 + c2 - m2 + 1);
        }
      }

      if (a1 > b2 && d1 < c2) {
        cell.R = quad(c1 + h - 1, d1, c2, d2 - h + 1);
      } else if (b1 - a2 + 2 > 2 * h && d2 - c1 + 2 > 2 * h) {
        if (b1 + c1 >= b2 + c2) {
          const I P = std::max(c1 + h, c2), Q = std::min(d1, d2 - h);
          cell.R = quad(P - 1, Q, P, Q + 1);
        } else {
          const I m1 = std::min(b2, b1 - h), m2 = std::max(a1, a2 + h);
          cell.R = quad(b1 + c1 - m1 - 1, b1 + c1 - m2, b2 + c2 - m1, b2 + c2 - m2 + 1);
        }
      }

      if (k == l) {
        cell.X = quad(a1 + h - 1, b1, c1, d1 - h + 1);
      } else if (k < l) {
        if (d1 < a2) {
          cell.X = quad(c1 + h - 1, d1, a2, b2 - h + 1);
        } else if (b2 - c1 + 2 > 2 * h) {
          const I P = std::max(c1 + h, a2), Q = std::min(b2 - h, d1);
          cell.X = quad(P - 1, Q, P, Q + 1);
        }
      }
    }
  }
}

// The upper triangle k <= l, crossings included; a later step overwrites
// what an earlier one wrote.
void relateknotted(Relating& s) {
  const int n = s.helices.count();
  const I h = s.p.minhypo;
  for (int k = 1; k <= n; ++k) {
    const Helix& hk = s.helices[k];
    const I a1 = hk.a, b1 = hk.b, c1 = hk.c, d1 = hk.d;
    RelationCell& kk = s.rel.at(k, k);
    kk.X = quad(a1 + h - 1, b1, c1, d1 - h + 1);
    if (b1 - a1 + 1 >= 3 * h) {
      kk.L = quad(a1 + h - 1, b1 - 2 * h, a1 + 2 * h, b1 - h + 1);
      kk.R = quad(c1 + h - 1, d1 - 2 * h, c1 + 2 * h, d1 - h + 1);
    }
    for (int l = k + 1; l <= n; ++l) {
      const Helix& hl = s.helices[l];
      const I a2 = hl.a, b2 = hl.b, c2 = hl.c, d2 = hl.d;
      RelationCell& kl = s.rel.at(k, l);
      RelationCell& lk = s.rel.at(l, k);
      const I g = 2 * h - 2;

      if (c2 + g < b1) lk.X = quad(c2 + h - 1, std::min(d2, b1 - h), std::max(a1, c2 + h), b1 - h + 1);
      if (c1 + g < b2) kl.X = quad(c1 + h - 1, std::min(d1, b2 - h), std::max(a2, c1 + h), b2 - h + 1);
      if (a2 + g < b1 && c1 + g < d2) {
        if (b1 + c1 < b2 + c2) {
          lk.L = quad(a2 + h - 1, std::min(b2, b1 - h), std::max(a1, a2 + h), b1 - h + 1);
          kl.R = quad(c1 + h - 1, b1 + c1 - std::max(a1, a2 + h), b2 + c2 - std::min(b2, b1 - h), d2 - h + 1);
        } else {
          lk.L = quad(a2 + h - 1, b2 + c2 - std::max(c2, c1 + h), b1 + c1 - std::min(d1, d2 - h), b1 - h + 1);
          kl.R = quad(c1 + h - 1, std::min(d1, d2 - h), std::max(c2, c1 + h), d2 - h + 1);
        }
      }
      if (a1 + g < b2 && c2 + g < d1) {
        if (b1 + c1 < b2 + c2) {
          kl.L = quad(a1 + h - 1, b1 + c1 - std::max(c1, c2 + h), b2 + c2 - std::min(d2, d1 - h), b2 - h + 1);
          lk.R = quad(c2 + h - 1, std::min(d2, d1 - h), std::max(c1, c2 + h), d1 - h + 1);
        } else {
          kl.L = quad(a1 + h - 1, std::min(b1, b2 - h), std::max(a2, a1 + h), b2 - h + 1);
          lk.R = quad(c2 + h - 1, b2 + c2 - std::max(a2, a1 + h), b1 + c1 - std::min(b1, b2 - h), d1 - h + 1);
        }
      }
      // l opens first: l, k, l, k.
      if (a2 + g < b1 && a1 + g < d2 && c2 + g < d1) {
        lk.L = quad(a2 + h - 1, std::min(b2, b1 - h), std::max(a1, a2 + h), b1 - h + 1);
        kl.Y = quad(a1 + h - 1, std::min(b1, d2 - h), std::max(c2, a1 + h), d2 - h + 1);
        lk.R = quad(c2 + h - 1, std::min(d2, d1 - h), std::max(c1, c2 + h), d1 - h + 1);
      }
      // k opens first: k, l, k, l.
      if (a1 + g < a2 && a2 + g < d1 && c1 + g < d2) {
        kl.L = quad(a1 + h - 1, std::min(b1, b2 - h), std::max(a2, a1 + h), b2 - h + 1);
        lk.Y = quad(a2 + h - 1, std::min(b2, d1 - h), std::max(c1, a2 + h), d1 - h + 1);
        kl.R = quad(c1 + h - 1, std::min(d1, d2 - h), std::max(c2, c1 + h), d2 - h + 1);
      }
    }
  }
}

}  // namespace

void involvement(const Sequence& seq, const HelixTable& helices, InvolvementIndex& inv) {
  const int N = seq.N;
  const int n = helices.count();
  // Each allocation site names itself: the per-position table, a 5' list,
  // a 3' list.
  auto append = [](std::vector<int>& list, int k, const char* label) {
    guarded(label, [&] { list.push_back(k); });
  };
  guarded("INVOLVEMENT #1", [&] { inv.pos.assign(static_cast<size_t>(N) + 1, IndexEntry{}); });
  for (int p = 1; p <= N; ++p) {
    IndexEntry& e = inv.pos[static_cast<size_t>(p)];
    for (int k = 1; k <= n; ++k) {
      const Helix& hk = helices[k];
      if (hk.a <= p && p <= hk.b)
        append(e.list5, k, "INVOLVEMENT #2");
      else if (hk.c <= p && p <= hk.d)
        append(e.list3, k, "INVOLVEMENT #3");
    }
  }
}

void helixrelation(const Params& p, const HelixTable& helices, RelationMatrix& rel) {
  Relating s{p, helices, rel};
  const int n = s.helices.count();
  s.rel.clear();
  guarded("HELIXRELATION #1", [&] {
    const size_t side = static_cast<size_t>(n) + 1;
    s.rel.cells.assign(side * side, RelationCell{});
  });
  s.rel.n = n;
  if (s.p.knot >= 1e-8)
    relateknotted(s);
  else
    relatenested(s);
}

}  // namespace tolvane

// Free energy of a hypohelix, of a microstate and of a pseudoknot, in units
// of RT. Table values (kcal/mol) are divided by RT where they are added; the
// loop constants loopb, bulgeb, internalb, loopc, the factor 1.77 and the pseudoknot term are
// already in units of RT.
//
// Sections: hypohelixenergy; mismatch-table choice; microstateenergy;
// knotentropy.
#include "macro/energy.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "helix/tables.h"
#include "macro/macrostate.h"

namespace tolvane {

double hypohelixenergy(const EnergyModel& s, int start, int o, int n) {
  const Sequence& q = s.seq;
  const int L = o - start + 1 - 2 * n;  // bases enclosed by the innermost pair
  double E = 0;
  int x = start, y = o, k = n;
  while (k >= 2) {
    if (k >= 4 && tandem(q, x, y)) {
      E = E + kTandemBonus;  // stands for the three stacks it covers
      x += 3;
      y -= 3;
      k -= 3;
    } else {
      E = E + StackTable[pairtype(q, x + 1, y - 1)][pairtype(q, x, y)];
      x += 1;
      y -= 1;
      k -= 1;
    }
  }
  return E / s.p.RT - s.p.alpha * L / (L / s.p.maxlength + 1);
}

namespace {

// ln n of a loop size n: a table over the sizes a sequence can give, each
// entry computed by std::log itself, so the values are those of the call.
double looplog(int n) {
  static const std::array<double, kMaxSeq + 1> table = [] {
    std::array<double, kMaxSeq + 1> t{};
    for (int k = 0; k <= kMaxSeq; ++k) t[static_cast<size_t>(k)] = std::log(k);
    return t;
  }();
  return n >= 0 && n <= kMaxSeq ? table[static_cast<size_t>(n)] : std::log(n);
}

using MismatchTable = double[6][16];

// The mismatch table for a closing pair with u5 unpaired bases on one side
// and u3 on the other; null when both are 0.
const MismatchTable* choosetable(int u5, int u3) {
  if (u5 > 0 && u3 > 0) {
    if (u5 == 1 && u3 == 1) return &InteriorMismatch11;
    if (u5 == 1 || u3 == 1) return &InteriorMismatch1n;
    if ((u5 == 2 && u3 == 3) || (u5 == 3 && u3 == 2)) return &InteriorMismatch23;
    return &InteriorMismatch;
  }
  if (u5 > 0 || u3 > 0) return &InteriorMismatch;
  return nullptr;
}

// The same choice as an EnergyTables::Mismatch; -1 for none.
int whichtable(int u5, int u3) {
  if (u5 > 0 && u3 > 0) {
    if (u5 == 1 && u3 == 1) return EnergyTables::kInterior11;
    if (u5 == 1 || u3 == 1) return EnergyTables::kInterior1n;
    if ((u5 == 2 && u3 == 3) || (u5 == 3 && u3 == 2)) return EnergyTables::kInterior23;
    return EnergyTables::kInterior;
  }
  if (u5 > 0 || u3 > 0) return EnergyTables::kInterior;
  return -1;
}

// table[pairtype(x, y)][combination(x+1, y-1)] / RT.
inline double term(const MismatchTable& t, const Sequence& q, int x, int y, double RT) {
  return t[pairtype(q, x, y)][combination(q, x + 1, y - 1)] / RT;
}

// The four ends of a hypohelix: outer 5' s, inner 5' i, inner 3' j, outer 3' o.
struct Ends {
  int s, i, j, o;
};

// The knot role of hypohelix h with ends e: -1 the first stem of a
// pseudoknot, 0 none, +1 the second stem; `exterior` when it stands in the
// exterior loop. `last` is the outer 3' end of what the exterior loop has
// met so far (-1 at first), moved on past h when h opens something there.
template <class Outer3>
int knotrole(const Hypohelix& h, const Ends& e, const Outer3& outer3, int& last, bool& exterior) {
  if (e.s > last) {
    exterior = true;
    if (h.link && h.link->first == &h) {
      last = outer3(h.link->second);
      return -1;
    }
    last = e.o;
    return 0;
  }
  if (e.o == last) {
    exterior = true;
    return 1;
  }
  if (h.link) return h.link->first == &h ? -1 : 1;
  return 0;
}

}  // namespace

void microstateenergy(const EnergyModel& s, Microstate& q, const Macrostate&) {
  const Sequence& sq = s.seq;
  const Params& p = s.p;
  const double RT = p.RT;
  const int N = sq.N;
  const int nh = q.hypos.size() < kMaxHypo ? static_cast<int>(q.hypos.size()) : kMaxHypo;
  const Hypohelix* hy = q.hypos.data();

  // Position map: hypohelix index + 1 of the base at each position 0..N,
  // 0 = unpaired.
  int8_t map[kMaxSeq + 1];
  std::memset(map, 0, static_cast<size_t>(N + 1));
  Ends end[kMaxHypo];
  for (int k = 0; k < nh; ++k) {
    const Helix& hx = s.helices[hy[k].helix];
    Ends& e = end[k];
    e.s = hy[k].start;
    e.o = hx.b + hx.c - e.s;
    e.i = e.s + hy[k].len - 1;
    e.j = e.o - hy[k].len + 1;
    const auto mark = static_cast<int8_t>(k + 1);
    for (int x = e.s; x <= e.i; ++x) map[x] = mark;
    for (int x = e.j; x <= e.o; ++x) map[x] = mark;
  }
  auto at = [&map](int x) { return map[x]; };
  // Outer 3' position of a hypohelix of this microstate.
  auto outer3 = [&](const Hypohelix* h) { return end[h - hy].o; };

  double gstack = 0;
  for (int k = 0; k < nh; ++k) gstack += hy[k].gstack;
  double gloop = 0;

  int last = -1;
  for (int k = 0; k < nh; ++k) {
    const Hypohelix& h = hy[k];
    const Ends& e = end[k];
    bool exterior = false;
    const int role = knotrole(h, e, outer3, last, exterior);

    // Outer side.
    if (e.s > 1 && e.o < N) {
      if (exterior) {
        gstack += term(ExteriorMismatch, sq, e.o, e.s, RT);
        if (h.helix == p.manhelix && h.len >= p.manhh) gstack -= p.manenergy / RT;
      } else {
        int u5 = 0, u3 = 0;
        for (int x = e.s - 1; x >= 1 && at(x) == 0; --x) ++u5;
        for (int x = e.o + 1; x <= N && at(x) == 0; ++x) ++u3;
        if (const MismatchTable* t = choosetable(u5, u3)) gstack += term(*t, sq, e.o, e.s, RT);
      }
    }

    // Inner side: the loop that h closes.
    int n = 0;
    bool branch = false;
    if (role == 0) {
      for (int x = e.i + 1; x <= e.j - 1; ++x) {
        const int m = at(x);
        if (m == 0) {
          n += 1;
          continue;
        }
        n += 2;
        branch = true;
        const Hypohelix* h2 = hy + (m - 1);
        if (!h2->link) {
          x = outer3(h2);
        } else if (h2->link->first == h2) {
          x = outer3(h2->link->second);
        }
      }
      if (!branch) {
        gloop += p.loopb + 1.77 * looplog(n) + p.loopc / n;
        gstack += term(HairpinMismatch, sq, e.i, e.j, RT);
        continue;
      }
    }
    int w5 = 0, w3 = 0;
    for (int x = e.i + 1; x <= e.j - 1 && at(x) == 0; ++x) ++w5;
    for (int x = e.j - 1; x >= e.i + 1 && at(x) == 0; --x) ++w3;
    if (role == 0) {
      const double B = (w5 > 0 && w3 > 0) ? p.internalb : p.bulgeb;
      gloop += B + 1.77 * looplog(n) + p.loopc / n;
    } else if (role < 0) {
      gloop += knotentropy(s.p.knot, *h.link);
    }
    if (const MismatchTable* t = choosetable(w5, w3)) gstack += term(*t, sq, e.i, e.j, RT);
  }

  q.gstack = gstack;
  q.gloop = gloop;
  q.g = gloop + gstack;
}

bool armlayout(const Microstate& q, const int8_t* open, const int8_t* close, int nb,
               ArmLayout& a) {
  const int nh = static_cast<int>(q.hypos.size());
  if (nh > kMaxHypo || nb != 2 * nh || nb > kMaxBrackets) return false;
  a.nb = nb;
  for (int P = 0; P < nb; ++P) a.hypo[static_cast<size_t>(P)] = -1;
  for (int k = 0; k < nh; ++k) {
    const int P = open[k], Q = close[k];
    if (P < 0 || Q <= P || Q >= nb) return false;
    const auto p = static_cast<size_t>(P), c = static_cast<size_t>(Q);
    if (a.hypo[p] >= 0 || a.hypo[c] >= 0) return false;
    a.hypo[p] = a.hypo[c] = static_cast<int8_t>(k);
    a.open[static_cast<size_t>(k)] = static_cast<int8_t>(P);
    a.close[static_cast<size_t>(k)] = static_cast<int8_t>(Q);
  }
  return true;
}

namespace {

// Fills the arm positions of a layout whose entries armlayout has checked;
// false when they do not follow each other along 1 .. N.
bool placearms(const EnergyModel& s, const Microstate& q, ArmLayout& a) {
  const Hypohelix* hy = q.hypos.data();
  const int nh = static_cast<int>(q.hypos.size());
  for (int k = 0; k < nh; ++k) {
    const Helix& hx = s.helices[hy[k].helix];
    const int st = hy[k].start, o = hx.b + hx.c - st, len = hy[k].len;
    const auto p = static_cast<size_t>(a.open[static_cast<size_t>(k)]);
    const auto c = static_cast<size_t>(a.close[static_cast<size_t>(k)]);
    a.lo[p] = st;
    a.hi[p] = st + len - 1;
    a.lo[c] = o - len + 1;
    a.hi[c] = o;
  }
  int last = 0;
  for (int P = 0; P < a.nb; ++P) {
    const auto p = static_cast<size_t>(P);
    if (a.lo[p] <= last || a.hi[p] < a.lo[p]) return false;
    last = a.hi[p];
  }
  return last <= s.seq.N;
}

}  // namespace

void microstateenergy(const EnergyModel& s, Microstate& q, ArmLayout& a, const EnergyTables& tb,
                      const EnergyTables::Row* rows) {
  if (!placearms(s, q, a)) {
    // Arms out of order or overlapping: only the base-by-base reading
    // knows what such a configuration is worth.
    microstateenergy(s, q, Macrostate{});
    return;
  }
  const Sequence& sq = s.seq;
  const Params& p = s.p;
  const int N = sq.N;
  // table[pairtype(x, y)][combination(x+1, y-1)] / RT, with the pair
  // read as the outer pair (y, x) of hypohelix k (outer: true) or as its
  // inner pair (x, y).
  auto scaled = [&sq, &tb, rows](EnergyTables::Mismatch t, int k, bool outer, int x, int y) {
    const EnergyTables::Row& r = rows[k];
    const int16_t* at = outer ? r.outer : r.inner;
    if (!at) return tb.scaled(t)[pairtype(sq, x, y)][combination(sq, x + 1, y - 1)];
    return (&tb.scaled(t)[0][0])[at[(outer ? y : x) - r.a]];
  };
  const int nh = static_cast<int>(q.hypos.size());
  const int nb = a.nb;
  const Hypohelix* hy = q.hypos.data();
  auto lo = [&a](int P) { return a.lo[static_cast<size_t>(P)]; };
  auto hi = [&a](int P) { return a.hi[static_cast<size_t>(P)]; };
  // Outer 3' position of a hypohelix of this microstate.
  auto outer3 = [&](const Hypohelix* h) {
    return a.hi[static_cast<size_t>(a.close[static_cast<size_t>(h - hy)])];
  };

  double gstack = 0;
  for (int k = 0; k < nh; ++k) gstack += hy[k].gstack;
  double gloop = 0;

  int last = -1;
  for (int k = 0; k < nh; ++k) {
    const Hypohelix& h = hy[k];
    const int open = a.open[static_cast<size_t>(k)], close = a.close[static_cast<size_t>(k)];
    const Ends e{lo(open), hi(open), lo(close), hi(close)};
    bool exterior = false;
    const int role = knotrole(h, e, outer3, last, exterior);

    // Outer side: the unpaired bases up to the arms next to h's.
    if (e.s > 1 && e.o < N) {
      if (exterior) {
        gstack += scaled(EnergyTables::kExterior, k, true, e.o, e.s);
        if (h.helix == p.manhelix && h.len >= p.manhh) gstack -= tb.manenergy();
      } else {
        const int u5 = e.s - 1 - (open > 0 ? hi(open - 1) : 0);
        const int u3 = (close + 1 < nb ? lo(close + 1) : N + 1) - e.o - 1;
        if (const int t = whichtable(u5, u3); t >= 0)
          gstack += scaled(static_cast<EnergyTables::Mismatch>(t), k, true, e.o, e.s);
      }
    }

    // Inner side: the loop that h closes. The arms between h's two are
    // those of the entries between its two; the walk counts a stretch of
    // unpaired bases at once, two for a base of an arm it meets, and jumps
    // as the base-by-base reading does.
    int n = 0;
    bool branch = false;
    if (role == 0) {
      int x = e.i + 1;
      int E = open + 1;  // the first entry whose arm does not end before x
      while (x <= e.j - 1) {
        while (E < nb && hi(E) < x) ++E;
        if (E < nb && lo(E) <= x) {
          n += 2;
          branch = true;
          const Hypohelix* h2 = hy + a.hypo[static_cast<size_t>(E)];
          // A jump lands on the last base of a closing arm: that entry.
          if (!h2->link) {
            E = a.close[static_cast<size_t>(h2 - hy)];
            x = hi(E);
          } else if (h2->link->first == h2) {
            E = a.close[static_cast<size_t>(h2->link->second - hy)];
            x = hi(E);
          }
          ++x;
        } else {
          const int stop = E < nb && lo(E) < e.j ? lo(E) : e.j;
          n += stop - x;
          x = stop;
        }
      }
      if (!branch) {
        gloop += tb.loop(EnergyTables::kHairpinB, n);
        gstack += scaled(EnergyTables::kHairpin, k, false, e.i, e.j);
        continue;
      }
    }
    const int w5 = lo(open + 1) - e.i - 1;
    const int w3 = e.j - 1 - hi(close - 1);
    if (role == 0) {
      gloop += tb.loop((w5 > 0 && w3 > 0) ? EnergyTables::kInternalB : EnergyTables::kBulgeB, n);
    } else if (role < 0) {
      gloop += knotentropy(s.p.knot, *h.link);
    }
    if (const int t = whichtable(w5, w3); t >= 0)
      gstack += scaled(static_cast<EnergyTables::Mismatch>(t), k, false, e.i, e.j);
  }

  q.gstack = gstack;
  q.gloop = gloop;
  q.g = gloop + gstack;
}

void EnergyTables::use(const EnergyModel& s) {
  const Sequence& q = s.seq;
  const Params& p = s.p;
  const bool same =
      made_ && &s.helices == helices_ && p.RT == RT_ && p.alpha == alpha_ &&
      p.maxlength == maxlength_ && p.manenergy == man_ && p.loopb == base_[kHairpinB] &&
      p.bulgeb == base_[kBulgeB] && p.internalb == base_[kInternalB] && p.loopc == loopc_ &&
      q.N == seq_.N && std::memcmp(q.codes, seq_.codes, static_cast<size_t>(q.N) + 1) == 0;
  if (same) return;
  made_ = true;
  blocks_.clear();
  helices_ = &s.helices;
  RT_ = p.RT;
  alpha_ = p.alpha;
  maxlength_ = p.maxlength;
  man_ = p.manenergy;
  manenergy_ = p.manenergy / p.RT;
  loopc_ = p.loopc;
  base_[kHairpinB] = p.loopb;
  base_[kBulgeB] = p.bulgeb;
  base_[kInternalB] = p.internalb;
  seq_.N = q.N;
  std::memcpy(seq_.codes, q.codes, sizeof q.codes);
  const MismatchTable* from[kTables] = {&HairpinMismatch,    &ExteriorMismatch,
                                        &InteriorMismatch11, &InteriorMismatch1n,
                                        &InteriorMismatch23, &InteriorMismatch};
  for (int t = 0; t < kTables; ++t)
    for (int i = 0; i < 6; ++i)
      for (int j = 0; j < 16; ++j) scaled_[t][i][j] = (*from[t])[i][j] / p.RT;
  for (int b = 0; b < kLoops; ++b)
    for (int n = 1; n < kLoopSizes; ++n)
      loop_[b][n] = base_[b] + 1.77 * looplog(n) + p.loopc / n;
}

double EnergyTables::computed(const EnergyModel& s, int helix, int start, int len) {
  const Helix& hx = s.helices[helix];
  return hypohelixenergy(s, start, hx.b + hx.c - start, len);
}

EnergyTables::Row EnergyTables::makerow(const EnergyModel& s, int helix) {
  const Helix& hx = s.helices[helix];
  const int span = hx.b - hx.a + 1;
  if (span < 1 || span > kMaxSpan) return Row{};
  if (blocks_.size() <= static_cast<size_t>(helix)) blocks_.resize(static_cast<size_t>(helix) + 1);
  Block& b = blocks_[static_cast<size_t>(helix)];
  if (b.value.empty() || b.a != hx.a || b.b != hx.b || b.c != hx.c) {
    // Row `at` holds span - at lengths: a triangle of span (span + 1) / 2.
    const auto n = static_cast<size_t>(span * (span + 1) / 2);
    b.a = hx.a;
    b.b = hx.b;
    b.c = hx.c;
    b.value.assign(n, 0.0);
    b.known.assign(n, 0);
    const Sequence& q = s.seq;
    b.outer.assign(static_cast<size_t>(span), 0);
    b.inner.assign(static_cast<size_t>(span), 0);
    for (int p = hx.a; p <= hx.b; ++p) {
      const int o = hx.b + hx.c - p;
      const auto i = static_cast<size_t>(p - hx.a);
      b.outer[i] = static_cast<int16_t>(16 * pairtype(q, o, p) + combination(q, o + 1, p - 1));
      b.inner[i] = static_cast<int16_t>(16 * pairtype(q, p, o) + combination(q, p + 1, o - 1));
    }
  }
  b.row = Row{b.value.data(), b.known.data(), hx.a, span, b.outer.data(), b.inner.data()};
  return b.row;
}

double EnergyTables::hypo(const EnergyModel& s, int helix, int start, int len) {
  return hypo(s, row(s, helix), helix, start, len);
}

double knotentropy(double knot, const KnotLink& k) {
  constexpr double pi = 3.14159265358979323846;
  const int nA = k.first->len;
  const int nB = k.second->len;
  const int l1 = k.l1, l2 = k.l2, l3 = k.l3;
  const double D = l1 * l2 + l2 * l3 + l3 * l1 + 1;
  // End-to-end distance of a stem of n pairs.
  auto R = [](int n) {
    const double t = std::sin(pi * n / 11);
    return std::sqrt(25 * ((n / 11.0) * (n / 11.0)) + 16 * (t * t));
  };
  const double RA = R(nA), RB = R(nB);
  const double E1 = std::exp(-(3 * ((l2 + l3) * (RA * RA) + (l1 + l2) * (RB * RB)) / (5 * D)));
  const double Z = 6 * l2 * RA * RB / (5 * D);
  const double S = (std::exp(Z) - std::exp(-Z)) / (2 * Z);
  const double pr = 0.0068 * 0.0068 * E1 / std::pow(D, 1.5) * S;
  const double lp = std::log(pr);
  if (std::isfinite(lp)) return -knot * lp;
  // With long loop 2 and short loops 1 and 3, E1 underflows to 0 while S
  // overflows, and the product above is 0 * inf. The logarithm itself is
  // finite: take it term by term, ln S = Z + ln(1 - e^-2Z) - ln(2Z).
  const double lnE1 = -(3 * ((l2 + l3) * (RA * RA) + (l1 + l2) * (RB * RB)) / (5 * D));
  const double lnS = Z + std::log1p(-std::exp(-2 * Z)) - std::log(2 * Z);
  return -knot * (std::log(0.0068 * 0.0068) + lnE1 - 1.5 * std::log(D) + lnS);
}

}  // namespace tolvane

// Resolution of a macrostate into its microstates: one candidate per
// hypohelix, the allowed ranges of every arm from the relation matrix, the
// hand-over to one of the two enumerations, the recording of each accepted
// configuration as a microstate, and the Boltzmann weights.
//
// Sections: candidates; arm bounds; reconciliation; the duplicate index;
// addmicro; weigh; resolve.
#include "macro/resolve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

#include "common/check.h"
#include "common/guard.h"
#include "helix/knot.h"
#include "macro/energy.h"
#include "macro/store.h"

namespace tolvane {

namespace {

// Builds one candidate per opening entry and matches every closing entry to
// the most recent open candidate of its helix. Returns 0, -1 (more openings
// than hypohelices, or an entry that names no helix) or -2 (a closing entry
// without an open hypohelix of its helix).
int buildcandidates(MacroContext& s, const Macrostate& m) {
  ResolveWork& w = s.work;
  const int maxc = m.hypohelices < kMaxHypo ? m.hypohelices : kMaxHypo;
  const int count = s.helices.count() < s.rel.n ? s.helices.count() : s.rel.n;
  for (int P = 0; P < m.nbrackets; ++P) {
    const int v = m.brackets[static_cast<size_t>(P)];
    const int h = v < 0 ? -v : v;
    if (h == 0 || h > count) return kBadList;
    if (v < 0) {
      if (w.ncands >= maxc) return kBadList;
      const int k = w.ncands++;
      Candidate& x = w.cands[static_cast<size_t>(k)];
      const Helix& hx = s.helices[h];
      x = Candidate{};
      x.helix = h;
      x.open = P;
      x.close = -1;
      x.len = 0;
      x.b = hx.b;
      x.c = hx.c;
      int lo = hx.a;
      if (s.win.xwin > lo) lo = s.win.xwin;
      if (hx.a + hx.d - s.win.ywin > lo) lo = hx.a + hx.d - s.win.ywin;
      x.lo = lo;
      x.hi = hx.a + hx.d - lo;
      w.cand[static_cast<size_t>(P)] = k;
      const int mark = w.knotmark[static_cast<size_t>(P)];
      if (mark < 0 && -mark <= m.pseudoknots) {
        KnotSlot& slot = w.knottable[static_cast<size_t>(-mark)];
        if (slot.first < 0) {
          slot.first = k;
          x.stem = mark;
        } else {
          slot.second = k;
          x.stem = -mark;
        }
      }
    } else {
      int k = w.ncands - 1;
      while (k >= 0 && !(w.cands[static_cast<size_t>(k)].helix == v &&
                         w.cands[static_cast<size_t>(k)].close < 0))
        --k;
      if (k < 0) return kUnmatched;
      w.cands[static_cast<size_t>(k)].close = P;
      w.cand[static_cast<size_t>(P)] = k;
    }
  }
  // A balanced list closes every hypohelix; anything else is as broken as a
  // closing entry without its opening.
  for (int k = 0; k < w.ncands; ++k)
    if (w.cands[static_cast<size_t>(k)].close < 0) return kUnmatched;
  return 0;
}

// Sets lomin, lomax, himin, himax of every arm from the window and the
// quadruples of neighbouring entries. Returns 1 when every quadruple needed
// is present, 0 for a miss.
int armbounds(MacroContext& s, const Macrostate& m) {
  ResolveWork& w = s.work;
  const int HH = s.p.minhypo;
  const int nb = m.nbrackets;
  for (int P = 0; P + 1 < nb; ++P) {
    const auto up = static_cast<size_t>(P), vp = static_cast<size_t>(P + 1);
    const int u = m.brackets[up], v = m.brackets[vp];
    if (P == 0) {
      const Candidate& x = w.cands[static_cast<size_t>(w.cand[0])];
      w.lomin[0] = x.lo;
      w.lomax[0] = x.b - HH + 1;
    }
    if (P + 1 == nb - 1) {
      const Candidate& y = w.cands[static_cast<size_t>(w.cand[vp])];
      w.himin[vp] = y.c + HH - 1;
      w.himax[vp] = y.hi;
    }
    const Quad* q = nullptr;
    bool hairpin = false;
    if (u < 0 && v < 0) {
      q = &s.rel.at(-u, -v).L;
    } else if (u > 0 && v > 0) {
      q = &s.rel.at(u, v).R;
    } else if (u > 0 && v < 0 && u != -v) {
      q = &s.rel.at(u, -v).X;
    } else if (u < 0 && v > 0 && -u == v) {
      q = &s.rel.at(v, v).X;
      hairpin = true;
    }
    if (!q || !q->present()) return 0;
    if (hairpin) {
      w.himin[up] = w.himax[up] = q->e1;
      w.lomin[vp] = w.lomax[vp] = q->s1;
    } else {
      w.himin[up] = q->e1;
      w.himax[up] = q->e2;
      w.lomin[vp] = q->s1;
      w.lomax[vp] = q->s2;
    }
  }
  return 1;
}

// Pairs every bound of a 5' arm with the bound of its 3' arm that holds its
// partner; of each pair the one nearer to the innermost pair (b, c) wins and
// the other becomes its partner.
void reconcile(MacroContext& s, const Macrostate& m) {
  ResolveWork& w = s.work;
  for (int P = 0; P + 1 < m.nbrackets; ++P) {
    if (m.brackets[static_cast<size_t>(P)] >= 0) continue;
    const Candidate& x = w.cands[static_cast<size_t>(w.cand[static_cast<size_t>(P)])];
    const auto p5 = static_cast<size_t>(P), q3 = static_cast<size_t>(x.close);
    const int b = x.b, c = x.c;
    auto row = [b, c](int32_t& five, int32_t& three) {
      if (b - five > three - c)
        five = b + c - three;
      else
        three = b + c - five;
    };
    row(w.lomin[p5], w.himax[q3]);
    row(w.lomax[p5], w.himin[q3]);
    row(w.himin[p5], w.lomax[q3]);
    row(w.himax[p5], w.lomin[q3]);
  }
}

// The duplicate index: a hash of a configuration's (start, len) per
// hypohelix, and a table of the microstates recorded under each hash.
uint64_t mix(uint64_t h, int32_t start, int32_t len) {
  h ^= (static_cast<uint64_t>(static_cast<uint32_t>(start)) << 16) ^ static_cast<uint32_t>(len);
  h *= 0x9E3779B97F4A7C15ull;
  return h ^ (h >> 31);
}

uint64_t configkey(const ResolveWork& w) {
  uint64_t h = 0x243F6A8885A308D3ull;
  for (int k = 0; k < w.ncands; ++k) {
    const Candidate& x = w.cands[static_cast<size_t>(k)];
    h = mix(h, x.i1, x.len);
  }
  return h;
}

bool samemicro(const ResolveWork& w, uint32_t at) {
  const Hypohelix* hypos = w.madehypos.data() + at;
  for (int k = 0; k < w.ncands; ++k) {
    const Candidate& x = w.cands[static_cast<size_t>(k)];
    const Hypohelix& y = hypos[k];
    if (y.start != x.i1 || y.len != x.len) return false;
  }
  return true;
}

// Starts an empty index (and record) for a new resolution.
void resetseen(ResolveWork& w) {
  w.nseen = 0;
  w.made.clear();
  w.madehypos.clear();
  w.madelinks.clear();
  if (++w.stamp == 0) {
    for (auto& e : w.seen) e.stamp = 0;
    w.stamp = 1;
  }
}

// The slot of key in the table: the one holding an equal configuration, or
// the empty one where it would go.
size_t findslot(const ResolveWork& w, uint64_t key) {
  const size_t mask = w.seen.size() - 1;
  size_t i = static_cast<size_t>(key) & mask;
  while (w.seen[i].stamp == w.stamp) {
    if (w.seen[i].key == key && samemicro(w, w.seen[i].hypos)) return i;
    i = (i + 1) & mask;
  }
  return i;
}

void growseen(MacroContext& s, bool knots) {
  ResolveWork& w = s.work;
  const size_t cap = w.seen.empty() ? 64 : 2 * w.seen.size();
  std::vector<ResolveWork::Seen> old;
  old.swap(w.seen);
  guarded(knots ? "RESOLVE #7" : "RESOLVE #3", [&] { w.seen.assign(cap, ResolveWork::Seen{}); });
  const size_t mask = cap - 1;
  for (const auto& e : old) {
    if (e.stamp != w.stamp) continue;
    size_t i = static_cast<size_t>(e.key) & mask;
    while (w.seen[i].stamp == w.stamp) i = (i + 1) & mask;
    w.seen[i] = e;
  }
}

}  // namespace

int addmicro(MacroContext& s, Macrostate& m) {
  ResolveWork& w = s.work;
  const bool knots = m.pseudoknots > 0;

  // A hypohelix must consist of its helix's own pairs. The nested
  // enumeration never leaves the helix; the pseudoknot enumeration can, for
  // a helix shorter than HH, whose pinned inner end then lies beyond (b, c).
  // Such a configuration has no energy (its "pairs" are not pairs) and is
  // not recorded.
  for (int k = 0; k < w.ncands; ++k) {
    const Candidate& x = w.cands[static_cast<size_t>(k)];
    const Helix& hx = s.helices[x.helix];
    if (x.len < 1 || x.i1 < hx.a || x.i1 + x.len - 1 > hx.b || x.j1 != hx.b + hx.c - x.i1) return 0;
  }

  if (2 * (static_cast<size_t>(w.nseen) + 1) > w.seen.size()) growseen(s, knots);
  const uint64_t key = configkey(w);
  const size_t slot = findslot(w, key);
  if (w.seen[slot].stamp == w.stamp) return 0;  // a duplicate

  // Every stem must be named by its pseudoknot's slot, and every slot must
  // name both of its stems.
  if (knots) {
    for (int k = 0; k < w.ncands; ++k) {
      const int stem = w.cands[static_cast<size_t>(k)].stem;
      if (stem == 0) continue;
      const int t = stem < 0 ? -stem : stem;
      if (t > m.pseudoknots) return stem < 0 ? kFirstStem : kSecondStem;
      const KnotSlot& ks = w.knottable[static_cast<size_t>(t)];
      if (stem < 0 && ks.first != k) return kFirstStem;
      if (stem > 0 && ks.second != k) return kSecondStem;
    }
    for (int t = 1; t <= m.pseudoknots; ++t) {
      const KnotSlot& ks = w.knottable[static_cast<size_t>(t)];
      if (ks.first < 0 || ks.first >= w.ncands) return kFirstStem;
      if (ks.second < 0 || ks.second >= w.ncands) return kSecondStem;
    }
  }

  // The configuration goes together in the work area's arrays, is
  // weighed there, and is then appended to the record of the resolution.
  const EnergyModel model{s.p, s.seq, s.helices};
  Hypohelix* hy = w.qhypos.data();
  KnotLink* kl = w.qlinks.data();
  const int nlinks = knots ? m.pseudoknots : 0;
  TOLVANE_CHECK(w.ncands <= kMaxHypo && nlinks <= kMaxKnots);
  if (w.nseen == 0) {
    // The first microstate of a resolution: what every one of them shares.
    w.tables.use(model);
    for (int k = 0; k < w.ncands; ++k)
      w.rows[static_cast<size_t>(k)] = w.tables.row(model, w.cands[static_cast<size_t>(k)].helix);
    int8_t open[kMaxHypo], close[kMaxHypo];
    for (int k = 0; k < w.ncands; ++k) {
      open[k] = static_cast<int8_t>(w.cands[static_cast<size_t>(k)].open);
      close[k] = static_cast<int8_t>(w.cands[static_cast<size_t>(k)].close);
      hy[k] = Hypohelix{};
    }
    Microstate shape;
    shape.hypos.view(hy, static_cast<size_t>(w.ncands));
    w.layoutok = m.nbrackets == 2 * w.ncands && armlayout(shape, open, close, m.nbrackets, w.layout);
  }
  for (int k = 0; k < w.ncands; ++k) {
    const Candidate& x = w.cands[static_cast<size_t>(k)];
    Hypohelix& y = hy[k];
    y.helix = x.helix;
    y.start = x.i1;
    y.len = x.len;
    y.link = nullptr;
    y.gstack = EnergyTables::hypo(model, w.rows[static_cast<size_t>(k)], x.helix, x.i1, x.len);
  }
  if (knots) {
    for (int t = 1; t <= m.pseudoknots; ++t) {
      const KnotSlot& ks = w.knottable[static_cast<size_t>(t)];
      KnotLink& l = kl[t - 1];
      l.first = &hy[ks.first];
      l.second = &hy[ks.second];
      l.u1 = ks.u1;
      l.l1 = ks.l1;
      l.u2 = ks.u2;
      l.l2 = ks.l2;
      l.u3 = ks.u3;
      l.l3 = ks.l3;
    }
    for (int k = 0; k < w.ncands; ++k) {
      const int stem = w.cands[static_cast<size_t>(k)].stem;
      if (stem == 0) continue;
      const int t = stem < 0 ? -stem : stem;
      hy[k].link = &kl[t - 1];
    }
  }
  Microstate q;
  q.hypos.view(hy, static_cast<size_t>(w.ncands));
  q.links.view(kl, static_cast<size_t>(nlinks));
  if (w.layoutok)
    microstateenergy(model, q, w.layout, w.tables, w.rows.data());
  else
    microstateenergy(model, q, m);

  const auto at = static_cast<uint32_t>(w.madehypos.size());
  guarded(knots ? "RESOLVE #8" : "RESOLVE #4", [&] {
    w.made.push_back(MadeMicro{q.gstack, q.gloop, q.g, static_cast<uint32_t>(w.ncands),
                               static_cast<uint32_t>(nlinks)});
  });
  guarded(knots ? "RESOLVE #7" : "RESOLVE #3", [&] {
    w.madehypos.insert(w.madehypos.end(), hy, hy + w.ncands);
    w.madelinks.insert(w.madelinks.end(), kl, kl + nlinks);
  });
  w.seen[slot] = ResolveWork::Seen{key, at, w.stamp};
  w.nseen += 1;
  m.nmicro += 1;
  return 0;
}

void gathermicro(MacroContext& s, Macrostate& m) {
  ResolveWork& w = s.work;
  if (!w.made.empty()) {
    const bool knots = !w.madelinks.empty();
    guarded(knots ? "RESOLVE #8" : "RESOLVE #4", [&] {
      m.microstates.clear();
      m.microstates.assemble(w.made.data(), w.made.size(), w.madehypos.data(),
                             w.madelinks.data(), w.qhypos.data(), w.qlinks.data());
    });
  }
  resetseen(w);
}

void weigh(Macrostate& m) {
  double Z = 0;
  for (Microstate& q : m.microstates) {
    q.weight = std::exp(-q.g);
    Z += q.weight;
  }
  if (!m.microstates.empty() && !(Z > 0 && std::isfinite(Z))) {
    // Every exp(-g) underflowed (or one overflowed): weigh relative to the
    // most stable microstate instead, which gives the same probabilities.
    double gmin = m.microstates.front().g;
    for (const Microstate& q : m.microstates) gmin = std::min(gmin, q.g);
    Z = 0;
    for (Microstate& q : m.microstates) {
      q.weight = std::exp(-(q.g - gmin));
      Z += q.weight;
    }
  }
  double G = 0;
  for (Microstate& q : m.microstates) {
    q.weight = q.weight / Z;
    G += q.weight * q.g;
  }
  m.G = G;
}

namespace {

// Resolution itself: the candidates, their bounds, the enumeration, the
// weights, the counters and the observer.
int resolvefresh(MacroContext& s, Macrostate& m) {
  m.microstates.clear();
  m.nmicro = 0;

  if (m.hypohelices == 0) {
    ResolveWork& w = s.work;
    if (w.emptylist.empty()) {
      guarded("RESOLVE #1", [&] {
        w.emptylist.emplace_front().weight = 1.0;
        w.emptylist.freeze();
      });
      w.emptyenergies = energiesof(w.emptylist);
    }
    m.microstates = w.emptylist;
    m.energies = w.emptyenergies;
    s.store.microcount += 1;
    m.nmicro = 1;
    m.status = kResolved;
    return 1;
  }

  ResolveWork& w = s.work;
  if (m.nbrackets < 0 || m.nbrackets > kMaxBrackets) return kBadList;
  for (int P = 0; P < m.nbrackets; ++P) w.knotmark[static_cast<size_t>(P)] = 0;
  m.pseudoknots = knotcount(s.p.knot, m.brackets, &w.knotmark);
  if (m.pseudoknots < 0 || (m.pseudoknots > 0 && s.p.knot < 1e-8)) {
    m.pseudoknots = 0;
    return kBadList;
  }
  if (m.pseudoknots > kMaxKnots) {
    m.pseudoknots = 0;
    return kBadList;
  }

  // Clear the work area (each candidate is cleared as it is made); nothing
  // reads entries beyond the list or candidates beyond those made.
  const int nb = m.nbrackets;
  w.ncands = 0;
  for (int P = 0; P < nb; ++P) {
    const auto i = static_cast<size_t>(P);
    w.cand[i] = 0;
    w.lomin[i] = w.lomax[i] = w.himin[i] = w.himax[i] = 0;
    w.range[i] = 0;
    w.split[i] = -1;
  }
  for (int k = 0; k <= m.pseudoknots; ++k) w.knottable[static_cast<size_t>(k)] = KnotSlot{};
  resetseen(w);

  if (int r = buildcandidates(s, m); r < 0) return r;
  if (!armbounds(s, m)) {
    s.counters.resolvemisses += 1;
    return 0;
  }
  reconcile(s, m);

  const int r = m.pseudoknots == 0 ? enumeratenested(s, m) : enumerateknots(s, m);
  if (r < 0) return r;
  if (r == kEnumMiss) {
    s.counters.resolvemisses += 1;
    return 0;
  }

  weigh(m);
  guarded(m.pseudoknots > 0 ? "RESOLVE #8" : "RESOLVE #4", [&] { m.microstates.freeze(); });
  m.energies = energiesof(m.microstates);
  s.store.microcount += m.nmicro;
  m.status = kResolved;
  if (m.nmicro > 0) s.observer->resolved(m);
  if (m.nmicro > 0)
    s.counters.resolvehits += 1;
  else
    s.counters.resolvemisses += 1;
  if (m.pseudoknots > 0) {
    s.counters.knotstried += m.pseudoknots;
    if (m.nmicro > 0) s.counters.knotsresolved += m.pseudoknots;
  }
  return m.nmicro;
}

// The cache key of m's resolution in the current window (see
// macro/cache.h); false when the list names a helix the table does not
// have (resolution itself reports that).
bool resolvekey(const MacroContext& s, const Macrostate& m, ResolveKey& k) {
  return resolvekey(s, m.brackets, m.nbrackets, m.hypohelices, k);
}

}  // namespace

namespace {

// The window as far as a resolution of the list reads it (see
// macro/cache.h); false when the list names a helix the table does not
// have.
bool clampedwindow(const MacroContext& s, const Brackets& brackets, int nb, int& x, int& y) {
  if (nb < 0 || nb > kMaxBrackets) return false;
  const int count = s.helices.count() < s.rel.n ? s.helices.count() : s.rel.n;
  int amin = 0, dmax = 0;
  bool first = true;
  for (int P = 0; P < nb; ++P) {
    const int v = brackets[static_cast<size_t>(P)];
    const int h = v < 0 ? -v : v;
    if (h == 0 || h > count) return false;
    if (v > 0) continue;  // each helix once, at its opening entry
    const Helix& hx = s.helices[h];
    if (first || hx.a < amin) amin = hx.a;
    if (first || hx.d > dmax) dmax = hx.d;
    first = false;
  }
  x = s.win.xwin > amin ? s.win.xwin : amin;
  y = s.win.ywin < dmax ? s.win.ywin : dmax;
  return true;
}

// The kept resolution of the window's first macrostate m, when the
// previous window's first one had the same list and its resolution is
// still kept and has m's key; null otherwise.
const Resolution* hinted(MacroContext& s, const Macrostate& m) {
  MacrostateStore& st = s.store;
  if (st.hintfor != &m || m.status != kNew || !s.cache.on() || m.hypohelices == 0) return nullptr;
  st.hintfor = nullptr;
  const Resolution* r = s.cache.kept(st.hint, st.hinthash);
  if (!r) return nullptr;
  const ResolveKey& k = r->key;
  int x = 0, y = 0;
  if (k.nbrackets != m.nbrackets || k.hypohelices != m.hypohelices || k.brackets != m.brackets ||
      !clampedwindow(s, m.brackets, m.nbrackets, x, y) || x != k.x || y != k.y)
    return nullptr;
  return r;
}

}  // namespace

bool resolvekey(const MacroContext& s, const Brackets& brackets, int nb, int hypohelices,
                ResolveKey& k) {
  int x = 0, y = 0;
  if (!clampedwindow(s, brackets, nb, x, y)) return false;
  k.brackets = brackets;
  k.nbrackets = nb;
  k.hypohelices = hypohelices;
  k.x = x;
  k.y = y;
  uint64_t h = 0x9E3779B97F4A7C15ull ^ (static_cast<uint64_t>(static_cast<uint32_t>(nb)) << 32) ^
               static_cast<uint32_t>(hypohelices);
  auto mixin = [&h](uint64_t v) {
    h ^= v;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
  };
  mixin((static_cast<uint64_t>(static_cast<uint32_t>(k.x)) << 32) | static_cast<uint32_t>(k.y));
  // Four entries a word, over the words that hold the used entries.
  const auto* bytes = reinterpret_cast<const unsigned char*>(brackets.data());
  const size_t used = static_cast<size_t>(nb) * sizeof(int16_t);
  for (size_t at = 0; at < used; at += 8) {
    uint64_t word = 0;
    std::memcpy(&word, bytes + at, std::min<size_t>(8, sizeof(Brackets) - at));
    mixin(word);
  }
  k.hash = h;
  return true;
}

int replayresolution(MacroContext& s, Macrostate& m, const Resolution& r) {
  m.microstates = r.microstates;
  m.energies = r.energies;
  m.nmicro = r.nmicro;
  m.status = r.status;
  m.G = r.G;
  m.pseudoknots = r.pseudoknots;
  countresolution(s, m, r);
  return r.result;
}

void countresolution(MacroContext& s, const Macrostate& m, const Resolution& r) {
  s.store.microcount += r.microdelta;
  if (r.status == kResolved && r.nmicro > 0) s.observer->resolved(m);
  s.counters.resolvehits += r.delta.resolvehits;
  s.counters.resolvemisses += r.delta.resolvemisses;
  s.counters.knotstried += r.delta.knotstried;
  s.counters.knotsresolved += r.delta.knotsresolved;
}

EnergyList energiesof(const MicroList& list) {
  const size_t n = list.size();
  EnergyList e = guarded("RESOLVE #10", [n] { return EnergyList::make(n); });
  MicroEnergy* to = e.data();
  for (const Microstate& q : list) *to++ = MicroEnergy{q.gstack, q.gloop, q.g, q.weight};
  return e;
}

namespace {

// m's resolution again: kept in the cache, or made once more on the side.
// Only its microstates and energies are read.
std::shared_ptr<const Resolution> again(MacroContext& s, const Macrostate& m) {
  ResolveKey key;
  const bool keyed = s.cache.on() && resolvekey(s, m, key);
  if (keyed) {
    if (auto kept = s.cache.findresolution(key)) return kept;
  }
  // Resolved once more on the side: nothing is counted, told or stored.
  MacrostateStore store;
  Counters counters;
  MacroCache none;
  MacroObserver quiet;
  MacroContext side{s.p, s.seq, s.helices, s.rel, s.win, store, s.work, counters, none, &quiet};
  Macrostate fresh;
  fresh.brackets = m.brackets;
  fresh.nbrackets = m.nbrackets;
  fresh.hypohelices = m.hypohelices;
  fresh.pseudoknots = m.pseudoknots;
  const int rc = resolvefresh(side, fresh);
  TOLVANE_CHECK(rc == m.nmicro);
  auto r = guarded("RESOLVE #10", [] { return std::shared_ptr<Resolution>(new Resolution); });
  r->key = key;
  r->result = rc;
  r->status = fresh.status;
  r->nmicro = fresh.nmicro;
  r->pseudoknots = fresh.pseudoknots;
  r->G = fresh.G;
  r->microstates = fresh.microstates;
  r->energies = fresh.energies;
  r->delta = counters;
  r->microdelta = store.microcount;
  if (keyed) guarded("RESOLVE #10", [&] { s.cache.putresolution(r); });
  return r;
}

}  // namespace

void restoremicrostates(MacroContext& s, Macrostate& m) {
  if (m.status == kNew || m.nmicro == 0 || !m.microstates.empty()) return;
  const auto r = again(s, m);
  m.microstates = r->microstates;
  if (!m.energies) m.energies = r->energies;
  m.G = r->G;  // the same value, or the first for a record the lean store made again
}

EnergyList energiesfor(MacroContext& s, const Macrostate& m) {
  if (m.energies) return m.energies;
  if (!m.microstates.empty() || m.status == kNew || m.nmicro == 0)
    return energiesof(m.microstates);
  return again(s, m)->energies;
}

int resolve(MacroContext& s, Macrostate& m) {
  if (const Resolution* r = hinted(s, m)) {
    s.cache.touch(*r);
    const int rc = replayresolution(s, m, *r);
    if (rc > 0) holdifstored(s.store, *r, m);
    return rc;
  }
  std::shared_ptr<const Resolution> used;
  const int rc = resolvekeyed(s, m, nullptr, &used);
  if (used && rc > 0) holdifstored(s.store, *used, m);
  return rc;
}

int resolvekeyed(MacroContext& s, Macrostate& m, const ResolveKey* known,
                 std::shared_ptr<const Resolution>* used) {
  if (m.status != kNew) return m.nmicro;
  // The empty macrostate is made at once and is nothing to keep.
  if (!s.cache.on() || m.hypohelices == 0) return resolvefresh(s, m);
  ResolveKey made;
  if (!known) {
    if (!resolvekey(s, m, made)) return resolvefresh(s, m);
    known = &made;
  }
  const ResolveKey& key = *known;
  if (auto kept = s.cache.findresolution(key)) {
    if (used) *used = kept;
    return replayresolution(s, m, *kept);
  }

  const Counters before = s.counters;
  const int32_t microbefore = s.store.microcount;
  const int rc = resolvefresh(s, m);
  if (rc < 0) return rc;  // an internal error ends the runs; nothing to keep
  auto r = guarded("RESOLVE #10", [&] { return std::shared_ptr<Resolution>(new Resolution); });
  r->key = key;
  r->result = rc;
  r->status = m.status;
  r->nmicro = m.nmicro;
  r->pseudoknots = m.pseudoknots;
  r->G = m.G;
  r->microstates = m.microstates;
  r->energies = m.energies;
  r->delta.resolvehits = s.counters.resolvehits - before.resolvehits;
  r->delta.resolvemisses = s.counters.resolvemisses - before.resolvemisses;
  r->delta.knotstried = s.counters.knotstried - before.knotstried;
  r->delta.knotsresolved = s.counters.knotsresolved - before.knotsresolved;
  r->microdelta = s.store.microcount - microbefore;
  if (used) *used = r;
  guarded("RESOLVE #10", [&] { s.cache.putresolution(std::move(r)); });
  return rc;
}

}  // namespace tolvane

// Neighbour creation and transition rates: a candidate bracket list is found
// in the store or created and resolved, entered into the current
// macrostate's plus or minus neighbours, and given the rate of the move.
//
// Sections: rates; tryplus; tryminus.
#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

#include "common/check.h"
#include "common/format.h"
#include "common/guard.h"
#include "helix/knot.h"
#include "macro/neighborhood.h"
#include "macro/resolve.h"
#include "macro/store.h"

namespace tolvane {

namespace {

// ---------------------------------------------------------------------------
// Rates

// The rate of moving from m to its neighbour N: one term per pair of N's
// microstate r (outer) and m's microstate s (inner), in list order.
double rate(MacroContext& c, const Macrostate& N, const Macrostate& m, bool plus) {
  const Params& p = c.p;
  const bool symmetric = (p.rateformula & 1) != 0;
  double Q = 1.0;
  if ((p.rateformula & 2) != 0) Q = p.qf / (std::log(static_cast<double>(N.visits + 1)) + p.qf);
  double sum = 0.0;
  const EnergyList eN = energiesfor(c, N);
  const EnergyList em = energiesfor(c, m);
  for (const MicroEnergy& r : eN) {
    for (const MicroEnergy& s : em) {
      double B;
      if (symmetric) {
        B = std::exp((s.g - r.g) * 0.5);
      } else if (plus) {
        B = std::exp(s.gloop - r.gloop);
      } else {
        B = std::exp(s.gstack - r.gstack);
      }
      sum += p.slowclosure * s.weight * B * Q;
    }
  }
  return sum;
}

void enter(Compact<Macrostate*>& list, Compact<double>& rates, Macrostate* N,
           double value, const char* label) {
  if (list.size() < list.capacity() && rates.pushinroom(value)) {
    list.pushinroom(N);
    return;
  }
  guarded(label, [&] {
    list.push_back(N);
    rates.push_back(value);
  });
}

// A freshly resolved macrostate into the store: until it becomes current a
// neighbour needs only its energies, so in a store of many it lets its
// microstates go, and they come back when it becomes current (see
// ensuremicrostates).
Macrostate* takein(MacroContext& s, Macrostate* fresh, uint32_t hash) {
  if (s.store.lean || s.store.used >= kKeepMicrostates) fresh->microstates.clear();
  if (s.store.lean) fresh->energies = EnergyList{};
  return pushmacro(s.store, fresh, hash);
}

// A fresh record for key (its first n entries) and the counts.
Macrostate* blank(MacroContext& s, const Brackets& key, int n, int hypohelices, int pseudoknots,
                  const char* label) {
  Macrostate* fresh = spare(s.store, label);
  n = std::clamp(n, 0, kMaxBrackets);
  fresh->hypohelices = hypohelices;
  fresh->nbrackets = n;
  fresh->pseudoknots = pseudoknots;
  std::copy(key.begin(), key.begin() + n, fresh->brackets.begin());
  return fresh;
}

// The fresh macrostate for key (its first n entries), resolved and stored,
// or null when it has no microstate. A resolution error is returned in err
// (the caller reports it).
// hash: brackethash(key); op: the candidate being met again, or null (then
// the one being recorded, if any): it learns the resolution its list was
// given.
Macrostate* create(MacroContext& s, const Brackets& key, int n, int hypohelices, int pseudoknots,
                   const char* label, int& err, uint32_t hash, const NeighbourOp* op = nullptr) {
  err = 0;
  Macrostate* fresh = blank(s, key, n, hypohelices, pseudoknots, label);
  if (!op && s.cache.recording) op = &s.cache.recording->back();
  std::shared_ptr<const Resolution> used;
  const int r = resolvekeyed(s, *fresh, nullptr, &used);
  if (r < 0) {
    err = r;
    return nullptr;
  }
  if (used && op) op->pinto(used);
  if (r == 0) return nullptr;  // no microstate: no neighbour, no trace in the store
  if (hypohelices == 0) {
    s.store.empty = fresh;
    s.store.emptyepoch = s.store.epoch;
  }
  Macrostate* N = takein(s, fresh, hash);
  if (used) hold(s.store, *used, *N);
  return N;
}

// A candidate met again whose macrostate the store holds already learns
// the resolution its list has in this window (the kept one, if any), and
// the record is noted as holding it.
void pinfound(MacroContext& s, const NeighbourOp& op, const Brackets& list, Macrostate& N) {
  ResolveKey key;
  if (!resolvekey(s, list, op.nbrackets, op.hypohelices, key)) return;
  if (auto r = s.cache.findresolution(key)) {
    op.pinto(r);
    hold(s.store, *r, N);
  }
}

// The fresh macrostate for a candidate met again, given the resolution r
// its list was given: as create() would make it, without looking r up.
// A record that an earlier window made from r is taken again (its bracket
// list and r's key being the same, so are its microstates and energies).
Macrostate* createheld(MacroContext& s, const NeighbourOp& op, const Resolution& r) {
  s.cache.touch(r);
  if (r.result > 0) {
    if (Macrostate* N = takeagain(s.store, r, op.hash)) {
      // The observer sees its microstates, as it sees a fresh one's.
      if (N->microstates.empty()) N->microstates = r.microstates;
      countresolution(s, *N, r);
      if (s.store.used > kKeepMicrostates) N->microstates.clear();
      return N;
    }
  }
  Macrostate* fresh = blank(s, r.key.brackets, r.key.nbrackets, r.key.hypohelices, op.pseudoknots,
                            op.plus ? "TRYPLUS#1" : "TRYMINUS#1");
  if (replayresolution(s, *fresh, r) == 0) return nullptr;
  // The pseudoknot count of the list, as resolution counted it.
  fresh->knots = static_cast<int16_t>(r.pseudoknots);
  Macrostate* N = takein(s, fresh, op.hash);
  hold(s.store, r, *N);
  return N;
}

// Partner index of every entry of key[0..n-1] by bracket matching over the
// entries of the same helix number; -1 when unmatched.
void matchbrackets(const Brackets& key, int n, std::array<int, kMaxBrackets>& part) {
  part.fill(-1);
  for (int i = 0; i < n; ++i) {
    const int v = key[static_cast<size_t>(i)];
    if (v <= 0) continue;
    int depth = 0;
    for (int t = i - 1; t >= 0; --t) {
      const int w = key[static_cast<size_t>(t)];
      if (w == v) {
        ++depth;
      } else if (w == -v) {
        if (depth == 0) {
          part[static_cast<size_t>(i)] = t;
          part[static_cast<size_t>(t)] = i;
          break;
        }
        --depth;
      }
    }
  }
}

// Notes a candidate of m looked up in the store for the neighbourhood being
// kept.
// places: where a plus candidate's new entries stand, if known.
void record(MacroContext& s, const Macrostate& m, const Brackets& key, int n, int hypohelices,
            int pseudoknots, bool plus, uint32_t hash, const int* places = nullptr) {
  guarded("NEIGHBORHOOD #1", [&] { s.cache.recording->emplace_back(); });
  NeighbourOp& op = s.cache.recording->back();
  n = std::clamp(n, 0, kMaxBrackets);
  if (places && places[0] >= 0 && places[0] < places[1] && places[1] < n) {
    op.nbrackets = static_cast<int8_t>(n);
    for (int k = 0; k < 2; ++k) {
      op.at[k] = static_cast<int8_t>(places[k]);
      op.in[k] = key[static_cast<size_t>(places[k])];
    }
  } else {
    TOLVANE_CHECK(op.describe(m.brackets, std::clamp(m.nbrackets, 0, kMaxBrackets), key, n));
  }
  op.hypohelices = static_cast<int8_t>(hypohelices);
  op.hash = hash;
  op.pseudoknots = static_cast<int8_t>(pseudoknots);
  op.plus = plus ? 1 : 0;
}

// Removes entry i of key[0..n-1]; the rest moves up and the freed slot is 0.
void removeentry(Brackets& key, int i, int n) {
  std::copy(key.begin() + i + 1, key.begin() + n, key.begin() + i);
  key[static_cast<size_t>(n - 1)] = 0;
}

}  // namespace

// ---------------------------------------------------------------------------
// tryplus

int tryplus(MacroContext& s, Brackets& key, Macrostate& m, const int* places) {
  const int knots = knotcount(s.p.knot, key, nullptr);
  if (knots < 0) return 0;
  if (knots > 0 && s.p.knot < 1e-8) return 0;

  const uint32_t hash = brackethash(key);
  if (s.cache.recording) record(s, m, key, m.nbrackets + 2, m.hypohelices + 1, knots, true, hash, places);
  Macrostate* N = findmacro(s.store, key, hash);
  if (!N) {
    int err = 0;
    N = create(s, key, m.nbrackets + 2, m.hypohelices + 1, knots, "TRYPLUS#1", err, hash);
    if (err != 0) {
      s.observer->consoleline(strf("Error %d RESOLVE/TRYPLUS\n", errornumber(err)));
      return err;
    }
    if (!N) return 0;
  }

  if (m.nplus() >= s.maxplus) return kNeighboursFull;
  const double value = rate(s, *N, m, true);
  enter(m.plus, m.plusrate, N, value, "TRYPLUS#1");
  if (s.cache.recording) s.cache.recording->back().rate = value;
  return 0;
}

// ---------------------------------------------------------------------------
// tryminus

int tryminus(MacroContext& s, Macrostate& m, Brackets& key) {
  int n = std::clamp(m.nbrackets - 2, 0, kMaxBrackets);

  // An outer copy of a helix that opens directly before and closes directly
  // after an inner copy of the same helix absorbs it.
  std::array<int, kMaxBrackets> part;
  matchbrackets(key, n, part);
  for (int j = 0; j < n - 1;) {
    const int v = key[static_cast<size_t>(j)];
    const int pj = part[static_cast<size_t>(j)];
    const int pi = part[static_cast<size_t>(j + 1)];
    if (v < 0 && key[static_cast<size_t>(j + 1)] == v && pj >= 0 && pi >= 0 && pj == pi + 1) {
      removeentry(key, pi, n);  // the later one first, so j+1 stays in place
      removeentry(key, j + 1, n - 1);
      n -= 2;
      matchbrackets(key, n, part);
      continue;
    }
    ++j;
  }

  const uint32_t hash = brackethash(key);
  if (s.cache.recording) record(s, m, key, n, n / 2, 0, false, hash);
  Macrostate* N = findmacro(s.store, key, hash);
  if (!N) {
    int err = 0;
    N = create(s, key, n, n / 2, 0, "TRYMINUS#1", err, hash);
    if (err != 0) {
      s.observer->consoleline(strf("Error %d RESOLVE/TRYMINUS\n", errornumber(err)));
      return err;
    }
    if (!N) return 0;
  }

  if (m.nminus() >= kMaxMinus) return kNeighboursFull;
  const double value = rate(s, *N, m, false);
  enter(m.minus, m.minusrate, N, value, "TRYMINUS#1");
  if (s.cache.recording) s.cache.recording->back().rate = value;
  return 0;
}

// ---------------------------------------------------------------------------
// A kept neighbourhood taken again

int replayneighbours(MacroContext& s, Macrostate& m, const Neighbourhood& kept) {
  guarded("TRYMINUS#1", [&] {
    m.minus.reserve(static_cast<size_t>(kept.nminus));
    m.minusrate.reserve(static_cast<size_t>(kept.nminus));
  });
  guarded("TRYPLUS#1", [&] {
    m.plus.reserve(static_cast<size_t>(kept.nplus));
    m.plusrate.reserve(static_cast<size_t>(kept.nplus));
  });
  const bool fast = !s.store.lean;
  Brackets list;
  for (const NeighbourOp& op : kept.ops) {
    Macrostate* N = nullptr;
    if (const Resolution* held = fast ? op.resolution() : nullptr) {
      N = holder(s.store, *held);
      if (!N) {
        // With every macrostate of the window held by its resolution, one
        // that is not held by this one is not in the store.
        if (!allheld(s.store)) N = findmacro(s.store, held->key.brackets, op.hash);
        if (N) {
          hold(s.store, *held, *N);
        } else {
          N = createheld(s, op, *held);
          if (!N) continue;
        }
      }
    } else if (fast && op.hypohelices == 0 && s.store.empty && s.store.emptyepoch == s.store.epoch) {
      N = s.store.empty;
    } else if (fast && op.hypohelices == 0 && (N = takeemptyagain(s.store, op.hash)) != nullptr) {
      // As resolution counts the empty macrostate: one microstate, nothing
      // told.
      s.store.microcount += 1;
      if (s.store.used > kKeepMicrostates) N->microstates.clear();
    } else {
      op.list(m.brackets, list);
      N = findmacro(s.store, list, op.hash);
      if (N && fast && op.hypohelices > 0 && s.cache.on()) pinfound(s, op, list, *N);
      if (!N) {
        int err = 0;
        N = create(s, list, op.nbrackets, op.hypohelices, op.pseudoknots,
                   op.plus ? "TRYPLUS#1" : "TRYMINUS#1", err, op.hash, &op);
        if (err != 0) {
          if (op.plus) {
            s.observer->consoleline(strf("Error %d RESOLVE/TRYPLUS\n", errornumber(err)));
            s.observer->consoleline(strf("Error %d in TRYPLUS#%d\n", errornumber(err), op.casenum));
          } else {
            s.observer->consoleline(strf("Error %d RESOLVE/TRYMINUS\n", errornumber(err)));
            s.observer->consoleline(strf("Error %d in TRYMINUS\n", errornumber(err)));
          }
          return err;
        }
        if (!N) continue;
      }
    }
    if (op.plus) {
      if (m.nplus() >= s.maxplus) {
        s.observer->consoleline(strf("Error %d in TRYPLUS#%d\n", errornumber(kNeighboursFull), op.casenum));
        return kNeighboursFull;
      }
      if (!(m.plus.size() < m.plus.capacity() && m.plusrate.pushinroom(op.rate) && m.plus.pushinroom(N)))
        enter(m.plus, m.plusrate, N, op.rate, "TRYPLUS#1");
    } else {
      if (m.nminus() >= kMaxMinus) {
        s.observer->consoleline(strf("Error %d in TRYMINUS\n", errornumber(kNeighboursFull)));
        return kNeighboursFull;
      }
      if (!(m.minus.size() < m.minus.capacity() && m.minusrate.pushinroom(op.rate) && m.minus.pushinroom(N)))
        enter(m.minus, m.minusrate, N, op.rate, "TRYMINUS#1");
    }
  }
  m.status = kExpanded;
  return 0;
}

}  // namespace tolvane

// Test support for the neighbourhood: hand-set relation cells, bracket lists
// from initializer lists, and resolved macrostates put straight into the
// store so that tryplus / tryminus find them without resolving.
#pragma once
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "kinetics/sim.h"
#include "macro/macrostate.h"
#include "macro/store.h"
#include "support/helixfixture.h"

namespace tolvane::test {


// The used entries of a bracket list (up to its first zero).
inline std::vector<int> entries(const Brackets& b) {
  std::vector<int> v;
  for (int16_t x : b) {
    if (x == 0) break;
    v.push_back(x);
  }
  return v;
}

// A plus candidate: its case number and bracket entries.
struct Cand {
  int cs;
  std::vector<int> key;
  bool operator==(const Cand&) const = default;
};

inline void PrintTo(const Cand& c, std::ostream* os) {
  *os << "#" << c.cs << " [";
  for (size_t i = 0; i < c.key.size(); ++i) *os << (i ? " " : "") << c.key[i];
  *os << "]";
}

// The candidates whose case lies in lo..hi, in their order.
inline std::vector<Cand> only(const std::vector<Cand>& all, int lo, int hi) {
  std::vector<Cand> v;
  for (const Cand& c : all) {
    if (c.cs >= lo && c.cs <= hi) v.push_back(c);
  }
  return v;
}

// A resolved macrostate with these brackets and one microstate of weight 1,
// standing on its own (not in the store).
inline Macrostate current(const std::vector<int>& key) {
  Macrostate m;
  m.brackets = brackets(key);
  m.nbrackets = static_cast<int>(key.size());
  m.hypohelices = m.nbrackets / 2;
  m.status = kResolved;
  m.microstates.emplace_front().weight = 1.0;
  m.nmicro = 1;
  return m;
}

// A relation matrix for helices 1..count with every cell absent, and a
// helix table of as many small placeholder helices.
inline void setrelations(Sim& s, int count) {
  s.rel.n = count;
  s.rel.cells.assign(static_cast<size_t>((count + 1) * (count + 1)), RelationCell{});
  s.helices.clear();
  for (int k = 1; k <= count; ++k) {
    Helix h;
    h.a = 1;
    h.b = 4;
    h.c = 9;
    h.d = 12;
    s.helices.slot.push_back(h);
  }
}

inline constexpr Quad kPresent{1, 1, 1, 1};

// Every L, R and X present (and Y when crossings are wanted).
inline void allpresent(Sim& s, bool crossings) {
  for (int k = 1; k <= s.rel.n; ++k) {
    for (int l = 1; l <= s.rel.n; ++l) {
      RelationCell& c = s.rel.at(k, l);
      c.L = c.R = c.X = kPresent;
      if (crossings) c.Y = kPresent;
    }
  }
}

// One microstate's energies (units of RT) and weight.
struct Micro {
  double gstack = 0, gloop = 0, weight = 1.0;
};

// A resolved macrostate with these brackets and microstates (given in list
// order), not in the store.
inline std::unique_ptr<Macrostate> resolvedmacro(const std::vector<int>& key,
                                                 const std::vector<Micro>& micro) {
  auto m = std::make_unique<Macrostate>();
  m->brackets = brackets(key);
  m->nbrackets = static_cast<int>(key.size());
  m->hypohelices = m->nbrackets / 2;
  m->status = kResolved;
  for (auto it = micro.rbegin(); it != micro.rend(); ++it) {
    Microstate& q = m->microstates.emplace_front();
    q.gstack = it->gstack;
    q.gloop = it->gloop;
    q.g = it->gstack + it->gloop;
    q.weight = it->weight;
  }
  m->nmicro = static_cast<int>(micro.size());
  return m;
}

// The same, pushed into the store; returns the stored pointer.
inline Macrostate* storemacro(Sim& s, const std::vector<int>& key,
                              const std::vector<Micro>& micro = {Micro{}}) {
  return pushmacro(s.store, resolvedmacro(key, micro));
}

}  // namespace tolvane::test

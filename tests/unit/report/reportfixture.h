// Hand-built pieces for the report tests: helices, macrostates in the
// store and microstates with their hypohelices.
#pragma once
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

#include "kinetics/sim.h"

namespace tolvane::test {

// Appends helix (a, b, c, d) with energies in units of RT.
inline Helix& addhelix(Sim& s, int a, int b, int c, int d, double gstack = 0, double gloop = 0) {
  Helix h;
  h.a = a;
  h.b = b;
  h.c = c;
  h.d = d;
  h.gstack = gstack;
  h.gloop = gloop;
  h.g = gstack + gloop;
  s.helices.slot.push_back(h);
  return s.helices.slot.back();
}

// A macrostate with this bracket list, made the newest of the store.
inline Macrostate& addmacro(Sim& s, std::initializer_list<int> brackets) {
  auto m = std::make_unique<Macrostate>();
  int i = 0;
  for (int e : brackets) m->brackets[static_cast<size_t>(i++)] = static_cast<int16_t>(e);
  m->nbrackets = i;
  m->hypohelices = i / 2;
  m->next = s.store.head;
  s.store.head = m.get();
  s.store.owned.push_back(std::move(m));
  return *s.store.head;
}

struct Hypo {
  int helix, start, len;
};

// Appends a microstate at the end of m's list (energies in units of RT).
inline Microstate& addmicro(Macrostate& m, std::initializer_list<Hypo> hypos, double gstack = 0,
                            double gloop = 0) {
  auto last = m.microstates.before_begin();
  for (auto it = m.microstates.begin(); it != m.microstates.end(); ++it) last = it;
  Microstate& q = *m.microstates.emplace_after(last);
  for (const Hypo& h : hypos) {
    Hypohelix y;
    y.helix = h.helix;
    y.start = h.start;
    y.len = h.len;
    q.hypos.push_back(y);
  }
  q.gstack = gstack;
  q.gloop = gloop;
  q.g = gstack + gloop;
  ++m.nmicro;
  return q;
}

}  // namespace tolvane::test

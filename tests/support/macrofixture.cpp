/*
 * Makes engine records by hand, field by field, so that a test can choose energies, weights and
 * bracket entries without running the steps that would derive them. Helices come first, because
 * the relation matrix is sized from the helix count at the moment of the call. A macrostate is
 * built on its own and may then be handed to the store; microstates are added to it by reference.
 */
#include "support/macrofixture.h"

#include "macro/store.h"

namespace tolvane::test {

int addhelix(Sim& s, int a, int b, int c, int d, double gstack, double gloop) {
  Helix h;
  h.a = a;
  h.b = b;
  h.c = c;
  h.d = d;
  h.gstack = gstack;
  h.gloop = gloop;
  h.g = gstack + gloop;
  s.helices.slot.push_back(h);
  return s.helices.count();
}

void emptyrelation(Sim& s) {
  s.rel.n = s.helices.count();
  // Helices are numbered from 1, so row and column 0 are allocated as well: 3 helices take 16
  // cells. Calling this again after adding a helix also wipes relations already set.
  s.rel.cells.assign(static_cast<size_t>((s.rel.n + 1) * (s.rel.n + 1)), RelationCell{});
}

Quad quad(int e1, int e2, int s1, int s2) {
  Quad q;
  q.e1 = e1;
  q.e2 = e2;
  q.s1 = s1;
  q.s2 = s2;
  return q;
}

std::unique_ptr<Macrostate> macro(const std::vector<int>& entries) {
  auto m = std::make_unique<Macrostate>();
  size_t i = 0;
  for (int v : entries) m->brackets[i++] = static_cast<int16_t>(v);
  m->nbrackets = static_cast<int32_t>(i);
  m->hypohelices = m->nbrackets / 2;
  return m;
}

Macrostate& addmacro(Sim& s, const std::vector<int>& entries) {
  return *pushmacro(s.store, macro(entries));
}

Microstate& addmicro(Macrostate& m, const std::vector<HyDef>& hs, MicroValues v) {
  Microstate& ms = m.microstates.emplace_front();
  for (const HyDef& h : hs) {
    Hypohelix y;
    y.helix = h.helix;
    y.start = h.start;
    y.len = h.len;
    ms.hypos.push_back(y);
  }
  ms.weight = v.weight;
  ms.gstack = v.gstack;
  ms.gloop = v.gloop;
  ms.g = v.gstack + v.gloop;
  ++m.nmicro;
  return ms;
}

std::vector<std::pair<int, int>> shape(const Microstate& q) {
  std::vector<std::pair<int, int>> v;
  for (const Hypohelix& h : q.hypos) v.emplace_back(h.start, h.len);
  return v;
}

std::vector<std::vector<std::pair<int, int>>> shapes(const Macrostate& m) {
  std::vector<std::vector<std::pair<int, int>>> v;
  for (const Microstate& q : m.microstates) v.push_back(shape(q));
  return v;
}

}  // namespace tolvane::test

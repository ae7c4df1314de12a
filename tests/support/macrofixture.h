// Test support for the macrostate engine: hand-built helix tables, relation
// cells and bracket lists.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kinetics/sim.h"
#include "macro/macrostate.h"

namespace tolvane::test {

// Appends a helix (pairs (a,d) .. (b,c)) to the table and returns its number.
int addhelix(Sim& s, int a, int b, int c, int d);
// A helix by its four ends.
struct Abcd {
  int a, b, c, d;
};
// Replaces the helix table with these helices, numbered in the order given.
void sethelices(Sim& s, const std::vector<Abcd>& hs);
// Sizes the relation matrix for the current helix table, every cell absent.
void emptyrelation(Sim& s);
// The quadruple (e1, e2, s1, s2).
Quad quad(int e1, int e2, int s1, int s2);
// A quadruple written as "(e1,e2,s1,s2)", "-" when absent.
std::string quadtext(const Quad& x);
// One relation cell written as "L R X Y".
std::string cell(const Sim& s, int k, int l);
// A new macrostate with these bracket entries (zero tail, hypohelices = half).
std::unique_ptr<Macrostate> macro(const std::vector<int>& entries);
// One hypohelix: its helix, first 5' position and length.
struct HyDef {
  int helix, start, len;
};
// Adds a microstate (at the front of the list) with the given hypohelices
// and weight; the macrostate takes its counts from them.
Microstate& addmicro(Macrostate& m, const std::vector<HyDef>& hs, double weight);
// The (start, len) of every hypohelix of a microstate.
std::vector<std::pair<int, int>> shape(const Microstate& q);
// The shapes of a macrostate's microstates, in list order (newest first).
std::vector<std::vector<std::pair<int, int>>> shapes(const Macrostate& m);

}  // namespace tolvane::test

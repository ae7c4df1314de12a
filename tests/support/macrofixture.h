// Test support for the macrostate engine: hand-built helix tables, relation
// cells and bracket lists.
#pragma once
#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

#include "driver/sim.h"
#include "macro/macrostate.h"

namespace tolvane::test {

// Appends a helix (pairs (a,d) .. (b,c)) to the table and returns its number.
int addhelix(Sim& s, int a, int b, int c, int d);
// Sizes the relation matrix for the current helix table, every cell absent.
void emptyrelation(Sim& s);
// The quadruple (e1, e2, s1, s2).
Quad quad(int e1, int e2, int s1, int s2);
// A new macrostate with these bracket entries (zero tail, hypohelices = half).
std::unique_ptr<Macrostate> macro(const std::vector<int>& entries);
// The (start, len) of every hypohelix of a microstate.
std::vector<std::pair<int, int>> shape(const Microstate& q);
// The shapes of a macrostate's microstates, in list order (newest first).
std::vector<std::vector<std::pair<int, int>>> shapes(const Macrostate& m);

}  // namespace tolvane::test

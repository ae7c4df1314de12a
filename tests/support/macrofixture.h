// Test support for the macrostate engine and its writers: hand-built helix
// tables, relation cells, bracket lists, macrostates in the store and their
// microstates. Each helper builds its piece as the program would.
#pragma once
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "kinetics/sim.h"
#include "macro/macrostate.h"
#include "support/helixfixture.h"

namespace tolvane::test {

// Appends a helix (pairs (a,d) .. (b,c)) with these energies (units of RT)
// to the table and returns its number.
int addhelix(Sim& s, int a, int b, int c, int d, double gstack = 0, double gloop = 0);
// Sizes the relation matrix for the current helix table, every cell absent.
void emptyrelation(Sim& s);
// The quadruple (e1, e2, s1, s2).
Quad quad(int e1, int e2, int s1, int s2);
// A new macrostate with these bracket entries (zero tail, hypohelices = half).
std::unique_ptr<Macrostate> macro(const std::vector<int>& entries);
// That macrostate taken into the store as its newest (pushmacro).
Macrostate& addmacro(Sim& s, const std::vector<int>& entries);
// One hypohelix: its helix, first 5' position and length.
struct HyDef {
  int helix, start, len;
};
// The weight and energies (units of RT, g their sum) of a microstate.
struct MicroValues {
  double weight = 0;
  double gstack = 0;
  double gloop = 0;
};
// Adds a microstate with these hypohelices to m as resolution does: as its
// newest, at the front of the list (nmicro + 1). m's hypohelices and
// nbrackets stay what its bracket list made them.
Microstate& addmicro(Macrostate& m, const std::vector<HyDef>& hs, MicroValues v = {});
// The (start, len) of every hypohelix of a microstate.
std::vector<std::pair<int, int>> shape(const Microstate& q);
// The shapes of a macrostate's microstates, in list order (newest first).
std::vector<std::vector<std::pair<int, int>>> shapes(const Macrostate& m);

}  // namespace tolvane::test

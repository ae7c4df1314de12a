// The neighbourhood of a macrostate and the rates to its neighbours.
#pragma once

#include "macro/macrostate.h"

namespace tolvane {

struct Sim;

// Expands a resolved m into its minus and plus neighbours. Returns 0, -99
// for an unresolved m, or the first error of tryminus / tryplus.
int neighborhood(Sim& s, Macrostate& m);
// key: a candidate with one hypohelix more than m. Returns 0, -2 when m
// has 500 plus neighbours, or a negative resolution error.
int tryplus(Sim& s, Brackets& key, Macrostate& m);
// key: m's brackets less one hypohelix (merged in place). Returns 0, -2
// when m has 15 minus neighbours, or a negative resolution error.
int tryminus(Sim& s, Macrostate& m, Brackets& key);

}  // namespace tolvane

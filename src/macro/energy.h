// Free energy of hypohelices, microstates and pseudoknots (units of RT).
#pragma once
#include "common/params.h"
#include "common/sequence.h"
#include "helix/helix.h"
#include "macro/macrostate.h"

namespace tolvane {

// What the energies are computed from.
struct EnergyModel {
  const Params& p;
  const Sequence& seq;
  const HelixTable& helices;
};

// Stacking energy of the hypohelix with outer pair (s, o) and n pairs.
double hypohelixenergy(const EnergyModel& s, int start, int o, int n);
// Fills q.gstack, q.gloop, q.g; q.hypos (with gstack) and q.links complete.
void microstateenergy(const EnergyModel& s, Microstate& q, const Macrostate& m);
// The pseudoknot term -knot * ln(p) (knot: the -KN factor).
double knotentropy(double knot, const KnotLink& k);

}  // namespace tolvane

// Free energy of hypohelices, microstates and pseudoknots (units of RT).
#pragma once

namespace tolvane {

struct Sim;
struct Microstate;
struct Macrostate;
struct KnotLink;

// Stacking energy of the hypohelix with outer pair (s, o) and n pairs.
double hypohelixenergy(const Sim& s, int start, int o, int n);
// Fills q.gstack, q.gloop, q.g; q.hypos (with gstack) and q.links complete.
void microstateenergy(const Sim& s, Microstate& q, const Macrostate& m);
// The pseudoknot term -knot * ln(p).
double knotentropy(const Sim& s, const KnotLink& k);

}  // namespace tolvane

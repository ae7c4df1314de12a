// Building the RelationMatrix and the InvolvementIndex.
#pragma once

namespace tolvane {

struct Sim;

// Rebuilds s.inv for the current helix table.
void involvement(Sim& s);
// Rebuilds s.rel for the current helix table (knots allowed when
// s.p.knot >= 1e-8).
void helixrelation(Sim& s);

}  // namespace tolvane

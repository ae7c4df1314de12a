// Building the RelationMatrix and the InvolvementIndex.
#pragma once
#include "common/params.h"
#include "common/sequence.h"
#include "helix/helix.h"
#include "helix/relation.h"

namespace tolvane {

// Rebuilds inv for the helix table.
void involvement(const Sequence& seq, const HelixTable& helices, InvolvementIndex& inv);
// Rebuilds rel for the helix table (pseudoknot crossings when p.knot >= 1e-8).
void helixrelation(const Params& p, const HelixTable& helices, RelationMatrix& rel);

}  // namespace tolvane

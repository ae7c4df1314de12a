// Carrying a macrostate over to a rebuilt helix table.
#pragma once
#include "helix/helix.h"
#include "macro/macrostate.h"

namespace tolvane {

// Renumbers m's bracket list from the helices of `old` to those of `now`:
// each entry goes to the first helix of `now` that contains its old helix
// on the same diagonal; entries without one are dropped.
void renumber(Macrostate& m, const HelixTable& old, const HelixTable& now);

}  // namespace tolvane

// Pseudoknot detection in a bracket list.
#pragma once
#include <array>

#include "helix/brackets.h"

namespace tolvane {

using KnotMarks = std::array<int, kMaxBrackets>;

// Without pseudoknots (knot, the -KN factor, < 1e-8): 0 nested, 1 otherwise.
// With them: the number of crossings removed, or -1 when the list does not
// reduce. marks (may be null) receives -c/+c for the entries of crossing c.
int knotcount(double knot, const Brackets& list, KnotMarks* marks);

}  // namespace tolvane

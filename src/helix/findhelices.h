// Helix search, helix energy and the helix sort.
#pragma once
#include "common/params.h"
#include "common/sequence.h"
#include "common/status.h"
#include "helix/helix.h"

namespace tolvane {

// How findhelices treats the -X segments.
enum class Excluded { ignored, honoured };

// Appends every helix of the sequence to helices. Fails with
// toomanyhelices beyond kMaxHelices (the table then holds those found).
Outcome findhelices(const Params& p, const Sequence& seq, HelixTable& helices, Excluded excl);
// Fills gstack, gloop, g of h (units of RT).
void helixenergy(const Params& p, const Sequence& seq, Helix& h);
// The -R order: -1 when x comes first, +1 otherwise (never 0).
int comparehelices(int sort, const Helix& x, const Helix& y);
// Sorts slots 1..count with comparehelices(sort).
void sorthelices(HelixTable& helices, int sort);

}  // namespace tolvane

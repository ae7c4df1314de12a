// The equilibrium mode's ranking.
#pragma once
#include <vector>

#include "common/params.h"
#include "macro/store.h"

namespace tolvane {

// At most eqwindow(p) macrostates of the store with eqvisits, taken newest first
// and sorted by energy (eqbyfreq 0) or frequency (eqbyfreq 1); macrostates equal in
// both keys keep the store's order.
std::vector<Macrostate*> eqranking(const Params& p, const MacrostateStore& store);

}  // namespace tolvane

// The equilibrium mode's ranking and listing.
#pragma once
#include <vector>

namespace tolvane {

struct Sim;
struct Macrostate;

// Ranks the visited macrostates of the store and lists the best j in the
// HTML file.
void eqlisting(Sim& s);
// The ranking itself: at most ji macrostates of the store with eqvisits,
// taken newest first and sorted by energy (jf 0) or frequency (jf 1);
// macrostates equal in both keys keep the store's order.
std::vector<Macrostate*> eqranking(Sim& s);

}  // namespace tolvane

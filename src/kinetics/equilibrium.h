// The equilibrium mode's ranking and listing.
#pragma once

namespace tolvane {

struct Sim;

// Ranks the visited macrostates of the store and lists the best j in the
// HTML file.
void eqlisting(Sim& s);

}  // namespace tolvane

// STUB: to be written.
#include "macro/neighborhood.h"
#include "driver/sim.h"

namespace tolvane {

int tryplus(Sim&, Brackets&, Macrostate&) { return 0; }
int tryminus(Sim&, Macrostate&, Brackets&) { return 0; }

}  // namespace tolvane

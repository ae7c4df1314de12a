// STUB: to be written.
#include "macro/neighborhood.h"
#include "driver/sim.h"

namespace tolvane {

int neighborhood(Sim&, Macrostate&) { return 0; }

}  // namespace tolvane

// STUB: to be written.
#include "kinetics/equilibrium.h"
#include "driver/sim.h"

namespace tolvane {

void eqlisting(Sim&) {}

}  // namespace tolvane

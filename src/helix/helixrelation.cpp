// STUB: to be written.
#include "helix/helixrelation.h"
#include "driver/sim.h"

namespace tolvane {

void involvement(Sim&) {}
void helixrelation(Sim&) {}

}  // namespace tolvane
